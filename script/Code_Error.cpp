/*
 * Keeps the interpreter's error channel in Interpreter().i_error. ErrorRecord stores the first
 * error of a run, with a line and column worked out from the code's text, and ErrorAddCaller
 * collects the scripts the error passes out of. ErrorMessage folds those into the message once.
 * ErrorReport puts the running event and action in front through the optional hooks and hands the
 * text to ErrorShow. ErrorShow counts the message, offers a dialog if the settings ask for one,
 * appends it to a log file and, on a fatal error, ends the game once.
 */
#include "script/Code_Error.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/Data_LineEnds.h"
#include "data/Data_Text.h"
#include "platform/Platform_MessageBox.h"
#include "script/Code_Main.h"
#include "script/Code_Settings.h"

namespace {

RErrorChannel& Channel() { return Interpreter().i_error; }

std::u16string Num(int64_t n) { return U16(std::to_string(n)); }

// Stand-in for the game's error dialog until the dialogs exist: a native box
// with Abort and Ignore, or stderr (answered Ignore) without a display.
bool DefaultDialog(const std::u16string& message, bool allowignore) {
  // A negative answer means no box could be shown: the text goes to stderr and the result is
  // Ignore when Ignore is allowed, Abort otherwise. Button index 1 is "Ignore", so only that
  // answer with ignoring allowed returns false (continue).
  std::string text = TextWithPlatformLineEnds(message);
  int pressed = allowignore ? PlatformErrorBox("Error Messages", text, {"Abort", "Ignore"})
                            : PlatformErrorBox("Error Messages", text, {"Abort"});
  if (pressed < 0) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return !allowignore;
  }
  return !(allowignore && pressed == 1);
}

void WriteLog(const std::u16string& message) {
  RErrorChannel& c = Channel();
  // The first write of a run truncates the log and later ones append; the flag is cleared even
  // when the open fails, so a later successful open appends.
  FILE* f = std::fopen("game_errors.log", c.e_firstLog ? "wb" : "ab");
  c.e_firstLog = false;
  if (!f) return;
  // The log is read in a terminal or an editor: the platform's line ends.
  std::string line = TextWithPlatformLineEnds(message) + "\n\n\n";
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

}  // namespace

void ErrorRecord(const CCode* code, int32_t position, const std::u16string& message) {
  RErrorChannel& c = Channel();
  // Only the first error is kept until the flag is cleared; callers noted for an earlier error are
  // dropped here.
  if (c.e_flag) return;
  c.e_flag = true;
  c.e_callers.clear();
  if (!code) {
    c.e_message = message;
    return;
  }
  const std::u16string& text = code->GetText();
  int32_t len = static_cast<int32_t>(text.size());
  int32_t pos = len == 0 ? 0 : position < 1 ? 1 : position > len ? len : position;
  int32_t line = 1, column = 0;
  for (int32_t i = 1; i <= pos; ++i) {
    char16_t ch = text[i - 1];
    if (ch == u'\r' || (ch == u'\n' && (i == 1 || text[i - 2] != u'\r'))) {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  if (code->i_kind == CODE_PROGRAM) {
    // The line named: between the line breaks around the position, with the
    // breaks counted as above, so code with bare line feeds shows one line too.
    auto lineBreak = [&](int32_t k) {
      return text[k] == u'\r' || (text[k] == u'\n' && (k == 0 || text[k - 1] != u'\r'));
    };
    // The back scan starts before the character at the position, at 0-based index pos-1, and the
    // forward scan starts at that character. So a break at the position itself ends the line
    // shown.
    int32_t from = 0, to = len;
    for (int32_t k = pos - 2; k >= 0; --k)
      if (lineBreak(k)) { from = k + 1; break; }
    for (int32_t k = pos > 0 ? pos - 1 : 0; k < len; ++k)
      if (lineBreak(k)) { to = k; break; }
    if (to < from) to = len;
    std::u16string linetext = text.substr(from, to - from);
    // Lines are separated with bare CR here and converted to the platform's line ends when shown
    // or logged. The caret line holds column+1 spaces, so the caret sits under the character.
    c.e_message = u"Error in code at line " + Num(line) + u":\r   " + linetext + u"\r" +
                std::u16string(column + 1, u' ') + u"^\rat position " + Num(column) + u": " + message;
  } else {
    c.e_message = u"Error in expression:" + text + u"\r position " + Num(column) + u": " + message;
  }
}

void ErrorAddCaller(const std::u16string& script) { Channel().e_callers.push_back(script); }

const std::u16string& ErrorMessage() {
  RErrorChannel& c = Channel();
  // Without callers the recorded message is returned unchanged.
  if (c.e_callers.empty()) return c.e_message;
  // Outermost first; of a long chain the outermost and innermost calls are shown
  // with the number of those between.
  const size_t n = c.e_callers.size(), keep = kErrorCallersShown;
  std::u16string prefix;
  auto line = [&](size_t i) { prefix += u"In script " + c.e_callers[i] + u":\r"; };
  if (n <= 2 * keep) {
    for (size_t i = n; i-- > 0;) line(i);
  } else {
    for (size_t i = n; i-- > n - keep;) line(i);
    prefix += u"... " + Num(static_cast<int64_t>(n - 2 * keep)) + u" more script calls ...\r";
    for (size_t i = keep; i-- > 0;) line(i);
  }
  // The prefix is folded into the message and the callers are cleared, so a second call returns
  // the same text without adding the prefix again.
  c.e_callers.clear();
  c.e_message = prefix + c.e_message;
  return c.e_message;
}

void ErrorSetMessage(std::u16string message) {
  RErrorChannel& c = Channel();
  c.e_callers.clear();
  c.e_message = std::move(message);
}

RErrorHooks& ErrorHooks() {
  static RErrorHooks hooks;
  return hooks;
}

bool ErrorDialog(const std::u16string& message, bool allowignore) {
  // A set dialog hook replaces the native box completely.
  if (ErrorHooks().h_dialog) return ErrorHooks().h_dialog(message, allowignore);
  return DefaultDialog(message, allowignore);
}

void ErrorMessageBox(const std::u16string& message) {
  std::string text = TextWithPlatformLineEnds(message);
  if (PlatformErrorBox("Error", text, {"OK"}) >= 0) return;
  std::fprintf(stderr, "%s\n", text.c_str());
}

void ErrorShow(const std::u16string& message, bool fatal) {
  RErrorChannel& c = Channel();
  // Once the game is aborting, nothing more is counted, shown or logged.
  if (c.e_aborting) return;
  const RCodeSettings& s = CodeSettings();
  // AbortOnError makes every error fatal. A fatal error gets a dialog without Ignore, and choosing
  // Abort on a non-fatal one makes it fatal. With DisplayErrors off, a non-fatal error stays
  // non-fatal.
  if (s.AbortOnError) fatal = true;
  ++c.e_shown;
  if (s.DisplayErrors) {
    bool abort = ErrorDialog(message, !fatal);
    if (!fatal) fatal = abort;
  }
  if (ErrorHooks().h_clear_input) ErrorHooks().h_clear_input();
  if (s.WriteErrors) WriteLog(message);
  c.e_last = message;
  c.e_occurred = true;
  if (fatal) {
    // Set before h_end_game so that messages raised while the game ends are dropped by the check
    // at the top.
    c.e_aborting = true;
    if (ErrorHooks().h_end_game) ErrorHooks().h_end_game();
  }
}

void ErrorReport(const std::u16string& message, bool fatal) {
  std::u16string text = fatal ? u"FATAL " : u"";
  const RErrorPlace& p = ErrorPlace();
  const RErrorHooks& h = ErrorHooks();
  if (p.p_active) {
    // The action number is shown 1-based.
    text += u"ERROR in\r\naction number " + Num(int64_t(p.p_event_action) + 1) + u"\r\n";
    // Event type 100000 takes the time-line wording, with the event number as the step and the
    // event object as the time line's index.
    if (p.p_event_type == 100000) {
      // A missing name hook gives an empty name.
      std::u16string name = h.h_timeline_name ? h.h_timeline_name(p.p_event_object) : u"";
      text += u"at time step " + Num(p.p_event_number) + u"\r\nof time line " + name + u":\r\n\r\n";
    } else {
      std::u16string event = h.h_event_name ? h.h_event_name(p.p_event_type, p.p_event_number) : u"";
      std::u16string object = h.h_object_name ? h.h_object_name(p.p_event_object) : u"";
      text += u"of " + event + u"\r\nfor object " + object + u":\r\n\r\n";
    }
  }
  text += message;
  ErrorShow(text, fatal);
}

std::u16string& ErrorLast() { return Channel().e_last; }
bool& ErrorOccurred() { return Channel().e_occurred; }
bool ErrorAborting() { return Channel().e_aborting; }
void ErrorAbortQuietly() {
  RErrorChannel& c = Channel();
  if (c.e_aborting) return;
  c.e_aborting = true;
  if (ErrorHooks().h_end_game) ErrorHooks().h_end_game();
}
int32_t ErrorShownCount() { return Channel().e_shown; }
void ErrorChannelReset() {
  Channel() = RErrorChannel();
}
