// The quillon-pack command line, run as the program people use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "platform/Platform_File.h"
#include "tests/pack/PackTestUtil.h"
#include "tools/pack/Pack_Main.h"
#include "tools/pack/Pack_Reference.h"

namespace {

// Result of one shell command. A status of -1 covers both a failed popen and a child that did not
// exit normally.
struct RRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Appends " 2>&1" so that stderr lands in the same pipe, then reads until EOF in 4096-byte chunks.
// The exit status is taken from pclose's wait status, so tests can compare both the status and the
// exact combined text.
RRun RunCommand(const std::string& command) {
  RRun r;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  // If the pipe cannot be opened, the result keeps status -1 and empty output, so every status
  // check in the caller fails.
  if (!pipe) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  int raw = ::pclose(pipe);
  // A child killed by a signal has no exit code, so it reports -1, like a failed popen.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// Programs are looked up in the build tree named by the compile-time QUILLON_BINARY_DIR.
std::string Bin(const char* name) { return std::string(QUILLON_BINARY_DIR) + "/" + name; }
// Wraps the path in single quotes so that spaces survive the shell; it holds only for paths
// without a single quote of their own.
std::string Quote(const fs::path& p) { return std::string(1, '\'').append(p.string()).append(1, '\''); }
std::string Example() { return Quote(fs::path(QUILLON_SOURCE_DIR) / "examples/hello"); }

// The exact stdout of `quillon --summary` for examples/hello. The resource counts must follow that
// project, and the number after "game" is also found in its game.json.
constexpr char kHelloSummary[] =
    "loaded game 20261212: 1 sounds, 2 sprites, 1 backgrounds, 0 paths, 1 scripts, 1 fonts, 0 time lines, "
    "2 objects, 1 rooms\n";

// Runs the whole pipeline as separate programs: build, summarise, bind, summarise the executable,
// unpack the executable, and rebuild. It ends by comparing the rebuilt block with the first one
// byte for byte.
TEST(Command, BuildThenPlayAndBind) {
  CTempDir tmp;
  fs::path game = tmp.Path() / "hello.qlg", exe = tmp.Path() / "hello";
  RRun build = RunCommand(Bin("quillon-pack") + " build " + Example() + " -o " + Quote(game));
  // ASSERT stops here because every later step needs this file, and the build's own output is
  // printed to explain the failure.
  ASSERT_EQ(build.status, 0) << build.output;
  RRun play = RunCommand(Bin("quillon") + " --summary " + Quote(game));
  EXPECT_EQ(play.status, 0);
  EXPECT_EQ(play.output, kHelloSummary);

  RRun bind = RunCommand(Bin("quillon-pack") + " bind " + Quote(game) + " -o " + Quote(exe));
  ASSERT_EQ(bind.status, 0) << bind.output;
  struct stat st {};
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  // Only the permission bits are compared, and bind must leave the executable as rwxr-xr-x.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // The runner reads the block behind a bound executable as well (playing it
  // would run the example, which does not end by itself).
  RRun bound = RunCommand(Bin("quillon") + " --summary " + Quote(exe));
  EXPECT_EQ(bound.status, 0);
  EXPECT_EQ(bound.output, kHelloSummary);

  // The bound executable unpacks like the block it carries.
  fs::path dir = tmp.Path() / "again";
  RRun unpack = RunCommand(Bin("quillon-pack") + " unpack " + Quote(exe) + " -o " + Quote(dir));
  ASSERT_EQ(unpack.status, 0) << unpack.output;
  fs::path rebuilt = tmp.Path() / "again.qlg";
  ASSERT_EQ(RunCommand(Bin("quillon-pack") + " build " + Quote(dir) + " -o " + Quote(rebuilt)).status, 0);
  // Equal bytes prove that unpacking the bound executable and building again loses nothing.
  EXPECT_EQ(ReadText(rebuilt), ReadText(game));
}

// Every output replaces the old file whole: at the moment of the replacement the
// old file is still complete under its name, and no temporary file stays.
fs::path g_watched;
// Text written to the output before the run, which the hook compares against while the new file is
// about to replace it.
std::string g_old;
// Counts hook calls, and is reset before each run so that each output must be replaced exactly
// once.
int g_replacements = 0;
// Installed as g_fileBeforeReplace. It fails the test if the watched output no longer holds the
// old text when the hook runs.
void CheckOldFileIntact() {
  ++g_replacements;
  EXPECT_EQ(ReadText(g_watched), g_old);
}

// Calls PackMain in this process, not through a shell, so that the hook set here actually runs.
// The outputs go in the order build, then bind, because bind reads the game that build has just
// written.
TEST(Command, OutputsReplaceTheOldFileWhole) {
  CTempDir tmp;
  fs::path game = tmp.Path() / "hello.qlg", exe = tmp.Path() / "hello";
  g_fileBeforeReplace = CheckOldFileIntact;
  for (const fs::path& out : {game, exe}) {
    g_watched = out;
    g_old = "an older file";
    WriteText(out, g_old);
    // The source is the example folder for build, and for bind it is hello.qlg, which the first
    // pass has already replaced with a real game.
    std::string output = out.string(), source = out == game ? fs::path(QUILLON_SOURCE_DIR) / "examples/hello" : game;
    std::vector<std::string> args = {"quillon-pack", out == game ? "build" : "bind", source, "-o", output};
    // Bind is given the runner binary explicitly as the program it attaches the game to.
    if (out == exe) args.insert(args.end(), {"--runner", Bin("quillon")});
    std::vector<char*> argv;
    // The pointers come from the strings in args, which are not changed again before PackMain
    // returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    g_replacements = 0;
    EXPECT_EQ(PackMain(static_cast<int>(argv.size()), argv.data()), 0) << output;
    EXPECT_EQ(g_replacements, 1) << output;
    EXPECT_NE(ReadText(out), g_old);
  }
  // The hook is cleared so that later tests in this process do not call into this test's globals.
  g_fileBeforeReplace = nullptr;
  struct stat st {};
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(tmp.Path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  // Only the two outputs may remain, so any temporary file left beside them would show up in this
  // listing.
  EXPECT_EQ(left, (std::vector<std::string>{"hello", "hello.qlg"}));
}

// Usage mistakes must end with status 2 and a message followed by the usage text. Failures while
// working must end with status 1 and a message naming the file. Each message is matched as a
// substring of the combined output.
TEST(Command, UsageAndFailureStatuses) {
  CTempDir tmp;
  // full/ becomes a folder that already holds a file, for the unpack check at the end, and
  // junk.qlg is a file that is not a game.
  WriteText(tmp.Path() / "full/file.txt", "x");
  WriteText(tmp.Path() / "junk.qlg", "not a game");
  const std::string pack = Bin("quillon-pack");
  struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"", 2, "quillon-pack: no command given\nusage:"},
      {"build " + Example(), 2, "quillon-pack: build needs -o GAME.qlg\nusage:"},
      {"build -o x.qlg", 2, "quillon-pack: build needs a project folder DIR\nusage:"},
      {"build " + Example() + " -o", 2, "quillon-pack: -o needs a file name\nusage:"},
      {"unpack x.qlg", 2, "quillon-pack: unpack needs -o DIR\nusage:"},
      {"frobnicate", 2, "quillon-pack: unknown command frobnicate\nusage:"},
      {"build " + Example() + " -o x --bogus", 2, "quillon-pack: unknown option --bogus\nusage:"},
      {"check a b", 2, "quillon-pack: unexpected argument b\nusage:"},
      {"functions -o x", 2, "-o does not go with it\nusage:"},
      {"check a --markdown", 2, "--markdown goes with functions only\nusage:"},
      {"build " + Quote(tmp.Path() / "none") + " -o " + Quote(tmp.Path() / "x.qlg"), 1, "/none/game.json: file not found"},
      {"unpack " + Quote(tmp.Path() / "junk.qlg") + " -o " + Quote(tmp.Path() / "out"), 1, "junk.qlg: "},
      {"bind " + Quote(tmp.Path() / "junk.qlg") + " -o " + Quote(tmp.Path() / "exe"), 1, "junk.qlg: "},
      {"bind " + Quote(tmp.Path() / "junk.qlg") + " -o " + Quote(tmp.Path() / "exe") + " --runner " +
           Quote(tmp.Path() / "no-runner"),
       1, "no-runner: file not found"},
      {"check", 2, "quillon-pack: check needs a project folder DIR\nusage:"},
      {"check " + Quote(tmp.Path() / "none"), 1, "/none/game.json: file not found"},
      {"unpack " + Quote(tmp.Path() / "junk.qlg") + " -o " + Quote(tmp.Path() / "out") + " --debug", 2,
       "quillon-pack: --debug goes with build only\nusage:"},
  };
  for (const auto& c : cases) {
    RRun r = RunCommand(pack + " " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
  // Unpacking never writes into a folder that already holds files.
  fs::path game = tmp.Path() / "hello.qlg";
  ASSERT_EQ(RunCommand(pack + " build " + Example() + " -o " + Quote(game)).status, 0);
  RRun r = RunCommand(pack + " unpack " + Quote(game) + " -o " + Quote(tmp.Path() / "full"));
  // Unpacking into the non-empty full/ folder is a working failure (status 1), not a usage error.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("not empty"), std::string::npos) << r.output;
}

// Help and version go to stdout with status 0, for all three programs.
TEST(Command, HelpAndVersion) {
  // The same rules hold for the player, the packer and the evaluator.
  for (const char* program : {"quillon", "quillon-pack", "quillon-eval"}) {
    RRun help = RunCommand(Bin(program) + " --help 2>/dev/null");
    EXPECT_EQ(help.status, 0) << program;
    // rfind with position 0 is a starts-with test: the help text must begin with "usage: NAME ".
    EXPECT_EQ(help.output.rfind(std::string("usage: ") + program + " ", 0), 0u) << help.output;
    RRun version = RunCommand(Bin(program) + " --version 2>/dev/null");
    EXPECT_EQ(version.status, 0) << program;
    // The version line begins with the program name and " 0.", and a later line begins with "SDL
    // ".
    EXPECT_EQ(version.output.rfind(std::string(program) + " 0.", 0), 0u) << version.output;
    EXPECT_NE(version.output.find("\nSDL "), std::string::npos) << version.output;
  }
}

// The runner carries the demo: unpacking the runner gives the demo's project,
// which builds into the very block the runner plays.
TEST(Command, UnpackFindsTheDemoARunnerCarries) {
  CTempDir tmp;
  fs::path dir = tmp.Path() / "demo";
  // Unpacks the runner binary itself; rebuilding that folder must give the demo.qlg found in the
  // build tree.
  RRun unpack = RunCommand(Bin("quillon-pack") + " unpack " + Quote(Bin("quillon")) + " -o " + Quote(dir));
  ASSERT_EQ(unpack.status, 0) << unpack.output;
  fs::path rebuilt = tmp.Path() / "demo.qlg";
  ASSERT_EQ(RunCommand(Bin("quillon-pack") + " build " + Quote(dir) + " -o " + Quote(rebuilt)).status, 0);
  EXPECT_EQ(ReadText(rebuilt), ReadText(fs::path(QUILLON_BINARY_DIR) / "demo.qlg"));
  // A bound game is found before the demo inside its runner.
  fs::path game = tmp.Path() / "hello.qlg", exe = tmp.Path() / "hello";
  ASSERT_EQ(RunCommand(Bin("quillon-pack") + " build " + Example() + " -o " + Quote(game)).status, 0);
  // No --runner is given here, unlike in the in-process test.
  ASSERT_EQ(RunCommand(Bin("quillon-pack") + " bind " + Quote(game) + " -o " + Quote(exe)).status, 0);
  fs::path hello = tmp.Path() / "hello_project";
  ASSERT_EQ(RunCommand(Bin("quillon-pack") + " unpack " + Quote(exe) + " -o " + Quote(hello)).status, 0);
  // The hello project's game.json has the number shown in kHelloSummary, so the bound game was
  // found and not the runner's demo.
  EXPECT_NE(ReadText(hello / "game.json").find("20261212"), std::string::npos);
  // A program that carries no game is still refused, by name.
  RRun eval = RunCommand(Bin("quillon-pack") + " unpack " + Quote(Bin("quillon-eval")) + " -o " + Quote(tmp.Path() / "x"));
  EXPECT_EQ(eval.status, 1);
  // The refusal names the program by its file name, followed by the reason.
  EXPECT_NE(eval.output.find("quillon-eval: not a game data block"), std::string::npos) << eval.output;
}

// The tutorial's project checks clean and builds.
TEST(Command, TutorialBuilds) {
  CTempDir tmp;
  std::string project = Quote(fs::path(QUILLON_SOURCE_DIR) / "examples/tutorial");
  // A clean check prints nothing at all, so any warning would fail the empty-output expectation
  // below.
  RRun check = RunCommand(Bin("quillon-pack") + " check " + project);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, "");
  fs::path game = tmp.Path() / "stars.qlg";
  RRun build = RunCommand(Bin("quillon-pack") + " build " + project + " -o " + Quote(game));
  ASSERT_EQ(build.status, 0) << build.output;
  RRun summary = RunCommand(Bin("quillon") + " --summary " + Quote(game));
  EXPECT_EQ(summary.status, 0) << summary.output;
  EXPECT_EQ(summary.output,
            "loaded game 20261214: 0 sounds, 2 sprites, 0 backgrounds, 0 paths, 0 scripts, 0 fonts, 0 time lines, "
            "3 objects, 1 rooms\n");
}

TEST(Command, BuildForDebuggingMarksOnlyThatBuild) {
  CTempDir tmp;
  const std::string pack = Bin("quillon-pack");
  fs::path plain = tmp.Path() / "plain.qlg", debug = tmp.Path() / "debug.qlg";
  ASSERT_EQ(RunCommand(pack + " build " + Example() + " -o " + Quote(plain)).status, 0);
  // --debug is the only difference from the plain build, so any byte difference comes from it.
  RRun r = RunCommand(pack + " build " + Example() + " -o " + Quote(debug) + " --debug");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(ReadText(plain), ReadText(debug));
  for (const char* name : {"plain", "debug"}) {
    fs::path folder = tmp.Path() / (std::string(name) + "_project");
    ASSERT_EQ(RunCommand(pack + " unpack " + Quote(tmp.Path() / (std::string(name) + ".qlg")) + " -o " +
                         Quote(folder)).status, 0);
    // The match depends on unpack writing the key, a colon, one space, then true.
    bool marked = ReadText(folder / "game.json").find("\"debug_mode\": true") != std::string::npos;
    EXPECT_EQ(marked, std::string(name) == "debug") << name;
  }
}

TEST(Command, CheckCleanProjectSaysNothing) {
  CTempDir tmp;
  fs::path dir = tmp.Path() / "p";
  // The constant K refers to the room name (rm + 2), and the trigger, the object and the room's
  // creation code all use scripts, resources and K. This tests that names resolve the way they do
  // when the game loads.
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "objects": ["o"], "scripts": ["scr"], "triggers": ["t"],
  "constants": [{"name": "K", "value": "rm + 2"}]})");
  WriteText(dir / "scripts/scr.qls", "return argument0 + K;");
  WriteText(dir / "triggers/t.json", R"({"condition": "t.qls"})");
  WriteText(dir / "triggers/t.qls", "scr(o) > K");
  WriteText(dir / "objects/o.json", R"({"events": [{"type": "step", "actions": [{"code": "o.qls"}]}]})");
  // A CRLF line break inside object code must not produce an error.
  WriteText(dir / "objects/o.qls", "x = scr(o, rm);\r\ny = K * 2;");
  WriteText(dir / "rooms/rm.json", R"({"creation_code": "rm.qls"})");
  WriteText(dir / "rooms/rm.qls", "global.a = sqrt(K);");
  RRun r = RunCommand(Bin("quillon-pack") + " check " + Quote(dir));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
}

// Code may call the functions and use the constants of the game's extension packages.
TEST(Command, CheckKnowsExtensionPackages) {
  CTempDir tmp;
  fs::path dir = tmp.Path() / "p";
  // The extension package declares pk_twice with one argument and the constant PK_TEN, and the
  // room code uses both.
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "extensions": ["Pack"]})");
  WriteText(dir / "extensions/Pack.json", R"({"name": "Pack", "files": [{"name": "pack.qls", "kind": 2,
      "data": "pack.qls", "functions": [{"name": "pk_twice", "id": 0, "argument_count": 1}],
      "constants": [{"name": "PK_TEN", "value": "10"}]}]})");
  WriteText(dir / "extensions/pack.qls", "#define pk_twice\r\nreturn argument0 * 2\r\n");
  WriteText(dir / "rooms/rm.json", R"({"creation_code": "rm.qls"})");
  WriteText(dir / "rooms/rm.qls", "global.a = pk_twice(PK_TEN);");
  RRun r = RunCommand(Bin("quillon-pack") + " check " + Quote(dir));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  WriteText(dir / "rooms/rm.qls", "global.a = pk_twice(PK_TEN, 2);");
  r = RunCommand(Bin("quillon-pack") + " check " + Quote(dir));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("rm.qls:1:"), std::string::npos) << r.output;
}

// Errors come out at their place in the project file the code came from; resource
// names and constants resolve as at loading (a room name is no variable to assign).
TEST(Command, CheckReportsEachErrorAtItsPlace) {
  // Errors come out in the order game.json constants, scripts, objects, rooms. Each error is
  // reported with its path and its 1-based line and column in that file.
  CTempDir tmp;
  fs::path dir = tmp.Path() / "p";
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "objects": ["o"], "scripts": ["scr"],
  "constants": [{"name": "K", "value": "2"}, {"name": "BAD", "value": "K +"}]})");
  WriteText(dir / "scripts/scr.qls", "a = K;\r\nb = (2;\r\n");
  WriteText(dir / "objects/o.json", R"({"events": [{"type": "step", "number": 0,
      "actions": [{"code": "o.qls"}]}]})");
  WriteText(dir / "objects/o.qls", "x = scr(o, rm);\n  if x then y = ;");
  WriteText(dir / "rooms/rm.json", R"({"creation_code": "rm.qls"})");
  // A room name resolves to a resource, so assigning to it is reported as "Variable name expected"
  // at 1:1.
  WriteText(dir / "rooms/rm.qls", "rm = 3;");
  RRun r = RunCommand(Bin("quillon-pack") + " check " + Quote(dir));
  EXPECT_EQ(r.status, 1);
  std::string d = dir.string();
  EXPECT_EQ(r.output, d + "/game.json:2:74: Unexpected symbol in expression.\n" + d +
                          "/scripts/scr.qls:2:8: Symbol ) expected.\n" + d +
                          "/objects/o.qls:2:17: Unexpected symbol in expression.\n" + d +
                          "/rooms/rm.qls:1:1: Variable name expected.\n");
}

TEST(Command, FunctionsListsTheRegistry) {
  RRun r = RunCommand(Bin("quillon-pack") + " functions");
  EXPECT_EQ(r.status, 0) << r.output;
  // One "name<TAB>count" line per registered function.
  size_t start = 0;
  // Every line, including the last, must end in a newline, otherwise the ASSERT on find fails.
  while (start < r.output.size()) {
    size_t end = r.output.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    std::string line = r.output.substr(start, end - start);
    EXPECT_NE(line.find('\t'), std::string::npos) << line;
    start = end + 1;
  }
}

// Every registered function has its entry in the reference texts, with as many
// arguments as it takes, and the committed page is what the registry makes
// now. After adding a function: add its line to tools/pack/function_reference.txt
// and run `quillon-pack functions --markdown > docs/functions.md`.
TEST(Command, FunctionReferenceCoversTheRegistry) {
  std::string problems;
  // All problems are joined into one string so that a failure shows every one of them at once.
  for (const std::string& p : FunctionReferenceProblems()) problems += p + "\n";
  EXPECT_EQ(problems, "");
  std::string page = ReadText(fs::path(QUILLON_SOURCE_DIR) / "docs/functions.md");
  // The committed page must equal what the registry generates in this process and also what the
  // command prints.
  EXPECT_TRUE(page == FunctionReferenceMarkdown()) << "docs/functions.md is stale";
  RRun r = RunCommand(Bin("quillon-pack") + " functions --markdown 2>/dev/null");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.output == page) << "quillon-pack functions --markdown differs from docs/functions.md";
}

}  // namespace
