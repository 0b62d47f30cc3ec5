// Script functions over files by number, the single text file, file and
// directory management, file names, included files, programs and disks.
#include "datafiles/Function_File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "datafiles/File_Secure.h"
#include "datafiles/File_Support.h"
#include "datafiles/File_Tables.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Process.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"

// These are declared so that RegisterFileFunctions and FileLibraryReset can call the INI and
// registry parts.
void RegisterIniFunctions();
void RegisterRegistryFunctions();
void IniReset();
void RegistryReset();

namespace {

// Filled once, either by Parameters() from /proc or by FileLibrarySetParameters; the flag stops
// any later refill.
std::vector<std::u16string> g_parameters;
bool g_parametersSet = false;
// While set, this is called during execute_program waits.
void (*g_messagePump)() = nullptr;
// Any hook may be empty, and each one is tested before it is called.
RIncludedFileHooks g_included;

constexpr auto Reg = FunctionRegisterAscii;
using u16 = std::u16string;

int Whole(const RValue& v) { return RoundToInt(v.val); }

// stat follows symbolic links, and directories do not count as files.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reports the secure-mode refusal of writing to a name with a folder.
bool RefusedInSecureMode(const u16& name, const char* message) {
  // Only names with a folder part are refused, so a bare file name can still be written in secure
  // mode.
  if (!SecureMode() || !PathHasFolder(name)) return false;
  ReportError(U16(message) + name);
  return true;
}

// ---- binary files ----

CBinaryFile* OpenBinary(const RValue& file, const char* notOpened) {
  // An out-of-range number gives nullptr from BinaryFileSlot and gets the same message as an
  // unopened slot.
  CBinaryFile* f = BinaryFileSlot(Whole(file));
  if (f && f->InUse()) return f;
  ReportError(notOpened);
  return nullptr;
}

void RegisterBinaryFiles() {
  // r is preset to -1 so that every early return yields -1. The scan takes the lowest unused slot
  // from 1, creating slot objects as it passes.
  Reg("file_bin_open", QL_HANDLER {
    r.SetReal(-1);
    int slot = 1;
    while (slot <= FILE_SLOTS && BinaryFileSlot(slot)->InUse()) ++slot;
    if (slot > FILE_SLOTS) return ReportError("Cannot open another file (maximum exceeded).");
    int mode = Whole(a[1]);
    std::string path = PathFromGame(a[0].Text());
    // Opening a missing file for reading creates it, which secure mode must
    // not allow outside the game's folder either.
    bool writes = mode != 0 || !FileExists(path);
    if (writes && RefusedInSecureMode(a[0].Text(), "In secure mode you cannot write file ")) return;
    if (!BinaryFileSlot(slot)->Open(path, mode)) return ReportError("Error opening binary file.");
    r.SetReal(slot);
  }, 2);
  Reg("file_bin_rewrite", QL_HANDLER {
    if (auto* f = OpenBinary(a[0], "Trying to rewrite unopened file."); f && !f->Rewrite())
      ReportError("Error rewriting file.");
  }, 1);
  Reg("file_bin_close", QL_HANDLER {
    if (auto* f = OpenBinary(a[0], "Trying to close unopened file.")) f->Close();
  }, 1);
  Reg("file_bin_size", QL_HANDLER {
    int64_t size;
    if (auto* f = OpenBinary(a[0], "File is not opened.")) {
      // The byte count is returned as a double, which holds sizes exactly up to 2^53.
      if (f->Size(size)) r.SetReal(static_cast<double>(size));
      else ReportError("Error retrieving file size.");
    }
  }, 1);
  Reg("file_bin_position", QL_HANDLER {
    int64_t position;
    if (auto* f = OpenBinary(a[0], "File is not opened.")) {
      if (f->Position(position)) r.SetReal(static_cast<double>(position));
      else ReportError("Error retrieving file size.");
    }
  }, 1);
  // The position is rounded to an integer; a negative value fails in Seek and is reported.
  Reg("file_bin_seek", QL_HANDLER {
    if (auto* f = OpenBinary(a[0], "File is not opened."); f && !f->Seek(Whole(a[1]))) ReportError("Error seeking.");
  }, 2);
  Reg("file_bin_read_byte", QL_HANDLER {
    uint8_t byte;
    if (auto* f = OpenBinary(a[0], "File is not opened.")) {
      if (f->ReadByte(byte)) r.SetReal(byte);
      else ReportError("Error reading byte.");
    }
  }, 1);
  // Only the low eight bits are written, so 300 writes 44 and -1 writes 255.
  Reg("file_bin_write_byte", QL_HANDLER {
    if (auto* f = OpenBinary(a[0], "File is not opened."); f && !f->WriteByte(static_cast<uint8_t>(Whole(a[1]) & 0xFF)))
      ReportError("Error writing byte.");
  }, 2);
}

// ---- text files ----

// The slot if it is in `state`, else reports `message` and gives nullptr.
CTextFile* TextIn(int slot, RTextState state, const char* message) {
  // TextFileSlot returns null for -1, so out-of-range numbers end up at this message.
  CTextFile* f = TextFileSlot(slot);
  if (f && f->State() == state) return f;
  ReportError(message);
  return nullptr;
}

CTextFile* NumberedText(const RValue& file, RTextState state) {
  int n = Whole(file);
  // Numbers outside 1 to 32 become -1, so slot 0, the single file, cannot be reached through the
  // numbered functions.
  if (n < 1 || n > FILE_SLOTS) n = -1;
  return TextIn(n, state, state == TEXT_READ ? "File is not opened for reading." : "File not opened for writing.");
}

// The search starts at 1 so that slot 0 stays reserved for the single file.
int FreeTextSlot() {
  for (int slot = 1; slot <= FILE_SLOTS; ++slot)
    if (TextFileSlot(slot)->State() == TEXT_CLOSED) return slot;
  ReportError("Cannot open another file (maximum exceeded).");
  return -1;
}

// Opening for reading: a missing file is no error, just no file.
bool OpenTextRead(CTextFile* f, const u16& name) {
  std::string path = PathFromGame(name);
  // A missing name returns false with no message. An existing directory goes on to OpenRead, which
  // refuses it, and then reports an error.
  if (!FileExists(path) && !DirectoryExists(path)) return false;
  if (f->OpenRead(path)) return true;
  ReportError("Error opening file for reading.");
  return false;
}

bool OpenTextWrite(CTextFile* f, const u16& name, bool append) {
  if (RefusedInSecureMode(name, append ? "In secure mode you cannot append to file "
                                       : "In secure mode you cannot write file "))
    return false;
  if (f->OpenWrite(PathFromGame(name), append)) return true;
  ReportError(append ? "Error opening file for appending." : "Error opening file for writing.");
  return false;
}

void WriteChecked(bool ok) {
  if (!ok) ReportError("Error writing file.");
}

void RegisterNumberedTextFiles() {
  // Returns the new slot number, or -1 when no slot is free or the open fails.
  Reg("file_text_open_read", QL_HANDLER {
    r.SetReal(-1);
    int slot = FreeTextSlot();
    if (slot > 0 && OpenTextRead(TextFileSlot(slot), a[0].Text())) r.SetReal(slot);
  }, 1);
  Reg("file_text_open_write", QL_HANDLER {
    r.SetReal(-1);
    int slot = FreeTextSlot();
    if (slot > 0 && OpenTextWrite(TextFileSlot(slot), a[0].Text(), false)) r.SetReal(slot);
  }, 1);
  Reg("file_text_open_append", QL_HANDLER {
    r.SetReal(-1);
    int slot = FreeTextSlot();
    if (slot > 0 && OpenTextWrite(TextFileSlot(slot), a[0].Text(), true)) r.SetReal(slot);
  }, 1);
  // Closing a slot that is already closed is silent; only numbers outside 1 to 32 are reported.
  Reg("file_text_close", QL_HANDLER {
    int n = Whole(a[0]);
    if (n < 1 || n > FILE_SLOTS) return ReportError("Trying to close unexisting text file.");
    TextFileSlot(n)->Close();
  }, 1);
  // Even when ReadString fails, the text read so far is returned to the script.
  Reg("file_text_read_string", QL_HANDLER {
    r.SetString(u16());
    u16 text;
    if (auto* f = NumberedText(a[0], TEXT_READ)) {
      if (!f->ReadString(text)) ReportError("Error reading string.");
      r.SetString(text);
    }
  }, 1);
  Reg("file_text_read_real", QL_HANDLER {
    double value;
    if (auto* f = NumberedText(a[0], TEXT_READ)) {
      // The value is returned even after an error, holding whatever was scanned before the
      // failure.
      if (!f->ReadReal(value)) ReportError("Error reading real.");
      r.SetReal(value);
    }
  }, 1);
  Reg("file_text_readln", QL_HANDLER {
    if (auto* f = NumberedText(a[0], TEXT_READ); f && !f->ReadLn()) ReportError("Error reading line.");
  }, 1);
  Reg("file_text_eof", QL_HANDLER { if (auto* f = NumberedText(a[0], TEXT_READ)) r.SetReal(f->AtEof() ? 1 : 0); }, 1);
  Reg("file_text_eoln", QL_HANDLER { if (auto* f = NumberedText(a[0], TEXT_READ)) r.SetReal(f->AtEoln() ? 1 : 0); }, 1);
  Reg("file_text_write_string", QL_HANDLER {
    if (auto* f = NumberedText(a[0], TEXT_WRITE)) WriteChecked(f->WriteString(a[1].Text()));
  }, 2);
  Reg("file_text_write_real", QL_HANDLER {
    if (auto* f = NumberedText(a[0], TEXT_WRITE)) WriteChecked(f->WriteReal(a[1].val));
  }, 2);
  Reg("file_text_writeln", QL_HANDLER { if (auto* f = NumberedText(a[0], TEXT_WRITE)) WriteChecked(f->WriteLn()); }, 1);
}

void RegisterSingleTextFile() {
  // The previous single file is always closed first, so a failed open leaves slot 0 closed and
  // later reads report it as not opened.
  Reg("file_open_read", QL_HANDLER {
    CTextFile* f = TextFileSlot(0);
    f->Close();
    OpenTextRead(f, a[0].Text());
  }, 1);
  Reg("file_open_write", QL_HANDLER {
    CTextFile* f = TextFileSlot(0);
    f->Close();
    OpenTextWrite(f, a[0].Text(), false);
  }, 1);
  Reg("file_open_append", QL_HANDLER {
    CTextFile* f = TextFileSlot(0);
    f->Close();
    OpenTextWrite(f, a[0].Text(), true);
  }, 1);
  // Only a failed close of an open file is reported; calling this with nothing open is silent.
  Reg("file_close", QL_HANDLER {
    CTextFile* f = TextFileSlot(0);
    if (f->State() != TEXT_CLOSED && !f->Close()) ReportError("Error closing file.");
  }, 0);
  Reg("file_eof", QL_HANDLER {
    if (auto* f = TextIn(0, TEXT_READ, "File is not opened for reading.")) r.SetReal(f->AtEof() ? 1 : 0);
  }, 0);
  Reg("file_eoln", QL_HANDLER {
    if (auto* f = TextIn(0, TEXT_READ, "File is not opened for reading.")) r.SetReal(f->AtEoln() ? 1 : 0);
  }, 0);
  Reg("file_read_string", QL_HANDLER {
    r.SetString(u16());
    u16 text;
    if (auto* f = TextIn(0, TEXT_READ, "File not opened for reading.")) {
      if (!f->ReadString(text)) ReportError("Error reading string.");
      r.SetString(text);
    }
  }, 0);
  Reg("file_read_real", QL_HANDLER {
    double value;
    if (auto* f = TextIn(0, TEXT_READ, "File not opened for reading.")) {
      if (!f->ReadReal(value)) ReportError("Error reading real.");
      r.SetReal(value);
    }
  }, 0);
  Reg("file_readln", QL_HANDLER {
    if (auto* f = TextIn(0, TEXT_READ, "File not opened for reading."); f && !f->ReadLn())
      ReportError("Error reading line.");
  }, 0);
  Reg("file_write_string", QL_HANDLER {
    if (auto* f = TextIn(0, TEXT_WRITE, "File not opened for writing.")) WriteChecked(f->WriteString(a[0].Text()));
  }, 1);
  Reg("file_write_real", QL_HANDLER {
    if (auto* f = TextIn(0, TEXT_WRITE, "File not opened for writing.")) WriteChecked(f->WriteReal(a[0].val));
  }, 1);
  Reg("file_writeln", QL_HANDLER {
    if (auto* f = TextIn(0, TEXT_WRITE, "File not opened for writing.")) WriteChecked(f->WriteLn());
  }, 0);
}

// ---- files, directories and searches ----

enum : int { FA_READONLY = 1, FA_HIDDEN = 2, FA_SYSFILE = 4, FA_VOLUMEID = 8, FA_DIRECTORY = 16, FA_ARCHIVE = 32 };

// The attributes the old system would show for a file of this system.
int Attributes(const std::string& path, const std::string& name, const struct stat& st) {
  // Non-directories get FA_ARCHIVE, a missing owner write bit gives FA_READONLY, and dot names
  // other than "." and ".." get FA_HIDDEN. FA_SYSFILE and FA_VOLUMEID are never set.
  int attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= FA_DIRECTORY;
  else attr |= FA_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) attr |= FA_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= FA_HIDDEN;
  return attr;
}

// A sorted snapshot of matching names plus the index of the next one to return.
struct RSearch {
  bool active = false;
  std::vector<u16> names;
  size_t next = 0;
} g_search;

void SearchStart(const u16& mask, int attr) {
  // The search is reset first, so any early return leaves no active search.
  g_search = RSearch();
  size_t cut = mask.find_last_of(u"\\/");
  u16 folder = cut == u16::npos ? u16() : mask.substr(0, cut + 1);
  u16 pattern = cut == u16::npos ? mask : mask.substr(cut + 1);
  std::string nativeFolder = folder.empty() ? "." : PathFromGame(folder);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(nativeFolder.c_str()), closedir);
  if (!dir) return;
  std::vector<u16> names;
  while (dirent* entry = readdir(dir.get())) {
    std::string name = entry->d_name;
    u16 wide = TextFromFileBytes(name);
    if (!FileMaskMatches(pattern, wide)) continue;
    struct stat st;
    if (stat((nativeFolder + "/" + name).c_str(), &st) != 0) continue;
    // Hidden, system and directory entries are kept only when their bits are asked for. A hidden
    // directory has 2|16 = 18; with attr 16, 18 & ~16 = 2, so it is skipped.
    int skipUnlessAsked = Attributes(nativeFolder, name, st) & (FA_HIDDEN | FA_SYSFILE | FA_DIRECTORY);
    if ((skipUnlessAsked & ~attr) != 0) continue;
    names.push_back(wide);
  }
  if (names.empty()) return;
  // Sorting gives a fixed order, since readdir returns entries in no defined order.
  std::sort(names.begin(), names.end());
  g_search.active = true;
  g_search.names = std::move(names);
}

u16 SearchNext() {
  // After the last name, or with no search active, this returns the empty string.
  if (!g_search.active || g_search.next >= g_search.names.size()) return {};
  return g_search.names[g_search.next++];
}

void RegisterFileManagement() {
  Reg("file_exists", QL_HANDLER { r.SetReal(FileExists(PathFromGame(a[0].Text())) ? 1 : 0); }, 1);
  // Only existing non-directories are unlinked, and the unlink result is ignored.
  Reg("file_delete", QL_HANDLER {
    if (RefusedInSecureMode(a[0].Text(), "In Secure mode you cannot delete file ")) return;
    std::string path = PathFromGame(a[0].Text());
    if (FileExists(path)) unlink(path.c_str());
  }, 1);
  // Both names are checked, so a folder in either one is refused in secure mode.
  Reg("file_rename", QL_HANDLER {
    if (SecureMode() && (PathHasFolder(a[0].Text()) || PathHasFolder(a[1].Text())))
      return ReportError(U16("In Secure mode you cannot rename file ") + a[0].Text() + U16(" into ") + a[1].Text());
    // Like the old system, renaming never replaces an existing file.
    renameat2(AT_FDCWD, PathFromGame(a[0].Text()).c_str(), AT_FDCWD, PathFromGame(a[1].Text()).c_str(),
              RENAME_NOREPLACE);
  }, 2);
  // Any existing target is replaced, and failures go into the error_code, so nothing is thrown or
  // reported.
  Reg("file_copy", QL_HANDLER {
    if (SecureMode() && (PathHasFolder(a[0].Text()) || PathHasFolder(a[1].Text())))
      return ReportError(U16("In Secure mode you cannot copy file ") + a[0].Text() + U16(" to ") + a[1].Text());
    std::error_code error;
    std::filesystem::copy_file(PathFromGame(a[0].Text()), PathFromGame(a[1].Text()),
                               std::filesystem::copy_options::overwrite_existing, error);
  }, 2);
  Reg("directory_exists", QL_HANDLER { r.SetReal(DirectoryExists(PathFromGame(a[0].Text())) ? 1 : 0); }, 1);
  // Missing parent folders are created too; failures are ignored.
  Reg("directory_create", QL_HANDLER {
    if (RefusedInSecureMode(a[0].Text(), "In Secure mode you cannot create directory ")) return;
    std::error_code error;
    std::filesystem::create_directories(PathFromGame(a[0].Text()), error);
  }, 1);
  Reg("file_find_first", QL_HANDLER {
    SearchStart(a[0].Text(), Whole(a[1]));
    r.SetString(SearchNext());
  }, 2);
  Reg("file_find_next", QL_HANDLER { r.SetString(SearchNext()); }, 0);
  Reg("file_find_close", QL_HANDLER { g_search = RSearch(); }, 0);
  // Returns -1 when stat fails, otherwise 1 if any requested bit is set. A read-only plain file
  // has 1|32 = 33, so asking for 16 gives 0 and asking for 1 gives 1.
  Reg("file_attributes", QL_HANDLER {
    std::string path = PathFromGame(a[0].Text());
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return r.SetReal(-1);
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    r.SetReal((Attributes(path, name, st) & Whole(a[1])) != 0 ? 1 : 0);
  }, 2);
}

// Each function passes the name string to its File_Support helper and returns the result as text.
void RegisterFileNames() {
  Reg("filename_name", QL_HANDLER { r.SetString(FileNameName(a[0].Text())); }, 1);
  Reg("filename_path", QL_HANDLER { r.SetString(FileNamePath(a[0].Text())); }, 1);
  Reg("filename_dir", QL_HANDLER { r.SetString(FileNameDir(a[0].Text())); }, 1);
  Reg("filename_drive", QL_HANDLER { r.SetString(FileNameDrive(a[0].Text())); }, 1);
  Reg("filename_ext", QL_HANDLER { r.SetString(FileNameExt(a[0].Text())); }, 1);
  Reg("filename_change_ext", QL_HANDLER { r.SetString(FileNameChangeExt(a[0].Text(), a[1].Text())); }, 2);
}

// With no exists hook, every included file counts as missing.
bool IncludedExists(const u16& name) { return g_included.exists && g_included.exists(name); }

void RegisterIncludedFiles() {
  Reg("export_include_file", QL_HANDLER {
    if (!IncludedExists(a[0].Text())) return ReportError("Trying to export non-existing file.");
    if (g_included.prepare) g_included.prepare(a[0].Text());
  }, 1);
  // Exporting to a chosen location is refused in secure mode whether or not the target names a
  // folder.
  Reg("export_include_file_location", QL_HANDLER {
    if (!IncludedExists(a[0].Text())) return ReportError("Trying to export non-existing file.");
    if (SecureMode()) return ReportError("In secure mode you cannot export a file to a location.");
    if (g_included.export_to) g_included.export_to(a[0].Text(), a[1].Text());
  }, 2);
  Reg("discard_include_file", QL_HANDLER {
    if (!IncludedExists(a[0].Text())) return ReportError("Trying to discard non-existing file.");
    if (g_included.discard) g_included.discard(a[0].Text());
  }, 1);
}

// ---- programs, parameters, environment, disks ----

bool RefuseProgram(const u16& prog) {
  if (!SecureMode()) return false;
  ReportError(U16("In Secure mode you cannot execute program ") + prog);
  return true;
}

// A program named by a game: its path mapped when it names an existing file.
std::string ProgramPath(const u16& prog) {
  std::string mapped = PathFromGame(prog);
  return FileExists(mapped) ? mapped : Utf16ToUtf8(prog);
}

// /proc/self/cmdline is NUL-separated, so "game\0-x\0" gives "game" and "-x". After the trailing
// NUL, start equals the size and the loop stops without adding an empty entry.
const std::vector<u16>& Parameters() {
  if (!g_parametersSet) {
    g_parametersSet = true;
    std::vector<u16> params;
    if (auto cmdline = FileReadAll("/proc/self/cmdline")) {
      size_t start = 0;
      while (start < cmdline->size()) {
        size_t end = cmdline->find('\0', start);
        if (end == std::string::npos) end = cmdline->size();
        params.push_back(TextFromFileBytes(cmdline->substr(start, end - start)));
        start = end + 1;
      }
    }
    char exe[4096];
    // readlink does not terminate the buffer, so exactly n bytes are used. Entry 0 is then
    // replaced by the resolved executable path.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
      if (params.empty()) params.emplace_back();
      params[0] = TextFromFileBytes(std::string(exe, n));
    }
    g_parameters = std::move(params);
  }
  return g_parameters;
}

// Drives do not exist here: the current folder's drive (no or an empty
// argument) is the current folder's file system, and C: is the root's.
double DiskQuery(int argc, const RValue* a, bool free) {
  // Lower-case letters are shifted by 32, so "c:" becomes 'C'; any other drive letter gives -1.
  std::string where = ".";
  if (argc > 0 && !a[0].Text().empty()) {
    char16_t letter = a[0].Text()[0];
    if (letter >= u'a' && letter <= u'z') letter -= 32;
    if (letter != u'C') return -1;
    where = "/";
  }
  struct statvfs fs;
  if (statvfs(where.c_str(), &fs) != 0) return -1;
  // f_bavail counts the blocks free for unprivileged use, and both counts are multiplied by the
  // fragment size to give bytes.
  return static_cast<double>(free ? fs.f_bavail : fs.f_blocks) * static_cast<double>(fs.f_frsize);
}

void RegisterPrograms() {
  // A third argument of 0.5 or more waits for the program, checking every 50 ms and running the
  // message pump between checks.
  Reg("execute_program", QL_HANDLER {
    if (RefuseProgram(a[0].Text())) return;
    int pid = ProcessStart(ProgramPath(a[0].Text()), ProcessSplitArguments(Utf16ToUtf8(a[1].Text())));
    if (pid < 0) return ReportError(U16("Cannot execute ") + a[0].Text());
    if (a[2].val < 0.5) return;
    while (ProcessRunning(pid)) {
      if (g_messagePump) g_messagePump();
      usleep(50000);
    }
  }, 3);
  // An executable file is started directly with the split arguments; anything else is handed to
  // ProcessOpenDocument.
  Reg("execute_shell", QL_HANDLER {
    if (RefuseProgram(a[0].Text())) return;
    std::string path = ProgramPath(a[0].Text());
    bool started;
    if (FileExists(path) && access(path.c_str(), X_OK) == 0)
      started = ProcessStart(path, ProcessSplitArguments(Utf16ToUtf8(a[1].Text()))) >= 0;
    else
      started = ProcessOpenDocument(path);
    if (!started) ReportError(U16("Cannot execute ") + a[0].Text());
  }, 2);
  // Entry 0 is the program itself, so it is not counted.
  Reg("parameter_count", QL_HANDLER {
    r.SetReal(Parameters().empty() ? 0 : static_cast<double>(Parameters().size() - 1));
  }, 0);
  // Index 0 gives the program path, and indexes out of range give the empty string.
  Reg("parameter_string", QL_HANDLER {
    int n = Whole(a[0]);
    const auto& params = Parameters();
    r.SetString(n >= 0 && static_cast<size_t>(n) < params.size() ? params[n] : u16());
  }, 1);
  Reg("environment_get_variable", QL_HANDLER {
    const char* value = std::getenv(Utf16ToUtf8(a[0].Text()).c_str());
    r.SetString(value ? TextFromFileBytes(value) : u16());
  }, 1);
  // The -1 argument count lets these be called with or without a drive argument, which DiskQuery
  // checks through argc.
  Reg("disk_free", QL_HANDLER { r.SetReal(DiskQuery(argc, a, true)); }, -1);
  Reg("disk_size", QL_HANDLER { r.SetReal(DiskQuery(argc, a, false)); }, -1);
}

}  // namespace

// Setting the flag here means Parameters() never reads /proc afterwards.
void FileLibrarySetParameters(std::vector<std::u16string> parameters) {
  g_parameters = std::move(parameters);
  g_parametersSet = true;
}

void FileLibrarySetMessagePump(void (*pump)()) { g_messagePump = pump; }
void FileLibrarySetIncludedFiles(const RIncludedFileHooks& hooks) { g_included = hooks; }

// Closes every numbered and single file, drops any file search, and resets the INI and registry
// state.
void FileLibraryReset() {
  FileTablesReset();
  g_search = RSearch();
  IniReset();
  RegistryReset();
}

void RegisterFileFunctions() {
  // Secure mode is set up before anything is registered, and the reset clears leftover files
  // before the new handlers are installed.
  SecureModeInit();
  FileLibraryReset();
  RegisterBinaryFiles();
  RegisterNumberedTextFiles();
  RegisterSingleTextFile();
  RegisterFileManagement();
  RegisterFileNames();
  RegisterIncludedFiles();
  RegisterPrograms();
  RegisterRegistryFunctions();
  RegisterIniFunctions();
}
