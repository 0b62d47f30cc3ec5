/*
 * Reads whole files and replaces them in one step. FileReadAll gathers 64 KiB reads into a string.
 * FileWriteAtomic writes a uniquely named temporary file beside the target through WriteFully,
 * sets its mode, flushes it to disk and renames it over the target. The optional
 * g_fileBeforeReplace hook runs between the finished temporary and the rename.
 */
#include "platform/Platform_File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

void (*g_fileBeforeReplace)() = nullptr;

std::optional<std::string> FileReadAll(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buffer[65536];
  while (true) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { close(fd); return std::nullopt; }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return out;
}

static bool WriteFully(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so a descriptor that stops taking data cannot keep
    // the loop spinning.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool FileWriteAtomic(const std::string& path, const std::string& bytes, std::optional<unsigned> forcedMode) {
  unsigned mode = 0644;
  struct stat st;
  if (forcedMode) mode = *forcedMode;
  else if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  std::vector<char> temp(path.begin(), path.end());
  const char suffix[] = ".new.XXXXXX";
  // sizeof counts the terminating NUL, so temp ends as a C string such as "a.cfg.new.XXXXXX",
  // whose X's mkostemp replaces in place.
  temp.insert(temp.end(), suffix, suffix + sizeof suffix);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteFully(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  // close runs even after an earlier failure so the descriptor is never leaked; its own failure
  // also fails the write.
  ok = close(fd) == 0 && ok;
  if (ok && g_fileBeforeReplace) g_fileBeforeReplace();
  if (!ok || rename(temp.data(), path.c_str()) != 0) {
    unlink(temp.data());
    return false;
  }
  return true;
}
