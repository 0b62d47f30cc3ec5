// Code from files, the clipboard and the process functions.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Platform_System.h"
#include "platform/Platform_Window.h"
#include "tests/common/Eval_Run.h"
#include "tests/script_functions/Call.h"

namespace {
REvalResult Eval(const std::string& code) { return EvalRun(code, "game"); }

// The clipboard lives in the video layer: run under a chosen video driver.
REvalResult EvalWithVideo(const char* driver, const std::string& code) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", driver, 1);
  REvalResult r = Eval(code);
  if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
  return r;
}

// Lines of the file reach the compiler with carriage returns between them, so
// a compile error names the line of the file it is on.
TEST(GameFunctions, ExecuteFile) {
  auto r = Eval(
      "f = file_text_open_write(\"code.txt\")\n"
      "file_text_write_string(f, \"x = argument0 * 2\") file_text_writeln(f)\n"
      "file_text_write_string(f, \"return x + argument1\") file_text_close(f)\n"
      "show_debug_message(execute_file(\"CODE.TXT\", 5, 1))\n"
      "f = file_text_open_write(\"bad.txt\")\n"
      "file_text_write_string(f, \"a = 1\") file_text_writeln(f) file_text_write_string(f, \"b = ;\") file_text_close(f)\n"
      "execute_file(\"bad.txt\")\n"
      "execute_file(\"missing.txt\")\n"
      "execute_file(\".\")\n"
      "show_debug_message(execute_file())\n");
  EXPECT_EQ(r.out, "11\n0\n");
  EXPECT_EQ(r.err,
            "COMPILATION ERROR in file to be executed\nError in code at line 2:\n   b = ;\n      ^\n"
            "at position 5: Unexpected symbol in expression.\n"
            "Trying to execute non-existing file.\nTrying to execute non-existing file.\n");
}

TEST(GameFunctions, ClipboardRoundTrip) {
  auto r = EvalWithVideo("offscreen",
      "clipboard_set_text(\"caf\u00e9 \u2603\")\n"
      "show_debug_message(clipboard_has_text())\n"
      "show_debug_message(clipboard_get_text())\n");
  if (r.out == "0\n\n") GTEST_SKIP() << "no video driver for the clipboard";
  EXPECT_EQ(r.out, "1\ncaf\u00e9 \u2603\n");
  EXPECT_EQ(r.err, "");
}

TEST(GameFunctions, ClipboardWithoutVideoIsEmpty) {
  auto r = EvalWithVideo("none", "clipboard_set_text(\"x\") show_debug_message(clipboard_has_text()) "
                                 "show_debug_message(clipboard_get_text() + \"|\")");
  EXPECT_EQ(r.out, "0\n|\n");
  EXPECT_EQ(r.err, "");
}

TEST(GameFunctions, WindowHandleAndTitle) {
  EXPECT_EQ(Call("window_handle", {}).val, 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The window stays until the process ends: closing video here unloads
  // system libraries whose allocations the leak checker cannot place.
  if (PlatformWindow().Create(u"game", 0, 0, 64, 48)) {
    EXPECT_GT(Call("window_handle", {}).val, 0);
  }
  Call("set_application_title", {S("My game")});
  Call("set_application_title", {RValue(3.0)});
  EXPECT_EQ(ApplicationTitle(), u"My game");
}

TEST(GameFunctions, ProgramPriority) {
  auto nice = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
  Call("set_program_priority", {RValue(-1.0)});
  EXPECT_EQ(nice(), 5);
  Call("set_program_priority", {RValue(1.6)});  // rounds to 2
  bool privileged = nice() == -10;
  Call("set_program_priority", {RValue(5.0)});  // any other level is normal
  if (!privileged) GTEST_SKIP() << "raising priority is not permitted here";
  EXPECT_EQ(nice(), 0);
}
}  // namespace
