// Recording a run with quillon --record and playing it back with --replay-fast:
// the random seed, the clock values and the input the game gave itself come
// back from the file, a game that reads something the recording does not hold
// is caught at the next state hash, and recordings of other games or versions
// or damaged ones are refused with a message.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "runner/Run_Load.h"
#include "runner/Run_Recording.h"
#include "tests/games/Game_Builder.h"

namespace {

namespace fs = std::filesystem;

struct RRun {
  int status = -1;
  std::string out, err;
};

class Record : public ::testing::Test {
 protected:
  fs::path dir;

  void TearDown() override { fs::remove_all(dir); }

  void SetUp() override {
    // The process id keeps runs from other checkouts at the same time apart.
    dir = fs::path(testing::TempDir()) / ("record_" + std::to_string(getpid()) + "_" + std::string(
        testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }

  // A game that seeds from the clock, reads the clock and the date, and types
  // a key to itself every few frames; it prints what it saw at the end. With
  // `endless` it never ends by itself. A game parameter (the command line is
  // not part of a recording) changes its state at frame 40.
  void WriteGame(const std::string& name, bool endless = false, int gameid = 5150, int speed = 1000) {
    CGameBuilder b;
    b.g.g_gameid = gameid;
    int o = b.Object(u"obj");
    b.Code(o, 0, 0,
           u"randomize(); v = random(1000); t0 = current_time; d0 = date_current_datetime(); y0 = current_year;"
           u"n = 0; presses = 0; seen = 0;");
    std::u16string step =
        u"n += 1; if (n mod 7 == 0) keyboard_key_press(vk_space); if (n mod 7 == 1) keyboard_key_release(vk_space);"
        u"if (keyboard_check_pressed(vk_space)) { presses += 1; seen += n; v += random(10); }"
        u"if (n == 40 && parameter_count() > 0) v += 1;";
    if (!endless) step += u"if (n == 100) game_end();";
    b.Code(o, 3, 0, step);
    b.Code(o, 7, 3,
           u"show_debug_message(string(v) + \" \" + string(t0) + \" \" + string(d0) + \" \" + string(y0) + \" \" + "
           u"string(presses) + \" \" + string(seen))");
    b.Room(u"rm", speed);
    b.Place(0, o, 0, 0);
    std::vector<uint8_t> bytes = ::WriteGame(b.g);
    std::ofstream((dir / name).string(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  RRun Run(const std::string& args, const std::string& env = "") {
    std::string cmd = "cd '" + dir.string() + "' && " + env + " QUILLON_TEST=1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" +
                      std::string(QUILLON_BINARY_DIR) + "/quillon' " + args + " > out.txt 2> err.txt";
    RRun r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = PlayReadText((dir / "out.txt").string());
    r.err = PlayReadText((dir / "err.txt").string());
    return r;
  }
};

TEST_F(Record, ReplayGivesTheSameRunAndCatchesAnInjectedDifference) {
  WriteGame("game.qlg");
  RRun recorded = Run("--record run.qrec game.qlg");
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  ASSERT_FALSE(recorded.out.empty());
  // The game saw its own keys (presses on frames 8, 15, ...).
  EXPECT_NE(recorded.out.find(" 14 "), std::string::npos) << recorded.out;

  // Run again without the recording: the clock gives other values.
  RRun live = Run("game.qlg");
  EXPECT_NE(live.out, recorded.out);

  RRun replayed = Run("--replay-fast --replay run.qrec game.qlg");
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.out, recorded.out);
  EXPECT_NE(replayed.err.find("the replay matched the recording over 100 frames"), std::string::npos) << replayed.err;

  // Something outside the recording changes the state at frame 40; the hash at
  // frame 60 is the first to see it.
  RRun drifted = Run("--replay-fast --replay run.qrec game.qlg inject");
  EXPECT_EQ(drifted.status, 3);
  EXPECT_NE(drifted.err.find("the replay differs from the recording at frame 60: the world state is not the "
                             "recorded one"), std::string::npos) << drifted.err;
}

// What files and INI files held and what a person answered come back from the
// recording, though the files and the answers have changed since.
TEST_F(Record, FileReadsAndDialogAnswersComeFromTheRecording) {
  CGameBuilder b;
  int o = b.Object(u"obj");
  b.Code(o, 0, 0,
         u"f = file_text_open_read(\"data.txt\"); s = file_text_read_string(f); file_text_close(f);"
         u"ini_open(\"conf.ini\"); k = ini_read_real(\"game\", \"level\", 0); ini_close();"
         u"a = get_integer(\"How many?\", 1); e = file_exists(\"flag\");"
         u"show_debug_message(s + \" \" + string(k) + \" \" + string(a) + \" \" + string(e)); game_end();");
  b.Room(u"rm", 1000);
  b.Place(0, o, 0, 0);
  std::vector<uint8_t> bytes = ::WriteGame(b.g);
  std::ofstream((dir / "read.qlg").string(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto outside = [&](const char* data, int level, const char* answer, bool flag) {
    std::ofstream((dir / "data.txt").string()) << data << "\n";
    std::ofstream((dir / "conf.ini").string()) << "[game]\nlevel=" << level << "\n";
    std::ofstream((dir / "answers.txt").string()) << answer << "\n";
    if (flag) std::ofstream((dir / "flag").string()) << "x";
    else fs::remove(dir / "flag");
  };
  const std::string answers = "QUILLON_DIALOG_ANSWERS=answers.txt";

  outside("alpha", 3, "42", true);
  RRun recorded = Run("--record run.qrec read.qlg", answers);
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_EQ(recorded.out, "alpha 3 42 1\n");

  outside("beta", 9, "7", false);
  EXPECT_EQ(Run("read.qlg", answers).out, "beta 9 7 0\n");
  RRun replayed = Run("--replay-fast --replay run.qrec read.qlg", answers);
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.out, recorded.out);
  EXPECT_EQ(replayed.err.find("dialog"), std::string::npos) << "the replay asked again: " << replayed.err;
}

TEST_F(Record, RecordingOfAKilledRunReplaysWhatItHolds) {
  WriteGame("game.qlg", true, 5150, 60);
  std::string cmd = "cd '" + dir.string() + "' && (QUILLON_TEST=1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" +
                    std::string(QUILLON_BINARY_DIR) + "/quillon' --record run.qrec game.qlg > /dev/null 2>&1 & "
                    "pid=$!; for i in $(seq 100); do [ $(stat -c %s run.qrec 2>/dev/null || echo 0) -gt 200 ] && break; "
                    "sleep 0.1; done; kill -KILL $pid; wait $pid) 2> /dev/null";
  std::system(cmd.c_str());
  ASSERT_GT(fs::file_size(dir / "run.qrec"), 200u);
  RRun replayed = Run("--replay-fast --replay run.qrec game.qlg");
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_NE(replayed.err.find("without its end mark"), std::string::npos) << replayed.err;
  EXPECT_NE(replayed.err.find("the replay matched the recording over"), std::string::npos) << replayed.err;
}

TEST_F(Record, ForeignDamagedAndMismatchedRecordingsAreRefused) {
  WriteGame("game.qlg");
  WriteGame("other.qlg", false, 7777);
  WriteGame("slower.qlg", false, 5150, 999);  // same id, another version of the game
  ASSERT_EQ(Run("--record run.qrec game.qlg").status, 0);
  std::vector<uint8_t> good;
  {
    std::ifstream in((dir / "run.qrec").string(), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), 40u);
  auto write = [&](const std::string& name, std::vector<uint8_t> bytes) {
    std::ofstream((dir / name).string(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  std::vector<uint8_t> flipped = good;
  flipped[40] ^= 0x20;  // inside the first chunk
  write("flipped.qrec", flipped);
  write("text.qrec", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
  std::vector<uint8_t> newer = good;
  newer[4] = 9;
  write("newer.qrec", newer);

  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--replay run.qrec other.qlg", "the recording belongs to another game (id 5150; this game is 7777)"},
      {"--replay run.qrec slower.qlg", "the recording was made with another version of this game"},
      {"--replay flipped.qrec game.qlg", "the recording is damaged at byte 24"},
      {"--replay text.qrec game.qlg", "the file is not a Quillon recording"},
      {"--replay newer.qrec game.qlg", "the recording has format version 9, this runner reads up to 2"},
      {"--replay missing.qrec game.qlg", "cannot read the recording missing.qrec"},
      {"--record no/such/folder.qrec game.qlg", "cannot create the recording no/such/folder.qrec"},
      {"--record a.qrec --replay run.qrec game.qlg", "--record and --replay cannot be used together"},
      {"--replay-fast game.qlg", "--replay-fast goes with --replay FILE"},
  };
  for (const Case& c : cases) {
    RRun r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

// A recording that runs out while the game waits for a key (live input is
// ignored in a replay) ends the wait and the replay instead of hanging.
TEST_F(Record, WaitForInputTheRecordingLacksEnds) {
  CGameBuilder b;
  int o = b.Object(u"obj");
  b.Code(o, 0, 0, u"keyboard_wait(); show_debug_message(\"went on\"); game_end();");
  b.Room(u"rm", 1000);
  b.Place(0, o, 0, 0);
  std::vector<uint8_t> bytes = ::WriteGame(b.g);
  std::ofstream((dir / "wait.qlg").string(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The header of a recording of this game, cut off before any chunk.
  std::vector<uint8_t> header = {'Q', 'R', 'E', 'C', 1, 0, 0, 0, 0x1e, 0x14, 0, 0};
  uint64_t hash = RecordingHash(bytes.data(), bytes.size());
  for (int i = 0; i < 8; ++i) header.push_back(uint8_t(hash >> (8 * i)));
  for (int v : {30, 0, 0, 0}) header.push_back(uint8_t(v));
  std::ofstream((dir / "cut.qrec").string(), std::ios::binary).write(reinterpret_cast<const char*>(header.data()), header.size());
  RRun r = Run("--replay-fast --replay cut.qrec wait.qlg");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("the replay differs from the recording at frame 0"), std::string::npos) << r.err;
}

// The demo play-through kept in tests/demo (two games from the title to the end
// room, with pauses, saves and loads), replayed by the runner on the demo it
// carries: a runner that plays the same input differently fails here. After a
// change to the demo, make the recording again with
// QUILLON_UPDATE_RECORDING=1 build/tests/test_demo --gtest_filter='*Recorded*'.
TEST_F(Record, KeptDemoPlayThroughReplays) {
  std::string kept = std::string(QUILLON_SOURCE_DIR) + "/tests/demo/playthrough.qrec";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(kept, bytes));
  RRecording rec;
  std::string message;
  ASSERT_EQ(RecordingRead(bytes.data(), bytes.size(), rec, message), ERecordingRead::ok) << message;
  RRun r = Run("--replay-fast --replay '" + kept + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("the replay matched the recording over " + std::to_string(rec.r_frames) + " frames"),
            std::string::npos) << r.err;
}

}  // namespace
