// quillon-eval's command line: usage errors, -e code and scripts from files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct RRun {
  int status;
  std::string out;
};

RRun RunEval(const std::string& args) {
  std::string command = std::string(QUILLON_BINARY_DIR) + "/quillon-eval " + args + " 2>/dev/null";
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
  EXPECT_EQ(RunEval("/nonexistent/main.qls").status, 2);
  EXPECT_EQ(RunEval("-e 'x = 1' other.qls").status, 2);
}

TEST(EvalTool, CodeFromTheCommandLine) {
  RRun ok = RunEval("-e 'show_debug_message(\"a\" + \"b\")'");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "ab\n");
  EXPECT_EQ(RunEval("-e 'x = 1/0'").status, 1);
  EXPECT_EQ(RunEval("-e 'x = nothing'").status, 1);
  EXPECT_EQ(RunEval("--uninitialized-as-zero -e 'show_debug_message(nothing)'").out, "0\n");
}

}  // namespace
