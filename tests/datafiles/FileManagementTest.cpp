/*
 * Checks the file-name and file-management script functions. The areas covered are Windows-style
 * name splitting, case-insensitive masks, copying, renaming and deleting, directory searches,
 * secure-mode refusals, hooks for included files, running programs, parameters, environment
 * variables and disks. The FileNames tests need no fixture. The FileManagement tests run in
 * FileTest's temporary folder and check each call's message through Message.
 */
#include <sys/stat.h>

#include "datafiles/File_Support.h"
#include "tests/datafiles/FileFixture.h"

using FileManagement = FileTest;

// Only backslashes and a drive colon split a name, so "a/b.txt" comes back whole. For a UNC path
// the drive is the server plus the share.
TEST(FileNames, WindowsNameParts) {
  struct { const char* f; const char* in; const char* out; } cases[] = {
      {"filename_name", "C:\\a\\b.txt", "b.txt"},   {"filename_name", "C:b.txt", "b.txt"},
      {"filename_name", "a/b.txt", "a/b.txt"},      {"filename_path", "C:\\a\\b.txt", "C:\\a\\"},
      {"filename_dir", "C:\\a\\b.txt", "C:\\a"},    {"filename_dir", "C:\\b.txt", "C:\\"},
      {"filename_dir", "b.txt", ""},                {"filename_drive", "C:\\a\\b.txt", "C:"},
      {"filename_drive", "\\\\srv\\share\\d\\f", "\\\\srv\\share"}, {"filename_drive", "a\\b", ""},
      {"filename_ext", "C:\\dir.v2\\file", ""},     {"filename_ext", "a.tar.gz", ".gz"},
  };
  for (auto& c : cases) EXPECT_EQ(Text(Call(c.f, {S(c.in)})), c.out) << c.f << " " << c.in;
  EXPECT_EQ(Text(Call("filename_change_ext", {S("a.txt"), S(".dat")})), "a.dat");
  // The dot in a folder name is not taken as an extension, so the new extension is appended.
  EXPECT_EQ(Text(Call("filename_change_ext", {S("dir.v\\a"), S(".dat")})), "dir.v\\a.dat");
}

TEST(FileNames, MasksIgnoreCase) {
  // "*.*" matches a name with no dot. "*.txt" must match up to the end of the name. "?" needs
  // exactly one character.
  EXPECT_TRUE(FileMaskMatches(u"*.*", u"noext"));
  EXPECT_TRUE(FileMaskMatches(u"*.TXT", u"a.txt"));
  EXPECT_TRUE(FileMaskMatches(u"l?vel*.dat", u"Level12.dat"));
  EXPECT_FALSE(FileMaskMatches(u"*.txt", u"a.txt.bak"));
  EXPECT_FALSE(FileMaskMatches(u"a?", u"a"));
}

TEST_F(FileManagement, CopyRenameDeleteAndDirectories) {
  Write("a.txt", "A");
  Call("file_copy", {S("a.txt"), S("b.txt")});
  EXPECT_EQ(Read("b.txt"), "A");
  Write("c.txt", "C");
  Call("file_rename", {S("c.txt"), S("b.txt")});  // never replaces an existing file
  EXPECT_EQ(Read("b.txt"), "A");
  Call("file_rename", {S("c.txt"), S("d.txt")});
  EXPECT_EQ(Call("file_exists", {S("d.txt")}).val, 1);
  Call("file_delete", {S("d.txt")});
  EXPECT_EQ(Call("file_exists", {S("d.txt")}).val, 0);
  // Deleting a file that does not exist reports nothing.
  Call("file_delete", {S("d.txt")});
  EXPECT_EQ(Message(), "");
  // A backslash path creates all three levels, and the folder is then found with forward slashes.
  Call("directory_create", {S("x\\y\\z")});
  EXPECT_EQ(Call("directory_exists", {S("x/y/z")}).val, 1);
  EXPECT_EQ(Call("file_exists", {S("x")}).val, 0);  // a folder is not a file
  // Attribute 16 picks out a folder. For a name that does not exist, the result is -1 whatever
  // attributes are asked for.
  EXPECT_EQ(Call("file_attributes", {S("x"), 16}).val, 1);
  EXPECT_EQ(Call("file_attributes", {S("a.txt"), 16}).val, 0);
  EXPECT_EQ(Call("file_attributes", {S("none"), 63}).val, -1);
}

TEST_F(FileManagement, SearchesSkipUnaskedKinds) {
  Write("b.txt", "");
  Write("A.TXT", "");
  Write(".hidden.txt", "");
  Write("c.dat", "");
  std::filesystem::create_directory("sub.txt");
  // Collects names from file_find_first and file_find_next until one comes back empty.
  auto all = [](const char* mask, double attr) {
    std::vector<std::string> names;
    for (std::string n = Text(Call("file_find_first", {S(mask), attr})); !n.empty();
         n = Text(Call("file_find_next", {})))
      names.push_back(n);
    return names;
  };
  // With no attributes asked for, the hidden file and the folder are left out.
  EXPECT_EQ(all("*.txt", 0), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(all("*.txt", 2 | 16), (std::vector<std::string>{".hidden.txt", "A.TXT", "b.txt", "sub.txt"}));
  // Asking for folders brings in "." and "..", while ".hidden.txt" stays out because 2 was not
  // asked for.
  EXPECT_EQ(all("*", 16), (std::vector<std::string>{".", "..", "A.TXT", "b.txt", "c.dat", "sub.txt"}));
  EXPECT_EQ(all("none*", 0), std::vector<std::string>{});
  // Once a search has ended, file_find_next keeps returning "".
  EXPECT_EQ(Text(Call("file_find_next", {})), "");
  Write("sub.txt/in.dat", "");
  // The folder part of the mask may differ in case and may use a backslash.
  EXPECT_EQ(all("SUB.TXT\\*.dat", 0), std::vector<std::string>{"in.dat"});
}

TEST_F(FileManagement, SecureModeRefusesWritesOutsideTheFolder) {
  Write("r.txt", "x");
  std::filesystem::create_directory("data");
  Write("data/r.txt", "y");
  SecureModeSet(true);
  // Writing inside the working folder is still allowed.
  double f = Call("file_text_open_write", {S("save.txt")}).val;
  EXPECT_GT(f, 0);
  Call("file_text_close", {f});
  // Each message must match exactly, including whether the function writes "secure" or "Secure".
  struct { const char* f; std::initializer_list<RValue> args; const char* message; } refused[] = {
      {"file_text_open_write", {S("C:\\save.txt")}, "In secure mode you cannot write file C:\\save.txt"},
      {"file_text_open_write", {S("data/save.txt")}, "In secure mode you cannot write file data/save.txt"},
      {"file_text_open_append", {S("data/s.txt")}, "In secure mode you cannot append to file data/s.txt"},
      {"file_open_write", {S("..\\s.txt")}, "In secure mode you cannot write file ..\\s.txt"},
      {"file_bin_open", {S("data\\b"), 1}, "In secure mode you cannot write file data\\b"},
      // Reading a missing file would create it.
      {"file_bin_open", {S("data\\new"), 0}, "In secure mode you cannot write file data\\new"},
      {"file_delete", {S("data/r.txt")}, "In Secure mode you cannot delete file data/r.txt"},
      {"file_rename", {S("r.txt"), S("data\\q")}, "In Secure mode you cannot rename file r.txt into data\\q"},
      {"file_copy", {S("data\\r.txt"), S("q")}, "In Secure mode you cannot copy file data\\r.txt to q"},
      {"directory_create", {S("a\\b")}, "In Secure mode you cannot create directory a\\b"},
      {"execute_program", {S("true"), S(""), 1}, "In Secure mode you cannot execute program true"},
      {"execute_shell", {S("x.txt"), S("")}, "In Secure mode you cannot execute program x.txt"},
      {"registry_write_string_ext", {S("Software\\X"), S("n"), S("v")},
       "In Secure mode you cannot write registry entries in Software\\X"},
  };
  for (auto& c : refused) {
    RValue r = Call(c.f, c.args);
    EXPECT_EQ(Message(), c.message) << c.f;
  }
  // The refused calls change nothing on disk.
  EXPECT_TRUE(std::filesystem::exists("data/r.txt"));
  EXPECT_FALSE(std::filesystem::exists("a"));
  EXPECT_FALSE(std::filesystem::exists("data/new"));
  // Reading is never refused, and a binary file opened for reading may name any path.
  f = Call("file_text_open_read", {S("data\\r.txt")}).val;
  EXPECT_EQ(Text(Call("file_text_read_string", {f})), "y");
  EXPECT_GT(Call("file_bin_open", {S("data/r.txt"), 0}).val, 0);
  EXPECT_EQ(Message(), "");
}

TEST_F(FileManagement, IncludedFilesGoThroughTheRunnersHooks) {
  // Before any hooks are set, no included file exists.
  Call("export_include_file", {S("x.dat")});
  EXPECT_EQ(Message(), "Trying to export non-existing file.");
  // Static, so the capture-free hook lambdas can reach it.
  static std::vector<std::string> log;
  RIncludedFileHooks hooks;
  hooks.exists = [](const std::u16string& n) { return n == u"music.ogg"; };
  hooks.prepare = [](const std::u16string& n) { log.push_back("prepare " + Utf16ToUtf8(n)); };
  hooks.export_to = [](const std::u16string& n, const std::u16string& l) {
    log.push_back("export " + Utf16ToUtf8(n) + " " + Utf16ToUtf8(l));
  };
  hooks.discard = [](const std::u16string& n) { log.push_back("discard " + Utf16ToUtf8(n)); };
  FileLibrarySetIncludedFiles(hooks);
  Call("export_include_file", {S("music.ogg")});
  Call("export_include_file_location", {S("music.ogg"), S("out.ogg")});
  // The exists hook compares names exactly, so "Music.ogg" is not found and no hook runs.
  Call("discard_include_file", {S("Music.ogg")});
  EXPECT_EQ(Message(), "Trying to discard non-existing file.");
  SecureModeSet(true);
  // In secure mode, exporting to a location is refused before any hook runs, so the log stays at
  // two entries.
  Call("export_include_file_location", {S("music.ogg"), S("out.ogg")});
  EXPECT_EQ(Message(), "In secure mode you cannot export a file to a location.");
  EXPECT_EQ(log, (std::vector<std::string>{"prepare music.ogg", "export music.ogg out.ogg"}));
  // Clears the hooks so later tests start without them.
  FileLibrarySetIncludedFiles({});
}

TEST_F(FileManagement, ProgramsGetArgumentsWithoutAShell) {
  // The argument string is split at blanks and at quotes without a shell, so ";" and "$(z)" stay
  // as literal file names.
  Call("execute_program", {S("touch"), S("\"a b.txt\" x;y $(z)"), 1});
  EXPECT_EQ(Message(), "");
  EXPECT_TRUE(std::filesystem::exists("a b.txt"));
  EXPECT_TRUE(std::filesystem::exists("x;y"));
  EXPECT_TRUE(std::filesystem::exists("$(z)"));
  Call("execute_program", {S("no-such-program-quillon"), S(""), 0});
  EXPECT_EQ(Message(), "Cannot execute no-such-program-quillon");
}

TEST_F(FileManagement, ParametersEnvironmentAndDisks) {
  FileLibrarySetParameters({U16("/games/run"), U16("-fast"), U16("level 2")});
  // The first entry is the program itself, so the count is 2. An index past the last entry gives
  // "".
  EXPECT_EQ(Call("parameter_count", {}).val, 2);
  EXPECT_EQ(Text(Call("parameter_string", {0})), "/games/run");
  EXPECT_EQ(Text(Call("parameter_string", {2})), "level 2");
  EXPECT_EQ(Text(Call("parameter_string", {3})), "");
  setenv("QUILLON_TEST_VALUE", "v\xC3\xA9", 1);
  // The UTF-8 value of the variable is read back as UTF-16.
  EXPECT_EQ(Call("environment_get_variable", {S("QUILLON_TEST_VALUE")}).Text(), u"v\u00e9");
  EXPECT_EQ(Text(Call("environment_get_variable", {S("QUILLON_NO_SUCH_VALUE")})), "");
  EXPECT_GT(Call("disk_size", {}).val, 0);
  EXPECT_GE(Call("disk_free", {S("")}).val, 0);
  // The drive letter "c" is accepted, while "Q" gives -1.
  EXPECT_GT(Call("disk_size", {S("c")}).val, 0);
  EXPECT_EQ(Call("disk_free", {S("Q")}).val, -1);
}
