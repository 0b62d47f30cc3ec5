// quillon-eval's command line: usage errors, -e code and scripts from files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

struct RRun {
  int status;
  std::string out;
};

// Standard error is dropped, or joins the output when `with_errors` is set.
RRun RunEval(const std::string& args, bool with_errors = false) {
  std::string command = std::string(QUILLON_BINARY_DIR) + "/quillon-eval " + args + (with_errors ? " 2>&1" : " 2>/dev/null");
  RRun r{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(EvalTool, UsageErrorsExitWithTwo) {
  EXPECT_EQ(RunEval("").status, 2);
  EXPECT_EQ(RunEval("--bogus -e 'x = 1'").status, 2);
  EXPECT_EQ(RunEval("-s").status, 2);
  EXPECT_EQ(RunEval("-e 'x = 1' other.qls").status, 2);
  // A file that cannot be read is no wrong command line: it fails, naming the file and why.
  RRun missing = RunEval("/nonexistent/main.qls", true);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "quillon-eval: cannot read /nonexistent/main.qls: No such file or directory\n");
  EXPECT_EQ(RunEval("-s /tmp /dev/null", true).out, "quillon-eval: cannot read /tmp: Is a directory\n");
}

TEST(EvalTool, CodeFromTheCommandLine) {
  RRun ok = RunEval("-e 'show_debug_message(\"a\" + \"b\")'");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "ab\n");
  EXPECT_EQ(RunEval("-e 'x = 1/0'").status, 1);
  EXPECT_EQ(RunEval("-e 'x = nothing'").status, 1);
  EXPECT_EQ(RunEval("--uninitialized-as-zero -e 'show_debug_message(nothing)'").out, "0\n");
}

// Ended by a signal inside a loop that never ends, the evaluator still hands
// over the lines it printed before (the last clue to a hang), then ends by
// that signal.
TEST(EvalTool, ASignalFlushesTheOutputFirst) {
  // The program leaves a mark once it has printed, so the signal lands in the loop.
  std::string mark = testing::TempDir() + "/eval_signal_mark";
  std::remove(mark.c_str());
  std::string program = "show_debug_message(\"last clue\"); file_text_close(file_text_open_write(\"" + mark +
                        "\")); while (true) { x = 1 }";
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    std::string eval = std::string(QUILLON_BINARY_DIR) + "/quillon-eval";
    execl(eval.c_str(), "quillon-eval", "-e", program.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  close(pipe_fds[1]);
  for (int i = 0; i < 3000 && access(mark.c_str(), F_OK) != 0; ++i) usleep(10000);
  kill(pid, SIGTERM);
  std::string out;
  char buf[256];
  while (ssize_t n = read(pipe_fds[0], buf, sizeof buf)) {
    if (n < 0) break;
    out.append(buf, n);
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(out, "last clue\n");
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
