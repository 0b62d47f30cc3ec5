#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "runner/Run_Load.h"
#include "tests/data/Game_Fixture.h"

namespace {

// The smallest loadable game: one room in the room order.
CGameData MinimalGame() {
  CGameData g;
  g.g_gameid = 7;
  g.g_rooms.Add(u"rm");
  g.g_roomorder = {0};
  return g;
}

size_t ContentOffset(const CGameData& g, const std::vector<uint8_t>& block) {
  CStream content;
  g.WriteContent(content);
  return block.size() - content.Size();
}

void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<std::string> Load(std::vector<uint8_t> bytes) {
  std::vector<std::string> messages;
  CGameData game;
  bool ok = LoadGameBytes(std::move(bytes), game, [&](std::string_view m) { messages.emplace_back(m); });
  EXPECT_EQ(ok, messages.empty());
  return messages;
}

const std::string kResource = "Error: Error in resource data.";
const std::string kCorrupt = "Failed to load the game data. File seems corrupted.";

struct RLoadCase {
  const char* name;
  std::function<CGameData()> game;
  std::function<void(const CGameData&, std::vector<uint8_t>&)> damage;
  std::vector<std::string> messages;
};

// Every way a game file can fail to load, with the messages in order.
std::vector<RLoadCase> LoadCases() {
  auto none = [](const CGameData&, std::vector<uint8_t>&) {};
  return {
      {"loads", MinimalGame, none, {}},
      {"header version", MinimalGame, [](const CGameData&, auto& b) { PutInt(b, 8, 800); },
       {"Error: Wrong version number."}},
      {"settings version", MinimalGame, [](const CGameData&, auto& b) { PutInt(b, 24, 810); }, {kResource}},
      {"sounds section version",
       MinimalGame, [](const CGameData& g, auto& b) { PutInt(b, ContentOffset(g, b) + 52, 801); }, {kResource}},
      {"extension package version",
       [] {
         CGameData g = MinimalGame();
         g.g_extensions.resize(1);
         return g;
       },
       [](const CGameData& g, auto& b) { PutInt(b, ContentOffset(g, b) + 36, 701); },
       {"Error in loading extension packages.", kResource}},
      {"extension package cut short",
       [] {
         CGameData g = MinimalGame();
         g.g_extensions.resize(1);
         g.g_extensions[0].s_includes.resize(1);
         return g;
       },
       [](const CGameData& g, auto& b) { PutInt(b, ContentOffset(g, b) + 36 + 12, 3); },  // 3 files
       {"Error in loading extension packages.", kResource}},
      {"room order empty",
       [] {
         CGameData g = MinimalGame();
         g.g_roomorder.clear();
         return g;
       },
       none, {kResource}},
      // The runner sizes its table of live rooms by these: a room order naming no room is damage.
      {"room order beyond the rooms",
       [] {
         CGameData g = MinimalGame();
         g.g_roomorder = {0, 5};
         return g;
       },
       none, {kResource}},
      {"room order far beyond the rooms",
       [] {
         CGameData g = MinimalGame();
         g.g_roomorder = {1500000000};
         return g;
       },
       none, {kResource}},
      {"room order negative",
       [] {
         CGameData g = MinimalGame();
         g.g_roomorder = {-1};
         return g;
       },
       none, {kResource}},
      {"room order naming an empty slot",
       [] {
         CGameData g = MinimalGame();
         g.g_rooms.s_items.emplace_back();
         g.g_roomorder = {0, 1};
         return g;
       },
       none, {kResource}},
      {"object version",
       [] {
         CGameData g = MinimalGame();
         g.g_objects.Add(u"obj");
         return g;
       },
       [](const CGameData& g, auto& b) {
         // The object's entry again, with a record of another version.
         auto entry = [](int32_t version) {
           CStream inner, outer;
           inner.WriteBoolean(true);
           inner.WriteString(u"obj");
           CObject().SaveToStream(inner);
           PutInt(inner.s_data, 11, version);
           outer.WriteStreamC(inner);
           return outer.s_data;
         };
         std::vector<uint8_t> good = entry(430), bad = entry(431);
         size_t content = ContentOffset(g, b);
         std::vector<uint8_t> body(b.begin() + content, b.end());
         auto at = std::search(body.begin(), body.end(), good.begin(), good.end());
         ASSERT_NE(at, body.end());
         at = body.erase(at, at + good.size());
         body.insert(at, bad.begin(), bad.end());
         b.resize(content - 4);
         CStream framed(std::move(b));
         framed.SetPosition(framed.Size());
         framed.WriteStream(CStream(body));
         b = framed.s_data;
       },
       {kResource}},
      {"truncated", MinimalGame, [](const CGameData&, auto& b) { b.resize(b.size() / 2); }, {kCorrupt}},
      {"corrupt zlib", MinimalGame,
       [](const CGameData&, auto& b) {
         CStream s(b);
         s.SetPosition(28);
         int32_t n = s.ReadInteger();
         b[32 + n - 1] ^= 0x5A;  // the settings stream's checksum
       },
       {kCorrupt}},
      {"empty file", MinimalGame, [](const CGameData&, auto& b) { b.clear(); }, {"Error: Not a valid game file."}},
      {"broken trailer", MinimalGame, [](const CGameData&, auto& b) { AppendBlockTrailer(b, b.size() + 5); },
       {"Error: Not a valid game file."}},
  };
}

TEST(Load, FailureMessages) {
  for (const RLoadCase& c : LoadCases()) {
    CGameData g = c.game();
    std::vector<uint8_t> bytes = WriteGame(g);
    c.damage(g, bytes);
    EXPECT_EQ(Load(bytes), c.messages) << c.name;
  }
}

TEST(Load, MissingFileCannotBeRead) {
  std::vector<std::string> messages;
  CGameData game;
  EXPECT_FALSE(LoadGameFile("/nonexistent/game.qlg", game, [&](std::string_view m) { messages.emplace_back(m); }));
  // The second line names the file and says what is wrong with it.
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Error: Cannot read the game file.\n/nonexistent/game.qlg: No such file or directory"});
}

long PeakKilobytes() {
  rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A file given as a game is looked at before it is read: a large file that is no
// game, and a device without end, are refused by their header; of a bound
// executable only the block is read.
TEST(Load, OnlyWhatHoldsAGameIsReadWhole) {
  std::string dir = testing::TempDir();
  std::string big = dir + "/big_not_a_game", bound = dir + "/big_bound";
  std::vector<uint8_t> block = WriteGame(MinimalGame());
  {
    std::ofstream(big, std::ios::binary) << "not a game at all";
    std::filesystem::resize_file(big, 300u << 20);  // sparse: costs no disk
    std::filesystem::copy_file(big, bound, std::filesystem::copy_options::overwrite_existing);
    std::vector<uint8_t> tail = block;
    AppendBlockTrailer(tail, 300u << 20);
    std::ofstream(bound, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(tail.data()), tail.size());
  }
  long before = PeakKilobytes();
  for (const std::string& path : {big, std::string("/dev/zero")}) {
    std::vector<std::string> messages;
    CGameData game;
    EXPECT_FALSE(LoadGameFile(path, game, [&](std::string_view m) { messages.emplace_back(m); })) << path;
    EXPECT_EQ(messages, std::vector<std::string>{"Error: Wrong version number.\n" + path}) << path;
  }
  CGameData game;
  EXPECT_TRUE(LoadGameFile(bound, game, [](std::string_view m) { ADD_FAILURE() << m; }));
  EXPECT_EQ(game.g_gameid, 7);
  EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
  std::filesystem::remove(big);
  std::filesystem::remove(bound);
}

// Every 4-byte field of a game holding every kind of record, set in turn to -1,
// 2^31-1 and 1 000 000: each block loads or is refused, without a crash, a hang
// or memory beyond a bound (the long run over the example game's block is the
// fuzz target's job; this one keeps the suite quick).
TEST(Load, EveryFieldSetToExtremesLoadsOrIsRefused) {
  std::vector<uint8_t> good = WriteGame(MakeFixtureGame());
  long before = PeakKilobytes();
  auto start = std::chrono::steady_clock::now();
  int loaded = 0, refused = 0;
  for (size_t at = 0; at + 4 <= good.size(); at += 4) {
    for (int32_t value : {-1, 0x7fffffff, 1000000}) {
      std::vector<uint8_t> bytes = good;
      PutInt(bytes, at, value);
      CGameData game;
      (LoadGameBytes(std::move(bytes), game, [](std::string_view) {}) ? loaded : refused) += 1;
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_LT(PeakKilobytes() - before, 512 * 1024);
}

TEST(Load, ProgressFollowsTheReadingOrder) {
  std::vector<std::pair<int, std::u16string>> seen;
  SetProgressHook([&](int p, std::u16string_view t) { seen.emplace_back(p, t); });
  EXPECT_TRUE(Load(WriteGame(MinimalGame())).empty());
  SetProgressHook({});
  std::vector<std::pair<int, std::u16string>> want = {
      {1, u"Reading data"}, {0, u"Loading"}, {0, u"Loading extension packages"}, {5, u"Loading triggers"},
      {6, u"Loading constants"}, {7, u"Loading sounds"}, {10, u"Loading sprites"},
      {23, u"Loading backgrounds"}, {30, u"Loading paths"}, {32, u"Loading scripts"}, {34, u"Loading fonts"},
      {36, u"Loading time lines"}, {38, u"Loading objects"}, {40, u"Loading rooms"},
      {43, u"Loading included files"}, {45, u"Loading help"}, {47, u"Loading library init code"},
      {49, u"Loading room order"}};
  EXPECT_EQ(seen, want);
}

TEST(Load, BoundBlockIsFoundBehindOtherBytes) {
  std::vector<uint8_t> exe(1000, 0x90);
  std::vector<uint8_t> block = WriteGame(MakeFixtureGame());
  exe.insert(exe.end(), block.begin(), block.end());
  AppendBlockTrailer(exe, 1000);
  std::optional<RBlockRange> range = FindBoundBlock(exe);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->offset, 1000u);
  EXPECT_EQ(range->size, block.size());
  CGameData game;
  EXPECT_TRUE(LoadGameBytes(exe, game, [](std::string_view m) { ADD_FAILURE() << m; }));
  EXPECT_EQ(game.g_gameid, 424242);
}

TEST(Load, HugeInflationIsRefused) {
  CGameData g = MinimalGame();
  g.g_helper = CStream(std::vector<uint8_t>(24 << 20, 0));
  std::vector<std::string> messages;
  CGameData game;
  EXPECT_FALSE(LoadGameBlock(CStream(WriteGame(g)), game, [&](std::string_view m) { messages.emplace_back(m); },
                             8 << 20));
  EXPECT_EQ(messages, std::vector<std::string>{kCorrupt});
}

// The runner executable itself.
struct RRun {
  int status;
  std::string out, err;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `environment` goes before the program: "env -u NAME NAME2=value" and the like.
RRun RunProgram(const std::string& exe, const std::string& args, const std::string& environment = "") {
  // CTest runs tests in parallel processes: each test writes its own output files.
  std::string base = testing::TempDir() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string cmd = environment + " QUILLON_TEST=1 SDL_VIDEODRIVER=offscreen '" + exe + "' " + args + " >'" + base +
                    ".out' 2>'" + base + ".err'";
  int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(base + ".out"), ReadText(base + ".err")};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

const std::string kRunner = std::string(QUILLON_BINARY_DIR) + "/quillon";
const std::string kSummary =
    "loaded game 424242: 2 sounds, 3 sprites, 1 backgrounds, 1 paths, 1 scripts, 1 fonts, 1 time lines, "
    "2 objects, 2 rooms\n";

TEST(Runner, PlaysAGameFile) {
  std::string game = testing::TempDir() + "/fixture.qlg";
  WriteFile(game, WriteGame(MakeFixtureGame()));
  RRun r = RunProgram(kRunner, "--summary '" + game + "' extra");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kSummary);
}

// Without a game the runner reads the demo game it carries.
TEST(Runner, CarriesTheDemo) {
  RRun r = RunProgram(kRunner, "--summary");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "loaded game 20261213: 9 sounds, 13 sprites, 5 backgrounds, 1 paths, 3 scripts, 2 fonts, 2 time lines, "
            "15 objects, 4 rooms\n");
}

TEST(Runner, Failures) {
  // Each message on its own line followed by the file's, and the run ends with status 1.
  auto expect_failure = [](const RRun& r, const std::vector<std::string>& messages, const std::string& file,
                           const char* name) {
    std::string err;
    for (const std::string& m : messages) err += m + "\n" + file + "\n";
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, err) << name;
    EXPECT_EQ(r.out, "") << name;
  };
  std::string bad = testing::TempDir() + "/bad.qlg";
  for (const RLoadCase& c : LoadCases()) {
    if (c.messages.empty()) continue;
    CGameData g = c.game();
    std::vector<uint8_t> bytes = WriteGame(g);
    c.damage(g, bytes);
    WriteFile(bad, bytes);
    expect_failure(RunProgram(kRunner, "'" + bad + "'"), c.messages, bad, c.name);
  }
  const std::vector<std::string> unreadable = {"Error: Cannot read the game file."};
  expect_failure(RunProgram(kRunner, "/nonexistent/x.qlg"), unreadable,
                 "/nonexistent/x.qlg: No such file or directory", "missing");
  std::string folder = testing::TempDir();
  expect_failure(RunProgram(kRunner, "'" + folder + "'"), unreadable, folder + ": Is a directory", "a folder");
}

TEST(Runner, BoundExecutablePlaysItsOwnBlock) {
  std::vector<uint8_t> exe;
  ASSERT_TRUE(ReadWholeFile(kRunner, exe));
  size_t offset = exe.size();
  CGameData game = MinimalGame();
  game.g_rooms.Get(0)->r_code = u"show_debug_message(\"bound game plays\"); game_end()";
  std::vector<uint8_t> block = WriteGame(game);
  exe.insert(exe.end(), block.begin(), block.end());
  AppendBlockTrailer(exe, offset);
  std::string bound = testing::TempDir() + "/bound_game";
  WriteFile(bound, exe);
  ASSERT_EQ(chmod(bound.c_str(), 0755), 0);
  RRun r = RunProgram(bound, "/nonexistent/argument/for/the/game");  // arguments go to the game
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "bound game plays\n");
}

// The runner's options come before the game file; everything after it is the
// game's, options included. Help and version go to stdout; a wrong command line
// says what is wrong, shows the usage and ends with status 2 before anything runs.
TEST(Runner, CommandLine) {
  CGameData game = MinimalGame();
  game.g_rooms.Get(0)->r_code =
      u"var i; for (i = 1; i <= parameter_count(); i += 1) show_debug_message(parameter_string(i)); game_end()";
  std::string file = testing::TempDir() + "/params.qlg";
  WriteFile(file, WriteGame(game));
  RRun r = RunProgram(kRunner, "'" + file + "' --help --version -x");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "--help\n--version\n-x\n");
  r = RunProgram(kRunner, "-- '" + file + "' a");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a\n");

  r = RunProgram(kRunner, "--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: quillon ", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  r = RunProgram(kRunner, "--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("quillon 0.", 0), 0u) << r.out;
  for (const char* library : {"\nSDL 2.", "\nOpenAL ", "\nzlib ", "\nlibpng "})
    EXPECT_NE(r.out.find(library), std::string::npos) << library << "\n" << r.out;

  const struct {
    std::string args, problem;
  } wrong[] = {
      {"--bogus '" + file + "'", "unknown option --bogus"},
      {"--record", "--record needs a FILE"},
      {"--record a --replay b '" + file + "'", "--record and --replay cannot be used together"},
      {"--replay-fast '" + file + "'", "--replay-fast goes with --replay FILE"},
  };
  for (const auto& w : wrong) {
    r = RunProgram(kRunner, w.args);
    EXPECT_EQ(r.status, 2) << w.args;
    EXPECT_EQ(r.err.rfind("quillon: " + w.problem + "\nusage: quillon ", 0), 0u) << w.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << w.args;
  }
}

// Without a sound device the sound libraries would explain every output they
// tried on stderr; only the runner's own message may show (where there is a
// device, nothing). With the null output there is nothing to report at all.
TEST(Runner, SoundLibrariesKeepQuiet) {
  CGameData game = MinimalGame();
  game.g_rooms.Get(0)->r_code = u"game_end()";
  std::string file = testing::TempDir() + "/quiet.qlg";
  WriteFile(file, WriteGame(game));
  RRun r = RunProgram(kRunner, "'" + file + "'", "env -u ALSOFT_DRIVERS -u ALSOFT_LOGLEVEL QUILLON_AUDIO=default");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err == "" || r.err == "No sound device detected. Sounds might not play.\n") << r.err;
  r = RunProgram(kRunner, "'" + file + "'", "env -u ALSOFT_DRIVERS QUILLON_AUDIO=null");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
