/*
 * Keeps one process-wide queue of scripted dialog answers, filled on first use from the file named
 * by QUILLON_DIALOG_ANSWERS and then taken from the front by DialogScriptedAnswer or looked at by
 * DialogScriptedPeek. DialogAnswersPush appends to the same queue. DialogAnswersReset only empties
 * it; because the loaded flag stays set, the file is never read a second time. DialogLog writes
 * one flushed stderr line per answered dialog, with its line breaks escaped.
 */
#include "dialogs/Dialog_Answer.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "data/Data_Text.h"
#include "platform/Platform_MessageBox.h"

namespace {

struct RAnswers {
  bool loaded = false;
  std::deque<std::u16string> queue;
};

// The file is read on the first call only; a file that cannot be opened leaves the queue empty
// after one stderr note.
RAnswers& Answers() {
  static RAnswers a;
  if (!a.loaded) {
    a.loaded = true;
    const char* path = std::getenv("QUILLON_DIALOG_ANSWERS");
    if (path && *path) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "dialog answers: cannot read %s\n", path);
      } else {
        std::string line;
        while (std::getline(in, line)) {
          // Drops a trailing CR, so a file with CRLF line ends gives the same answers as one with
          // LF.
          if (!line.empty() && line.back() == '\r') line.pop_back();
          a.queue.push_back(Utf8ToUtf16(line));
        }
      }
    }
  }
  return a;
}

// Newlines inside a logged text stay on one line.
std::string OneLine(const std::u16string& text) {
  std::string s = Utf16ToUtf8(text);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\\n";
      // A CR LF pair becomes a single escaped "\n": "a\r\nb" is logged as a\nb, not a\n\nb.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::u16string> DialogScriptedAnswer() {
  RAnswers& a = Answers();
  // Each call consumes one answer; once the queue is empty, callers fall back to their default
  // answers.
  if (a.queue.empty()) return std::nullopt;
  std::u16string s = std::move(a.queue.front());
  a.queue.pop_front();
  return s;
}

std::optional<std::u16string> DialogScriptedPeek() {
  RAnswers& a = Answers();
  if (a.queue.empty()) return std::nullopt;
  return a.queue.front();
}

void DialogAnswersPush(std::u16string answer) { Answers().queue.push_back(std::move(answer)); }

void DialogAnswersReset() {
  RAnswers& a = Answers();
  a.queue.clear();
}

bool DialogHeadless() { return !PlatformCanShowBox(); }

void DialogLog(std::string_view kind, const std::u16string& shown, const std::u16string& answer) {
  std::fprintf(stderr, "dialog %.*s: %s -> %s\n", static_cast<int>(kind.size()), kind.data(), OneLine(shown).c_str(),
               OneLine(answer).c_str());
  std::fflush(stderr);
}
