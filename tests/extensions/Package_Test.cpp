// Extension packages: files extracted, constants, native and script-language
// functions, initialisation and finalisation, names that hide others, and the
// refusals (names leaving the temporary folder, secure mode, missing functions,
// code that does not compile).
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "Extension_Fixture.h"
#include "runner/Run_Extensions.h"
#include "runner/Run_GameData.h"
#include "runner/Run_Init.h"
#include "runner/Run_Main.h"
#include "runner/Run_Temp.h"
#include "script/Code_Function.h"
#include "world/World_Variables.h"
#include "script/Code_Script.h"

namespace fs = std::filesystem;

namespace {

// Copies the characters unchanged, as bytes, into a stream used as file data.
CStream Bytes(const std::string& text) { return CStream(std::vector<uint8_t>(text.begin(), text.end())); }

// Reads the whole test library so the package carries a copy of it to extract.
CStream NativeBytes() {
  std::ifstream in(kNativeLibrary, std::ios::binary);
  return CStream(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

// Builds one function entry: only the first types.size() argument types are set, and the return
// type defaults to 2, which pk_add uses, while pk_concat, returning text, passes 1.
CExtensionFunction Fn(const char* name, const char* ext, int id, int argcount, std::vector<int> types = {},
                      int returntype = 2) {
  CExtensionFunction f;
  f.s_name = U16(name);
  f.s_extname = U16(ext);
  f.s_id = id;
  f.s_argcount = argcount;
  for (size_t i = 0; i < types.size(); ++i) f.s_argtype[i] = types[i];
  f.s_returntype = returntype;
  f.Normalise();
  return f;
}

// Lines before the first #define are not code; sections end at the next one.
// The file mixes CR LF and LF line ends.
const char* kScriptFile =
    "not code at all {\r\n"
    "#define pk_twice\r\nreturn argument0 * 2\r\n"
    "#define  pk_args \nreturn string(argument_count) + \":\" + string(argument1) + \":\" + string(argument2)\n"
    "#define pk_init\r\nglobal.pk_log += \"init;\"\r\n"
    "#define pk_final\r\nglobal.pk_log += \"final;\"\r\n"
    "#define pk_fails\r\nreturn no_such_variable_here\r\n"
    "#define pk_const\r\nreturn PK_TEN + 1\r\n"
    "#define pk_builtin\r\nreturn \"hidden\"\r\n"
    "#define pk_calls\r\nvar a;\r\na = argument0;\r\nreturn pk_add(a, a) + pk_twice(a)\r\n";

// Four files: the library copy with six functions and three constants, a script file whose nine
// functions come from its #define sections, a note extracted as docs/notes.txt, and a file without
// data that is never written. Function ids run 0 to 14, then 17.
CExtensionPackage MainPackage() {
  CExtensionPackage p;
  p.s_name = u"Pack";
  p.s_folder = u"temp123";
  CExtensionFile dll;
  dll.s_filename = u"pack.dll";
  dll.s_kind = 1;
  dll.s_init = u"pk_start";
  dll.s_data = NativeBytes();
  // The external name " qt_add " has spaces around it and still resolves, as pk_add works below;
  // pk_missing names a symbol the library does not export and returns 0.
  dll.s_functions = {Fn("pk_add", " qt_add ", 0, 2, {2, 2}),
                     Fn("pk_concat", "qt_concat", 1, 2, {1, 1}, 1),
                     Fn("pk_start", "qt_start", 2, 0),
                     Fn("pk_starts", "qt_starts", 3, 0),
                     Fn("pk_weigh16", "qt_weigh16", 4, 16),
                     Fn("pk_missing", "qt_not_exported", 5, 1, {2})};
  dll.s_constants = {{u"PK_TEN", u"10"}, {u"PK_NAME", u"\"pack\""}, {u"c_red", u"5"}};
  CExtensionFile script;
  script.s_filename = u"pack.qls";
  script.s_kind = 2;
  script.s_init = u"pk_init";
  script.s_final = u"pk_final";
  script.s_data = Bytes(kScriptFile);
  // string_length is backed by the section pk_builtin, so it hides the built-in; pk_nosection has
  // no section and returns 0; pk_args declares -1 arguments.
  script.s_functions = {Fn("pk_twice", "", 6, 1),       Fn("pk_args", "", 7, -1),
                        Fn("pk_init", "", 8, 0),        Fn("pk_final", "", 9, 0),
                        Fn("pk_fails", "", 10, 0),      Fn("pk_nosection", "", 11, 0),
                        Fn("pk_const", "", 12, 0),      Fn("string_length", "pk_builtin", 13, 1),
                        Fn("pk_calls", "", 14, 1)};
  CExtensionFile notes;
  notes.s_filename = u"docs\\notes.txt";
  notes.s_kind = 4;
  notes.s_data = Bytes("hello");
  notes.s_functions = {Fn("pk_other", "", 17, 0)};  // ids 15 and 16 belong to nothing
  CExtensionFile bare;
  bare.s_filename = u"bare.txt";
  bare.s_kind = 3;
  p.s_includes = {dll, script, notes, bare};
  return p;
}

class PackageTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    // A folder per process under the test temp folder, removed and made again with a base
    // subfolder each time, and removed in TearDown.
    temp = fs::path(testing::TempDir()) / ("quillon-packages-" + std::to_string(getpid()));
    fs::remove_all(temp);
    fs::create_directories(temp / "base");
  }
  void TearDown() override {
    ExtensionTest::TearDown();
    fs::remove_all(temp);
  }
  // Adopts the packages, extracts their files under temp/base, then returns what ExtensionsPrepare
  // reports.
  bool Prepare(std::vector<CExtensionPackage> packages) {
    ExtensionsAdopt(std::move(packages));
    ExtensionsExtract((temp / "base").string());
    return ExtensionsPrepare();
  }
  static std::string Str(const RValue& v) { return Utf16ToUtf8(v.Text()); }

  fs::path temp;
};

TEST_F(PackageTest, FunctionsConstantsAndFilesOfAPackage) {
  ASSERT_TRUE(Prepare({MainPackage()}));
  EXPECT_TRUE(fs::is_regular_file(temp / "base/temp123/pack.dll"));
  std::ifstream notes(temp / "base/temp123/docs/notes.txt");
  std::string text((std::istreambuf_iterator<char>(notes)), {});
  EXPECT_EQ(text, "hello");
  EXPECT_FALSE(fs::exists(temp / "base/temp123/pack.qls"));  // script files are code, not files
  EXPECT_FALSE(fs::exists(temp / "base/temp123/bare.txt"));

  // pk_args(5, 7, 9) gives "0:7:9": argument_count is that of the calling code, 0, while argument1
  // and argument2 are the values passed. pk_const gives PK_TEN + 1 = 11, pk_calls(4) gives
  // pk_add(4, 4) + pk_twice(4) = 8 + 8 = 16, and pk_weigh16 with fifteen ones and 100 gives 120 +
  // 1600 = 1720.
  const struct {
    const char* code;
    double real;
    const char* text;
  } cases[] = {
      {"return pk_add(2, 3.5)", 5.5, nullptr},
      {"return pk_concat(\"ab\", \"cd\")", 0, "abcd"},
      {"return pk_twice(21)", 42, nullptr},
      // argument_count stays that of the calling code (none here).
      {"return pk_args(5, 7, 9)", 0, "0:7:9"},
      {"return pk_nosection()", 0, nullptr},
      {"return pk_missing(1)", 0, nullptr},
      {"return pk_other()", 0, nullptr},
      {"return pk_const()", 11, nullptr},
      {"return PK_NAME", 0, "pack"},
      {"return c_red", 5, nullptr},  // a package constant hides a built-in one
      {"return string_length(\"abc\")", 0, "hidden"},  // an extension function hides a built-in
      {"return pk_calls(4)", 16, nullptr},
      {"return pk_weigh16(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,100)", 1720, nullptr},
      // The argument slots of the calling code come back unchanged.
      {"argument0 = 99; argument3 = 5; var t; t = pk_twice(4); return string(t) + \"/\" + string(argument0) + \"/\" + "
       "string(argument3)",
       0, "8/99/5"},
  };
  for (const auto& c : cases) {
    RValue v = Run(c.code);
    if (c.text) {
      EXPECT_EQ(Str(v), c.text) << c.code;
    } else {
      EXPECT_TRUE(v.IsReal()) << c.code;
      EXPECT_EQ(v.val, c.real) << c.code;
    }
  }
  EXPECT_TRUE(TakeMessages().empty());

  // Ids without a function, and ids out of range.
  CInstance self;
  RValue args[MAX_ARGUMENTS], result(u"x");
  EXPECT_TRUE(ExtensionCall(15, &self, &self, result, args, 0));
  EXPECT_EQ(result.val, 0);
  EXPECT_FALSE(ExtensionCall(-1, &self, &self, result, args, 0));
  EXPECT_FALSE(ExtensionCall(18, &self, &self, result, args, 0));
  EXPECT_EQ(ExtensionArgCount(15), -100);
  EXPECT_EQ(ExtensionArgCount(7), -1);
  EXPECT_EQ(Utf16ToUtf8(ExtensionName(13)), "string_length");
}

// pk_fails reads an undefined variable; Run is told the failure is expected, and the error message
// begins with the extension function's name.
TEST_F(PackageTest, AFailingFunctionNamesItselfInTheMessage) {
  ASSERT_TRUE(Prepare({MainPackage()}));
  Run("return pk_fails()", true);
  const std::string message = Utf16ToUtf8(ErrorMessage());
  EXPECT_EQ(message.rfind("In extension function pk_fails:\r", 0), 0u) << message;
  ErrorClearFlag();
}

// pk_starts gives a count that ExtensionsInit raises by 1 when it runs pk_start, the library
// file's initialisation; the log is set to "" first because pk_init appends to it.
TEST_F(PackageTest, InitialisationAndFinalisationRunInFileOrder) {
  ASSERT_TRUE(Prepare({MainPackage()}));
  double starts = Run("return pk_starts()").val;
  Run("global.pk_log = \"\"");
  EXPECT_TRUE(ExtensionsInit());
  EXPECT_EQ(Str(Run("return global.pk_log")), "init;");
  EXPECT_EQ(Run("return pk_starts()").val, starts + 1);  // the library's own initialisation ran
  // Finalisation appends to the same log, giving "init;final;".
  EXPECT_TRUE(ExtensionsFinal());
  EXPECT_EQ(Str(Run("return global.pk_log")), "init;final;");
  EXPECT_TRUE(TakeMessages().empty());
}

// A library that is loaded keeps working when a file of the same name is
// extracted again (writing over it in place would change its code under it).
TEST_F(PackageTest, ExtractingOverALoadedLibraryLeavesItWhole) {
  ASSERT_TRUE(Prepare({MainPackage()}));
  EXPECT_EQ(Run("return pk_add(1, 2)").val, 3);
  // The second Prepare extracts pack.dll again while the first copy is loaded; pk_add still works
  // and no pack.dll.part file is left.
  ASSERT_TRUE(Prepare({MainPackage()}));
  EXPECT_EQ(Run("return pk_add(2, 2)").val, 4);
  EXPECT_FALSE(fs::exists(temp / "base/temp123/pack.dll.part"));
}

// The second package defines pk_twice again plus pk_own; pk_twice(2) still gives 4 from the first
// package's section, while pk_own, a new name, is added.
TEST_F(PackageTest, TheFirstPackageWinsAName) {
  CExtensionPackage second;
  second.s_name = u"Second";
  second.s_folder = u"temp7";
  CExtensionFile file;
  file.s_filename = u"second.qls";
  file.s_kind = 2;
  file.s_data = Bytes("#define pk_twice\r\nreturn \"second\"\r\n#define pk_own\r\nreturn \"own\"");
  file.s_functions = {Fn("pk_twice", "", 20, 1), Fn("pk_own", "", 21, 0)};
  second.s_includes = {file};
  ASSERT_TRUE(Prepare({MainPackage(), second}));
  EXPECT_EQ(Run("return pk_twice(2)").val, 4);
  EXPECT_EQ(Str(Run("return pk_own()")), "own");
}

// Package up leaves by its folder, inside by a library name going up and a note with an absolute
// path, and rooted by an absolute folder; plain has no folder. Prepare still succeeds and no
// message is shown.
TEST_F(PackageTest, NamesThatLeaveTheTemporaryFolderAreNotWritten) {
  CExtensionPackage up = MainPackage();
  up.s_folder = u"..\\..\\escaped";
  CExtensionPackage inside = MainPackage();
  inside.s_name = u"Inside";
  inside.s_folder = u"temp5";
  inside.s_includes[0].s_filename = u"../../evil.dll";
  inside.s_includes[2].s_filename = u"/tmp/quillon-absolute-evil.txt";
  CExtensionPackage rooted = MainPackage();
  rooted.s_folder = u"/tmp/quillon-rooted-evil";
  // Without a folder name the files go into the temporary folder itself.
  CExtensionPackage plain;
  plain.s_name = u"Plain";
  CExtensionFile file;
  file.s_filename = u"plain.txt";
  file.s_data = Bytes("plain");
  plain.s_includes = {file};
  ASSERT_TRUE(Prepare({up, inside, rooted, plain}));
  EXPECT_TRUE(fs::is_regular_file(temp / "base/plain.txt"));
  EXPECT_FALSE(fs::exists(temp / "escaped"));
  EXPECT_FALSE(fs::exists(temp.parent_path() / "escaped"));
  EXPECT_FALSE(fs::exists(temp / "evil.dll"));
  EXPECT_FALSE(fs::exists(temp / "base/evil.dll"));
  EXPECT_FALSE(fs::exists("/tmp/quillon-absolute-evil.txt"));
  EXPECT_FALSE(fs::exists("/tmp/quillon-rooted-evil"));
  // The native functions of a refused library stay undefined and return 0;
  // the script-language ones work.
  EXPECT_EQ(Run("return pk_add(1, 2)").val, 0);
  EXPECT_EQ(Run("return pk_twice(2)").val, 4);
  EXPECT_TRUE(TakeMessages().empty());
}

// Three kinds of failure: a script that does not compile makes Prepare fail with one message
// naming the package, a missing initialisation or finalisation function lets Prepare succeed but
// makes ExtensionsInit or ExtensionsFinal fail with its message, and an initialisation function
// that fails stops ExtensionsInit.
TEST_F(PackageTest, ProblemsOfPreparationAndStartAreFatal) {
  // Code that does not compile stops the preparation.
  CExtensionPackage broken = MainPackage();
  broken.s_name = u"Broken";
  broken.s_includes[1].s_data = Bytes("#define pk_twice\r\nreturn (argument0 *\r\n");
  EXPECT_FALSE(Prepare({broken}));
  std::vector<std::string> seen = TakeMessages();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("COMPILATION ERROR in extension package Broken\r", 0), 0u) << seen[0];

  const struct {
    bool init;
    const char* name;
    const char* message;
  } missing[] = {{true, "pk_nothing", "Could not locate initialization function pk_nothing"},
                 {false, "pk_gone", "Could not locate finalization function pk_gone"},
                 // The name must belong to the file that names it.
                 {true, "pk_twice", "Could not locate initialization function pk_twice"}};
  for (const auto& m : missing) {
    // Clears the error state left by the previous case before the next package is prepared.
    ErrorChannelReset();
    CExtensionPackage p = MainPackage();
    (m.init ? p.s_includes[0].s_init : p.s_includes[0].s_final) = U16(m.name);
    ASSERT_TRUE(Prepare({p}));
    EXPECT_FALSE(m.init ? ExtensionsInit() : ExtensionsFinal());
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{m.message});
  }

  // An initialisation function that fails ends the start with its message.
  ErrorChannelReset();
  CExtensionPackage failing = MainPackage();
  // Set on the script file this time; the message shown starts as the earlier pk_fails one.
  failing.s_includes[1].s_init = u"pk_fails";
  ASSERT_TRUE(Prepare({failing}));
  EXPECT_FALSE(ExtensionsInit());
  seen = TakeMessages();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("In extension function pk_fails:\r", 0), 0u) << seen[0];
}

// Preparing happens before secure mode; afterwards both script and native package functions fail
// with the same message, and ExtensionsInit fails showing it.
TEST_F(PackageTest, SecureModeRefusesPackages) {
  ASSERT_TRUE(Prepare({MainPackage()}));
  SecureModeSet(true);
  for (const char* code : {"return pk_twice(1)", "return pk_add(1, 2)"}) {
    ErrorClearFlag();
    Run(code, true);
    EXPECT_EQ(Utf16ToUtf8(ErrorMessage()), "In secure mode you cannot use extension packages.") << code;
  }
  ErrorClearFlag();
  EXPECT_FALSE(ExtensionsInit());
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"In secure mode you cannot use extension packages."});
}

// Builds an action whose single argument, of type 1, is the code text; the object's event below
// holds one such action.
CAction CodeAction(const std::u16string& text) {
  CAction a;
  a.act_kind = 7;
  a.act_exetype = 2;
  a.act_argumentcount = 1;
  a.act_argtype[0] = 1;
  a.act_argstring[0] = text;
  return a;
}

// A whole run: the package is prepared at load (its code may call the game's
// scripts), initialised after the library initialisation code, used by the
// game's objects and finalised at game end.
TEST_F(PackageTest, AGameUsesItsPackageFromStartToEnd) {
  // Binds world variables and makes a temporary folder under temp/run before the game runs;
  // TempFolder() names it afterwards.
  WorldVariablesBind();
  ASSERT_TRUE(TempFolderCreateIn({(temp / "run").string()}));
  CGameData g;
  g.g_libinit.push_back(u"show_debug_message(\"libinit\")");
  g.g_scripts.Add(u"scr_helper").s_text = u"return argument0 + 100";
  CExtensionPackage p = MainPackage();
  CExtensionFile& script = p.s_includes[1];
  // The package script now calls the game script scr_helper, so pk_twice(1) gives (1 + 100) × 2 =
  // 202, and pk_init prints PK_TEN, 10.
  script.s_data = Bytes(
      "#define pk_init\r\nshow_debug_message(\"init \" + string(PK_TEN))\r\n"
      "#define pk_final\r\nshow_debug_message(\"final\")\r\n"
      "#define pk_twice\r\nreturn scr_helper(argument0) * 2");
  g.g_extensions.push_back(p);
  CObject& o = g.g_objects.Add(u"obj");
  // The event prints pk_add(1, 2) = 3 and pk_twice(1) = 202, then game_end ends the run so
  // finalisation prints "final".
  o.AddEvent(0, 0).e_actions.push_back(CodeAction(
      u"show_debug_message(\"create \" + string(pk_add(1, 2)) + \" \" + string(pk_twice(1))); game_end()"));
  CRoom& r = g.g_rooms.Add(u"rm");
  RRoomInstance ri;
  ri.i_objectindex = 0;
  // The instance id is taken from the game's counter after incrementing it.
  ri.i_id = ++g.g_lastinstanceid;
  r.r_instances.push_back(ri);
  g.g_roomorder = {0};

  ExtensionsInstallRunnerHooks(kNativeFolder);
  // show_debug_message output is read from stdout, while messages the run reports go to
  // SeenMessages, which must stay empty.
  testing::internal::CaptureStdout();
  int status = PlayLoadedGame(g, [](std::string_view text) { SeenMessages().push_back(std::string(text)); });
  std::string out = testing::internal::GetCapturedStdout();
  // The run's hooks are reset and the extensions shut down before the checks; the run's folder,
  // holding the extracted library, is removed at the end.
  InitHooks() = RInitHooks();
  RunHooks() = RRunHooks();
  ExtensionsShutdown();
  EXPECT_EQ(status, 0);
  // Library initialisation code first, then the package's init, then the object's event, then
  // finalisation at game end.
  EXPECT_EQ(out, "libinit\ninit 10\ncreate 3 202\nfinal\n");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_TRUE(fs::is_regular_file(TempFolder() + "/temp123/pack.dll"));
  TempFolderRemove();
}

}  // namespace
