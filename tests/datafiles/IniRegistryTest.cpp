/*
 * Checks the INI and registry parts of the file library, mostly through the game-facing calls made
 * with Call, and compares the files they leave byte for byte with Read. The INI tests cover how
 * reals are written and read, the rule that a file must sit beside the program, case-insensitive
 * lookups, quoting and trimming, the layout of a rewritten file, a write that is killed part way,
 * and arbitrary content. The registry tests use RegistryStore and cover the per-game key, value
 * kinds, roots, a damaged store and the two preference values that decide secure mode. The last
 * test counts the library's registered functions by name prefix.
 */
#include <sys/stat.h>
#include <sys/wait.h>

#include "runner/Run_Libraries.h"
#include "datafiles/File_Support.h"
#include "datafiles/Ini_File.h"
#include "platform/Platform_File.h"
#include "tests/datafiles/FileFixture.h"

using IniFiles = FileTest;
using Registry = FileTest;

// Written reals keep at most 15 significant digits, so 0.1 + 0.2 prints as 0.3. A value needing 16
// digits, such as 1234567890123456, switches to exponent form. The reader accepts a comma as the
// decimal point, stops at the first character it can't use ("12px" gives 12, and "1E+5" gives 1
// because the plus ends the number), and returns 0 for a leading space, for text with no digits
// and for an exponent that overflows.
TEST(IniNumbers, GeneralFormatAndLenientReader) {
  struct { double x; const char* text; } written[] = {
      {0.5, "0.5"}, {1e20, "1E20"}, {2.5e-7, "2.5E-7"}, {-3, "-3"}, {0, "0"},
      {123456789012345.0, "123456789012345"}, {1234567890123456.0, "1.23456789012346E15"},
      {0.1 + 0.2, "0.3"}, {0.00001, "0.00001"},
  };
  for (auto& c : written) EXPECT_EQ(Utf16ToUtf8(IniRealText(c.x)), c.text) << c.x;
  struct { const char* text; double x; } read[] = {
      {"2,5", 2.5}, {"2.5", 2.5}, {"1E20", 1e20}, {"1E+5", 1}, {"abc", 0}, {"-4.5e-1", -0.45},
      {"1.5.3", 1.5}, {" 7", 0}, {"12px", 12}, {"1e999999999", 0}, {"0e999", 0},
  };
  for (auto& c : read) EXPECT_DOUBLE_EQ(IniTextToReal(U16(c.text)), c.x) << c.text;
}

// Each kind of call without an open file reports its own message: one for reading, one for writing
// and one for changing.
TEST_F(IniFiles, NeedAnOpenFileInTheCurrentFolder) {
  Call("ini_read_string", {S("a"), S("b"), S("d")});
  EXPECT_EQ(Message(), "Trying to read from undefined INI file");
  Call("ini_write_real", {S("a"), S("b"), 1});
  EXPECT_EQ(Message(), "Trying to write to undefined INI file");
  Call("ini_section_delete", {S("a")});
  EXPECT_EQ(Message(), "Trying to change undefined INI file");
  Call("ini_open", {S("good.ini")});
  // A name with a folder part is refused, and the earlier ini_open stays in effect.
  Call("ini_open", {S("sub\\game.ini")});
  EXPECT_EQ(Message(), "INI files must be located in the same directory as the program");
  Call("ini_write_string", {S("s"), S("k"), S("v")});  // still the file opened before
  EXPECT_EQ(Read("good.ini"), "[s]\r\nk=v\r\n");
}

TEST_F(IniFiles, ProfileSemantics) {
  Write("game.ini", "; comment\n[Video]\nWidth = 640 \n\n[Sound]\nvolume=\"  8 \"\n[video]\nwidth=1\n[Empty]\n");
  // Section names, key names and the file name all match without regard to case.
  Call("ini_open", {S("GAME.INI")});
  EXPECT_EQ(Text(Call("ini_read_string", {S("VIDEO"), S("width"), S("?")})), "640");
  // Surrounding quotes are removed, and the spaces inside them are kept. Unquoted values are
  // trimmed, as the 640 read above shows.
  EXPECT_EQ(Text(Call("ini_read_string", {S("sound"), S("Volume"), S("?")})), "  8 ");
  EXPECT_EQ(Text(Call("ini_read_string", {S("sound"), S("none"), S("dflt")})), "dflt");
  EXPECT_EQ(Call("ini_read_real", {S("Video"), S("Width"), 0}).val, 640);
  EXPECT_EQ(Call("ini_read_real", {S("Video"), S("Depth"), 2.5}).val, 2.5);
  // A section header with no keys under it counts as absent.
  EXPECT_EQ(Call("ini_section_exists", {S("empty")}).val, 0);
  EXPECT_EQ(Call("ini_section_exists", {S("sound")}).val, 1);
  EXPECT_EQ(Call("ini_key_exists", {S("Video"), S("WIDTH")}).val, 1);

  // Both writes go to the first matching section, [Video]. The lowercase [video] further down
  // keeps its width=1.
  Call("ini_write_real", {S("video"), S("height"), 0.5});
  Call("ini_write_string", {S("Video"), S("width"), S("800")});
  Call("ini_write_string", {S("New"), S("k"), S("v")});
  Call("ini_key_delete", {S("sound"), S("volume")});
  Call("ini_section_delete", {S("empty")});
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(Call("ini_read_real", {S("Video"), S("Height"), 0}).val, 0.5);
  // A rewrite uses CRLF line ends, drops the spaces around '=' on the changed key, appends new
  // keys after the section's last key and new sections at the end, and keeps the comment and the
  // blank line.
  EXPECT_EQ(Read("game.ini"),
            "; comment\r\n[Video]\r\nWidth=800\r\nheight=0.5\r\n\r\n[Sound]\r\n[video]\r\nwidth=1\r\n[New]\r\nk=v\r\n");
}

TEST_F(IniFiles, AKilledWriteLeavesTheOldFile) {
  Write("keep.ini", "[a]\r\nb=old\r\n");
  // The write runs in a forked child, so its hook can end that process without ending the test.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The process dies after the new file is complete but before it replaces the old one.
    g_fileBeforeReplace = [] { _exit(3); };
    CIniFile ini("keep.ini");
    ini.Write(u"a", u"b", std::u16string(100000, u'x'));
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Exit code 3 shows that the hook ran, so the child died with the new file complete and the old
  // one not yet replaced.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(Read("keep.ini"), "[a]\r\nb=old\r\n");
  // Whatever the killed write left behind does not stop a later write from replacing the file.
  CIniFile ini("keep.ini");
  EXPECT_TRUE(ini.Write(u"a", u"b", u"new"));
  EXPECT_EQ(*ini.Read(u"a", u"b"), u"new");
}

TEST_F(IniFiles, AnyContentReadsWithoutHarm) {
  // The explicit length of 26 keeps the bytes after the leading NUL.
  Write("odd.ini", std::string("\0\xff[\n=\n[]\nkey\n==x\n[s\nk=v\r\r\n", 26));
  CIniFile ini("odd.ini");
  EXPECT_FALSE(ini.Read(u"none", u"k"));
  // Only the final CRLF ends the line, so one \r stays in the value. The unclosed [s still opens
  // section s.
  EXPECT_EQ(*ini.Read(u"s", u"k"), u"v\r");
  // The "[]" header opens a section named "", and the "==x" line under it gives a key named "".
  EXPECT_TRUE(ini.KeyExists(u"", u""));
  CIniFile missing("missing.ini");
  EXPECT_FALSE(missing.SectionExists(u"a"));
  // Deleting from a file that does not exist reports success and does not create the file.
  EXPECT_TRUE(missing.DeleteKey(u"a", u"b"));
  EXPECT_FALSE(std::filesystem::exists("missing.ini"));
}

TEST_F(Registry, GameKeyValuesAndKinds) {
  // The game id picks the per-game key Software\Quillon\1234 under the current user. Checking for
  // a value creates that key even when the value is missing.
  FileLibrarySetGameId(1234);
  EXPECT_EQ(Call("registry_exists", {S("x")}).val, 0);
  EXPECT_TRUE(RegistryStore().KeyExists(ROOT_CURRENT_USER, U16("Software\\Quillon\\1234")));
  Call("registry_write_string", {S("Name"), S("Ann")});
  Call("registry_write_real", {S("score"), 12.5});
  EXPECT_EQ(Text(Call("registry_read_string", {S("name")})), "Ann");
  EXPECT_EQ(Call("registry_read_real", {S("SCORE")}).val, 12.5);
  // A value of the other kind reads as the default: 0 for a real, "" for a string.
  EXPECT_EQ(Call("registry_read_real", {S("name")}).val, 0);  // another kind
  EXPECT_EQ(Text(Call("registry_read_string", {S("score")})), "");
  EXPECT_EQ(Call("registry_exists", {S("score")}).val, 1);
  // Paths match without regard to case or to leading and trailing backslashes. A real is stored in
  // 8 bytes.
  auto raw = RegistryStore().Read(ROOT_CURRENT_USER, U16("\\software\\quillon\\1234\\"), U16("score"));
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->bytes.size(), 8u);

  struct stat st;
  // The store file must be readable and writable by its owner only.
  ASSERT_EQ(stat(RegistryStore().Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Registry, OtherRootsAndKeys) {
  // Roots 0 and 7 both land in the current user, and root 1 in the local machine, so the string
  // written here can't be seen from root 1.
  Call("registry_set_root", {7});  // any other number is the current user
  Call("registry_write_string_ext", {S("Software\\Other"), S("v"), S("cu")});
  Call("registry_set_root", {1});
  EXPECT_EQ(Text(Call("registry_read_string_ext", {S("Software\\Other"), S("v")})), "");
  EXPECT_FALSE(RegistryStore().KeyExists(ROOT_LOCAL_MACHINE, U16("Software\\Other")));
  Call("registry_write_real_ext", {S("Software\\Other"), S("v"), 3});
  EXPECT_EQ(Call("registry_read_real_ext", {S("Software\\Other"), S("v")}).val, 3);
  Call("registry_set_root", {0});
  EXPECT_EQ(Text(Call("registry_read_string_ext", {S("software\\other"), S("V")})), "cu");
  // Like registry_exists, the _ext form creates the key it checks, even when the value is missing.
  EXPECT_EQ(Call("registry_exists_ext", {S("Software\\New"), S("v")}).val, 0);
  EXPECT_TRUE(RegistryStore().KeyExists(ROOT_CURRENT_USER, U16("Software\\New")));
  // A damaged store reads as empty and is replaced by the next write.
  Write(RegistryStore().Path(), "{not json");
  EXPECT_EQ(Text(Call("registry_read_string_ext", {S("Software\\Other"), S("v")})), "");
  Call("registry_write_string", {S("a"), S("b")});
  EXPECT_EQ(Text(Call("registry_read_string", {S("a")})), "b");
}

TEST_F(Registry, SecureModeFollowsTheEnvironmentsPreferences) {
  const std::u16string key = U16("Software\\Quillon\\Version 8\\Preferences");
  // Secure mode is on only when Warning is 1 and QuillonRunning is not 0. A missing QuillonRunning
  // counts as set, as the first case shows, and a missing Warning counts as off.
  struct { int warning, running; bool secure; } cases[] = {{1, -1, true}, {1, 1, true}, {1, 0, false},
                                                          {0, 1, false}, {-1, 1, false}};
  for (auto& c : cases) {
    std::filesystem::remove(RegistryStore().Path());
    RegistryStore().CreateKey(ROOT_CURRENT_USER, key);
    if (c.warning >= 0) RegistryStore().Write(ROOT_CURRENT_USER, key, U16("Warning"), RRegistryValue::Dword(c.warning));
    if (c.running >= 0)
      RegistryStore().Write(ROOT_CURRENT_USER, key, U16("QuillonRunning"), RRegistryValue::Dword(c.running));
    SecureModeInit();
    EXPECT_EQ(SecureMode(), c.secure) << c.warning << " " << c.running;
  }
  // With no store file at all, secure mode stays off.
  std::filesystem::remove(RegistryStore().Path());
  SecureModeInit();
  EXPECT_FALSE(SecureMode());
}

TEST(FunctionCounts, FileLibraryHasAllItsFunctions) {
  FunctionsRegisterAll();
  const char* prefixes[] = {"file_", "directory_", "filename_", "export_include", "discard_include",
                            "execute_program", "execute_shell", "parameter_", "environment_", "disk_",
                            "registry_", "ini_"};
  int count = 0;
  for (const auto& f : FunctionTable())
    for (const char* p : prefixes)
      if (f.f_name.rfind(U16(p), 0) == 0) ++count;
  // 79 is the number of registered names that begin with any of these prefixes.
  EXPECT_EQ(count, 79);
}
