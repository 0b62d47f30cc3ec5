// The error channel: settings, log file, place of the running code, fatal errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Platform_Signal.h"

#include "tests/script/ScriptFixture.h"

namespace {

// Each test runs in a fresh directory under the system temp path, so the log the channel writes by
// relative name lands there and is deleted afterwards.
class ErrorChannel : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    dir = std::filesystem::temp_directory_path() / ("quillon-errors-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    old = std::filesystem::current_path();
    // The old directory is saved before changing, because TearDown must step back into it before
    // deleting this one.
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    ScriptTest::TearDown();
  }
  // Binary mode keeps line ends exactly as written; a missing log reads as an empty string.
  std::string Log() {
    std::ifstream in("game_errors.log", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir, old;
};

TEST_F(ErrorChannel, LogOnlyWhenNotDisplayed) {
  // A stale log is planted first; the expected text below starts with the first message, so
  // writing errors replaces an earlier file instead of appending to it.
  std::ofstream("game_errors.log") << "from an earlier run";
  CodeSettings().DisplayErrors = false;
  CodeSettings().WriteErrors = true;
  ErrorShow(u"first\rline", false);
  ErrorShow(u"second", false);
  EXPECT_TRUE(Shown().empty());
  // The log has the platform's line ends, also inside a message.
  EXPECT_EQ(Log(), "first\nline\n\n\nsecond\n\n\n");
  // Nothing was displayed, yet the last message and the occurred flag are still set and the game
  // is not aborting.
  EXPECT_FALSE(ErrorAborting());
  EXPECT_EQ(ErrorLast(), u"second");
  EXPECT_TRUE(ErrorOccurred());
}

TEST_F(ErrorChannel, AbortOnErrorMakesEveryErrorFatal) {
  int ended = 0;
  // A captureless lambda cannot reach a local, so the hook counts through this static pointer, set
  // just before.
  static int* counter;
  counter = &ended;
  ErrorHooks().h_end_game = [] { ++*counter; };
  CodeSettings().AbortOnError = true;
  ErrorShow(u"one", false);
  ErrorShow(u"two", false);  // nothing is shown after the game aborts
  // Two errors end the game only once: after the first abort, the second is neither shown nor ends
  // the game again.
  EXPECT_EQ(ended, 1);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_TRUE(ErrorAborting());
}

TEST_F(ErrorChannel, ThePlayerAbortingMakesAnErrorFatal) {
  // The fixture's collector returns false; this dialog returns the flag it is handed, and for this
  // error that answer makes it fatal.
  ErrorHooks().h_dialog = [](const std::u16string&, bool allowignore) { return allowignore; };
  ErrorShow(u"x", false);
  EXPECT_TRUE(ErrorAborting());
}

TEST_F(ErrorChannel, WithoutADisplayAnErrorIsIgnored) {
  // With the test variable set and no dialog hook, the message goes to standard error with a
  // newline, still counts as shown, and does not abort.
  setenv("QUILLON_TEST", "1", 1);
  ErrorHooks().h_dialog = nullptr;
  testing::internal::CaptureStderr();
  ErrorShow(u"headless", false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "headless\n");
  EXPECT_FALSE(ErrorAborting());
  EXPECT_EQ(ErrorShownCount(), 1);
}

TEST_F(ErrorChannel, ReportNamesThePlace) {
  ErrorHooks().h_event_name = [](int32_t type, int32_t number) { return u"Step Event" + U16(std::to_string(type)); };
  ErrorHooks().h_object_name = [](int32_t) { return std::u16string(u"obj_ball"); };
  ErrorHooks().h_timeline_name = [](int32_t) { return std::u16string(u"tl_intro"); };
  // The last field is a zero-based action, printed one higher: 1 gives "action number 2", and 0
  // below gives "action number 1".
  ErrorPlace() = {true, 3, 0, 4, 1};
  ErrorReport(u"msg", false);
  // With 100000 in the second field, the place reads as a time line, and 25 is printed as its time
  // step.
  ErrorPlace() = {true, 100000, 25, 0, 0};
  ErrorReport(u"late", true);
  ASSERT_EQ(Shown().size(), 2u);
  // Lines are joined with "\r\n", and a blank line separates the place from the message.
  EXPECT_EQ(Narrow(Shown()[0]), "ERROR in\r\naction number 2\r\nof Step Event3\r\nfor object obj_ball:\r\n\r\nmsg");
  EXPECT_EQ(Narrow(Shown()[1]),
            "FATAL ERROR in\r\naction number 1\r\nat time step 25\r\nof time line tl_intro:\r\n\r\nlate");
}

TEST_F(ErrorChannel, ShowErrorAndTheErrorVariables) {
  EXPECT_EQ(Run(u"show_error(\"x\", false); v = error_occurred; w = error_last"), u"x");
  EXPECT_EQ(Var(u"v"), 1);
  // Shown() was not cleared, so Run still returns the earlier "x"; 0.4 stored into error_occurred
  // reads back as 0.
  EXPECT_EQ(Run(u"error_occurred = 0.4; v = error_occurred"), u"x");
  EXPECT_EQ(Var(u"v"), 0);
  Shown().clear();
  EXPECT_EQ(Run(u"show_error(\"y\", true)"), u"FATAL y");
  EXPECT_TRUE(ErrorAborting());
}

TEST_F(ErrorChannel, OnlyTheFirstRecordCounts) {
  CCode code;
  code.Create(u"a = 1", false);
  // Only the first record counts until ErrorClearFlag; the second call leaves the message as it
  // was.
  ErrorRecord(&code, 1, u"first");
  ErrorRecord(&code, 1, u"second");
  EXPECT_NE(ErrorMessage().find(u"first"), std::u16string::npos);
  ErrorClearFlag();
  code.Create(u"", false);
  ErrorRecord(&code, 5, u"empty");
  // On empty code, the requested position 5 is reported as position 0, and the parts of the
  // message are joined with "\r".
  EXPECT_EQ(Narrow(ErrorMessage()), "Error in code at line 1:\r   \r ^\rat position 0: empty");
}

TEST_F(ErrorChannel, InternalErrorsOfExecution) {
  CCode code;
  code.Create(u"a = 1", false);
  RValue v;
  // Code that was never compiled does not run, and the value is set to the text "ERROR".
  EXPECT_FALSE(ExecuteCodeValue(&s_self, &s_self, &code, v));
  EXPECT_EQ(v.Text(), u"ERROR");
  EXPECT_NE(ErrorMessage().find(u"Internal Error: Executing non-compiled code."), std::u16string::npos);
  ASSERT_TRUE(code.Compile());
  EXPECT_FALSE(ExecuteCode(nullptr, &s_self, &code, v));
  EXPECT_NE(ErrorMessage().find(u"Internal Error: Executing code for nil instance."), std::u16string::npos);
}

TEST_F(ErrorChannel, TooManyBuiltinVariables) {
  CodeSettings().DisplayErrors = false;
  int32_t last = 0;
  // DisplayErrors is off, so the overflow error is not collected; the last registration returns 0
  // and its name cannot be found.
  for (int i = 0; i < 400; ++i) last = BuiltinVarRegister(u"extra" + U16(std::to_string(i)), nullptr, nullptr, false);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(BuiltinVarFind(u"extra399"), -1);
}

// A signal lands while code runs a loop that never ends: the code stops at the
// loop's next turn, and the game ends
// without a message (the process is being ended from outside).
TEST_F(ErrorChannel, ASignalStopsEndlessCodeQuietly) {
  // Handlers go in before the thread sends SIGTERM; otherwise its default action would end the
  // test process.
  SignalsInstall();
  int ended = 0;
  static int* counter;
  counter = &ended;
  ErrorHooks().h_end_game = [] { ++*counter; };
  for (const char16_t* text : {u"var l; l = ds_list_create(); while (true) { ds_list_add(l, string_repeat(\"x\", 9)) }",
                               u"do { x = 1 } until (false)", u"for (i = 0; true; i += 1) {}",
                               u"repeat (1000000000000) { x = 2 }"}) {
    // The channel and the pending signal are reset so that the previous text's abort does not stop
    // the next loop at once.
    ErrorChannelReset();
    SignalClear();
    std::thread later([] {
      // The 30 ms wait lets the loop start before the signal arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      kill(getpid(), SIGTERM);
    });
    auto start = std::chrono::steady_clock::now();
    std::u16string shown = Run(text);
    later.join();
    // Finishing within 2 seconds shows the loop was stopped, not run out; the repeat of 10^12
    // turns would take far longer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << Utf16ToUtf8(text);
    EXPECT_EQ(shown, u"") << Utf16ToUtf8(text);
    EXPECT_TRUE(ErrorAborting()) << Utf16ToUtf8(text);
  }
  // The game ends once for each of the four texts.
  EXPECT_EQ(ended, 4);
  SignalClear();
  // Default handlers come back so that later tests are not affected.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
}

// Under a memory limit a function that cannot get its memory fails as a run-time
// error of the code that called it; the process goes on (a child process here,
// whose address space is limited).
TEST_F(ErrorChannel, AllocationFailureIsARunTimeError) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator reports a failed allocation itself instead of throwing.
  GTEST_SKIP();
#endif
  // The address space limit is set only in the child, so the test process keeps its memory.
  pid_t pid = fork();
  if (pid == 0) {
    long pages = 0;
    // The first field of statm is the process's total size in pages.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    rlimit limit{};
    // The limit is the current size plus 256 MiB (268435456 bytes), while 100000000 copies of "ab"
    // in UTF-16 need 400000000 bytes.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t(256) << 20);
    setrlimit(RLIMIT_AS, &limit);
    std::u16string shown = Run(u"s = string_repeat(\"ab\", 100000000); after = 1");
    bool ok = shown.find(u"Out of memory in string_repeat.") != std::u16string::npos;
    // _exit skips the test framework's teardown in the child; 3 means the expected message was
    // missing.
    _exit(ok ? 0 : 3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
