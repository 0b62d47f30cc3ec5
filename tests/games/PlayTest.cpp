// Whole games that need more than a project folder: here the runner's process is
// watched from outside. The other whole-game tests are the project folders beside
// this file (see CMakeLists.txt there).
#include "tests/games/Game_Builder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace {

// A folder holding a copy of the runner, with tempdir.txt naming base/ beside it.
// Named after the process, since other checkouts may run the same test at the
// same time in the same temporary folder, and removed when the test ends.
class CRunnerFolder {
 public:
  explicit CRunnerFolder(const std::string& name)
      : m_dir(testing::TempDir() + "/" + name + "_" + std::to_string(getpid())) {
    std::string cmd = "rm -rf '" + m_dir + "' && mkdir -p '" + m_dir + "/base' && cp '" +
                      std::string(QUILLON_BINARY_DIR) + "/quillon' '" + m_dir + "/' && echo '" + m_dir +
                      "/base' > '" + m_dir + "/tempdir.txt'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  ~CRunnerFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  const std::string& Path() const { return m_dir; }

 private:
  std::string m_dir;
};

void WriteGameFile(const std::string& path, CGameData& g) {
  std::vector<uint8_t> bytes = WriteGame(g);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Starts the runner in `dir` on game.qlg, its output going to out.txt and err.txt.
pid_t StartRunner(const std::string& dir) {
  // Gone before the start, so that nothing of an earlier run is read as this one's.
  std::filesystem::remove(dir + "/out.txt");
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    setenv("QUILLON_TEST", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    execl("./quillon", "quillon", "game.qlg", static_cast<char*>(nullptr));
    _exit(121);
  }
  return pid;
}

// Waits up to `limit` for the process; false (and the process killed) when it is still running.
bool WaitEnded(pid_t pid, std::chrono::milliseconds limit, int& status) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

bool WaitForText(const std::string& file, const std::string& text, pid_t pid) {
  for (int i = 0; i < 3000; ++i) {
    if (PlayReadText(file).find(text) != std::string::npos) return true;
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A game that prints a few frames and then allocates in a loop that never ends:
// a signal can land while the runner is inside the allocator. The
// runner must end within a second by the same signal, with its folder removed.
CGameData BusyGame() {
  CGameBuilder b;
  int o = b.Object(u"obj");
  b.Code(o, 0, 0, u"frames = 0");
  b.Code(o, 3, 0,
         u"frames += 1; if (frames < 3) { show_debug_message(\"ready\"); exit } "
         u"show_debug_message(\"busy\"); var l, s; l = ds_list_create(); while (true) { s = string_repeat(\"ab\", 500 + ds_list_size(l) mod 3000); "
         u"ds_list_add(l, s); if (ds_list_size(l) > 2000) ds_list_clear(l) }");
  b.Room(u"rm", 30);
  b.Place(0, o, 0, 0);
  return std::move(b.g);
}

// Number of runs: QUILLON_SIGNAL_RUNS, else a handful that keeps the suite quick
// (bench/signal_stress runs it longer).
int SignalRuns() {
  const char* n = std::getenv("QUILLON_SIGNAL_RUNS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 4;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::milliseconds kEndWithin(3000);  // the shutdown is slower under the sanitizer
#else
constexpr std::chrono::milliseconds kEndWithin(1000);
#endif

TEST(Play, SignalsEndABusyGameQuicklyAndRemoveTheFolder) {
  CRunnerFolder folder("signal_busy");
  const std::string& dir = folder.Path();
  CGameData g = BusyGame();
  WriteGameFile(dir + "/game.qlg", g);
  std::mt19937 rng(std::random_device{}());
  const int runs = SignalRuns();
  for (int run = 0; run < runs; ++run) {
    int sig = run % 3 == 2 ? SIGINT : SIGTERM;
    pid_t pid = StartRunner(dir);
    ASSERT_TRUE(WaitForText(dir + "/out.txt", "ready\nready\n", pid)) << PlayReadText(dir + "/err.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(rng)));
    ASSERT_EQ(kill(pid, sig), 0);
    int status = 0;
    ASSERT_TRUE(WaitEnded(pid, kEndWithin, status)) << "run " << run << " hung";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "run " << run << " status " << status;
    // The line printed in the frame that never ended reaches the file too.
    EXPECT_EQ(PlayReadText(dir + "/out.txt"), "ready\nready\nbusy\n") << run;
    std::string left = PlayReadText(dir + "/err.txt");
    EXPECT_EQ(left, "") << run;
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/base")) entries += e.exists() ? 1 : 0;
    EXPECT_EQ(entries, 0) << "run " << run << ": the temporary folder stayed";
  }
}

// The temporary folder comes from tempdir.txt beside the executable, holds the
// helper library, and is gone after the runner ends: when the game ends and when a
// signal ends the runner.
TEST(Play, TemporaryFolderComesFromTempdirTxtAndGoesAtExit) {
  CRunnerFolder folder("tempdir_case");
  const std::string& dir = folder.Path();
  std::string base = dir + "/base";
  for (bool ends_itself : {true, false}) {
    CGameBuilder b;
    b.g.g_helpername = u"d3dx8.dll";
    b.g.g_helper = CStream(std::vector<uint8_t>{'M', 'Z'});
    int o = b.Object(u"obj");
    b.Code(o, 0, 0,
           u"show_debug_message(temp_directory); show_debug_message(string(file_exists(temp_directory + "
           u"\"/d3dx8.dll\")))");
    if (ends_itself) b.Code(o, 3, 0, u"game_end()");
    b.Room(u"rm", 30);
    b.Place(0, o, 0, 0);
    std::vector<uint8_t> bytes = WriteGame(b.g);
    std::ofstream(dir + "/game.qlg", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The last run's out.txt goes first: the wait below could read it before the
    // runner started and truncated it.
    std::string run = "cd '" + dir + "' && rm -f out.txt && (QUILLON_TEST=1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ./quillon "
                      "game.qlg > out.txt 2> err.txt & pid=$!; "
                      // Until the game has printed both lines (starting the window can take a
                      // while under sanitizers), or has ended.
                      "for i in $(seq 300); do [ $(cat out.txt 2>/dev/null | wc -l) -ge 2 ] && break; kill -0 $pid 2>/dev/null || "
                      "break; sleep 0.1; done; ls base > during.txt; kill -TERM $pid 2>/dev/null; "
                      "wait $pid; ls base > after.txt)";
    std::system(run.c_str());
    std::string out = PlayReadText(dir + "/out.txt");
    EXPECT_EQ(out.rfind(base + "/ql_ttt_", 0), 0u) << out;
    EXPECT_NE(out.find("\n1\n"), std::string::npos) << out;
    if (!ends_itself) {
      EXPECT_EQ(PlayReadText(dir + "/during.txt").rfind("ql_ttt_", 0), 0u);
    }
    EXPECT_EQ(PlayReadText(dir + "/after.txt"), "") << ends_itself;
  }
}

}  // namespace
