/*
 * Gives games numbered file slots backed by two kinds of handle: CBinaryFile works byte by byte on
 * a raw POSIX descriptor, and CTextFile reads through a small lookahead buffer over a stdio
 * stream. Text reads treat LF, a CR before LF, or Ctrl-Z as line or file ends, and text writes end
 * lines with CR LF. The slot tables hold one lazily created object per slot number, kept until
 * FileTablesReset destroys them, and the destructors close any open handle.
 */
#include "datafiles/File_Tables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "datafiles/File_Support.h"

// Any earlier handle is closed first, so reopening a slot cannot leak a descriptor. O_CREAT
// applies in every mode, so even a read-only open of a missing file creates it empty.
bool CBinaryFile::Open(const std::string& path, int mode) {
  Close();
  int access = mode == 0 ? O_RDONLY : (mode == 1 ? O_WRONLY : O_RDWR);
  b_fd = open(path.c_str(), access | O_CREAT | O_CLOEXEC, 0644);
  if (b_fd < 0) return false;
  struct stat st;
  // A directory can be opened read-only, so fstat rejects it here and the descriptor is closed
  // again.
  if (fstat(b_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    Close();
    return false;
  }
  return true;
}

bool CBinaryFile::Close() {
  // Closing an already closed file counts as success; b_fd is reset even when close fails.
  if (b_fd < 0) return true;
  bool ok = close(b_fd) == 0;
  b_fd = -1;
  return ok;
}

// Truncates and then moves to offset 0, so the next write starts at the beginning.
bool CBinaryFile::Rewrite() { return ftruncate(b_fd, 0) == 0 && lseek(b_fd, 0, SEEK_SET) == 0; }

bool CBinaryFile::Size(int64_t& size) const {
  struct stat st;
  if (fstat(b_fd, &st) != 0) return false;
  size = st.st_size;
  return true;
}

bool CBinaryFile::Position(int64_t& position) const {
  off_t at = lseek(b_fd, 0, SEEK_CUR);
  position = at;
  return at >= 0;
}

// Succeeds only if lseek lands exactly on the requested offset; negative offsets are refused
// before the call.
bool CBinaryFile::Seek(int64_t position) { return position >= 0 && lseek(b_fd, position, SEEK_SET) == position; }

bool CBinaryFile::ReadByte(uint8_t& byte) {
  ssize_t n;
  // Reads are retried when a signal interrupts them; at end of file read returns 0 and the result
  // is false.
  do n = read(b_fd, &byte, 1);
  while (n < 0 && errno == EINTR);
  return n == 1;
}

bool CBinaryFile::WriteByte(uint8_t byte) {
  ssize_t n;
  do n = write(b_fd, &byte, 1);
  while (n < 0 && errno == EINTR);
  return n == 1;
}

// ---- text files ----

bool CTextFile::OpenRead(const std::string& path) {
  // The stat check rejects directories before fopen; the "e" in the mode is the glibc
  // close-on-exec flag, matching O_CLOEXEC in CBinaryFile.
  Close();
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  t_file = std::fopen(path.c_str(), "rbe");
  if (!t_file) return false;
  t_state = TEXT_READ;
  return true;
}

bool CTextFile::OpenWrite(const std::string& path, bool append) {
  Close();
  t_file = std::fopen(path.c_str(), append ? "abe" : "wbe");
  if (!t_file) return false;
  t_state = TEXT_WRITE;
  return true;
}

bool CTextFile::Close() {
  bool ok = true;
  if (t_file) ok = std::fclose(t_file) == 0;
  t_file = nullptr;
  t_state = TEXT_CLOSED;
  // The buffer and position are cleared so that a later open does not see bytes from the previous
  // file.
  t_buffer.clear();
  t_pos = 0;
  return ok;
}

int CTextFile::Peek(size_t ahead) {
  if (!t_file) return -1;
  // Refills only when the wanted byte is past the buffer. Example: buffer "abc", t_pos 2, ahead 1:
  // "ab" is erased, t_pos becomes 0, and one chunk is appended; if the file has ended, the size
  // stays 1 and -1 is returned.
  if (t_pos + ahead >= t_buffer.size()) {
    t_buffer.erase(0, t_pos);
    t_pos = 0;
    char chunk[8192];
    size_t n = std::fread(chunk, 1, sizeof chunk, t_file);
    t_buffer.append(chunk, n);
    if (ahead >= t_buffer.size()) return -1;
  }
  // The byte is returned as unsigned so that values 128 to 255 are not mistaken for the -1 end
  // marker.
  return static_cast<unsigned char>(t_buffer[t_pos + ahead]);
}

int CTextFile::Get() {
  int c = Peek();
  // The position advances only when a byte was actually there.
  if (c >= 0) ++t_pos;
  return c;
}

// Character 26 (Ctrl-Z) ends a text file, as it did on the old system.
constexpr int kEndOfFileMark = 26;

bool CTextFile::AtEof() {
  int c = Peek();
  return c < 0 || c == kEndOfFileMark;
}

bool CTextFile::AtEoln() {
  int c = Peek();
  return c < 0 || c == kEndOfFileMark || c == '\r' || c == '\n';
}

bool CTextFile::ReadString(std::u16string& text) {
  std::string bytes;
  while (true) {
    int c = Peek();
    if (c < 0 || c == kEndOfFileMark || c == '\n') break;
    // A line without end (a device, a damaged file) is cut: what was read is
    // returned with an error, and the next read goes on from there.
    if (bytes.size() >= kTextLineLimit) {
      text = TextFromFileBytes(bytes);
      return false;
    }
    if (c == '\r') {
      if (Peek(1) == '\n') break;
      Get();  // a lone CR is dropped from the text
      continue;
    }
    // A CR directly before LF ends the loop unread, so the whole CR LF pair is left for ReadLn.
    bytes += static_cast<char>(Get());
  }
  text = TextFromFileBytes(bytes);
  return !Failed();
}

bool CTextFile::ReadReal(double& value) {
  double divisor = 1, sign = 1;
  bool digitSeen = false;
  value = 0;
  // Trace for "  -12.5x": the spaces are skipped, '-' sets the sign, 1 and 2 give 12, '.' sets
  // divisor 10, 5 adds 0.5, and 'x' is consumed before the loop stops; the result is -12.5. The
  // line end itself is never consumed.
  while (!AtEoln()) {
    int c = Get();
    if ((c == ' ' || c == '\t') && !digitSeen) continue;
    if (c == '-' && !digitSeen) {
      sign = -1;
      continue;
    }
    if (c >= '0' && c <= '9') {
      digitSeen = true;
      if (divisor == 1) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') / divisor;
        divisor *= 10;
      }
      continue;
    }
    // Either comma or point starts the fraction, but only the first one; a second separator stops
    // the scan.
    if ((c == ',' || c == '.') && divisor == 1) {
      divisor = 10;
      digitSeen = false;
      continue;
    }
    break;
  }
  value *= sign;
  return !Failed();
}

bool CTextFile::ReadLn() {
  for (size_t skipped = 0;; ++skipped) {
    int c = Peek();
    if (c < 0 || c == kEndOfFileMark) break;
    // After kTextLineLimit skipped bytes the read stops in mid-line and reports failure.
    if (skipped >= kTextLineLimit) return false;
    Get();
    if (c == '\n') break;
  }
  return !Failed();
}

bool CTextFile::WriteString(const std::u16string& text) {
  std::string bytes = TextToFileBytes(text);
  return std::fwrite(bytes.data(), 1, bytes.size(), t_file) == bytes.size();
}

bool CTextFile::WriteReal(double x) {
  std::string text = TextFileRealText(x);
  return std::fwrite(text.data(), 1, text.size(), t_file) == text.size();
}

bool CTextFile::WriteLn() { return std::fwrite("\r\n", 1, 2, t_file) == 2; }

namespace {
// Arrays are sized FILE_SLOTS + 1 so that the slot number is the index. Binary index 0 is never
// handed out, while text index 0 is the single-file slot.
std::array<std::unique_ptr<CBinaryFile>, FILE_SLOTS + 1> g_binary;
std::array<std::unique_ptr<CTextFile>, FILE_SLOTS + 1> g_text;
}  // namespace

CBinaryFile* BinaryFileSlot(int n) {
  if (n < 1 || n > FILE_SLOTS) return nullptr;
  if (!g_binary[n]) g_binary[n] = std::make_unique<CBinaryFile>();
  return g_binary[n].get();
}

CTextFile* TextFileSlot(int n) {
  if (n < 0 || n > FILE_SLOTS) return nullptr;
  if (!g_text[n]) g_text[n] = std::make_unique<CTextFile>();
  return g_text[n].get();
}

// Resetting destroys the objects, and their destructors close the files.
void FileTablesReset() {
  for (auto& f : g_binary) f.reset();
  for (auto& f : g_text) f.reset();
}
