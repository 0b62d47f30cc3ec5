// The quillon-pack command line, run as the program people use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "tests/pack/PackTestUtil.h"

namespace {

struct RRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

RRun RunCommand(const std::string& command) {
  RRun r;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

std::string Bin(const char* name) { return std::string(QUILLON_BINARY_DIR) + "/" + name; }
std::string Quote(const fs::path& p) { return std::string(1, '\'').append(p.string()).append(1, '\''); }
std::string Example() { return Quote(fs::path(QUILLON_SOURCE_DIR) / "examples/hello"); }

constexpr char kHelloSummary[] =
    "loaded game 20261212: 1 sounds, 2 sprites, 1 backgrounds, 0 paths, 1 scripts, 1 fonts, 0 time lines, "
    "2 objects, 1 rooms\n";

TEST(Command, BuildThenPlayAndBind) {
  CTempDir tmp;
  fs::path game = tmp.Path() / "hello.qlg", exe = tmp.Path() / "hello";
  RRun build = RunCommand(Bin("quillon-pack") + " build " + Example() + " -o " + Quote(game));
  ASSERT_EQ(build.status, 0) << build.output;
  RRun play = RunCommand(Bin("quillon") + " --summary " + Quote(game));
  EXPECT_EQ(play.status, 0);
  EXPECT_EQ(play.output, kHelloSummary);

  RRun bind = RunCommand(Bin("quillon-pack") + " bind " + Quote(game) + " -o " + Quote(exe));
  ASSERT_EQ(bind.status, 0) << bind.output;
  struct stat st {};
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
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
  EXPECT_EQ(ReadText(rebuilt), ReadText(game));
}

TEST(Command, UsageAndFailureStatuses) {
  CTempDir tmp;
  WriteText(tmp.Path() / "full/file.txt", "x");
  WriteText(tmp.Path() / "junk.qlg", "not a game");
  const std::string pack = Bin("quillon-pack");
  struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"", 2, "usage:"},
      {"build " + Example(), 2, "usage:"},
      {"frobnicate", 2, "usage:"},
      {"build " + Example() + " -o x --bogus", 2, "usage:"},
      {"build " + Quote(tmp.Path() / "none") + " -o " + Quote(tmp.Path() / "x.qlg"), 1, "/none/game.json: file not found"},
      {"unpack " + Quote(tmp.Path() / "junk.qlg") + " -o " + Quote(tmp.Path() / "out"), 1, "junk.qlg: "},
      {"bind " + Quote(tmp.Path() / "junk.qlg") + " -o " + Quote(tmp.Path() / "exe"), 1, "junk.qlg: "},
      {"bind " + Quote(tmp.Path() / "junk.qlg") + " -o " + Quote(tmp.Path() / "exe") + " --runner " +
           Quote(tmp.Path() / "no-runner"),
       1, "no-runner: file not found"},
      {"check " + Example(), 2, "check: not available yet"},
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
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("not empty"), std::string::npos) << r.output;
}

TEST(Command, FunctionsListsTheRegistry) {
  RRun r = RunCommand(Bin("quillon-pack") + " functions");
  EXPECT_EQ(r.status, 0) << r.output;
  // One "name<TAB>count" line per registered function.
  size_t start = 0;
  while (start < r.output.size()) {
    size_t end = r.output.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    std::string line = r.output.substr(start, end - start);
    EXPECT_NE(line.find('\t'), std::string::npos) << line;
    start = end + 1;
  }
}

}  // namespace
