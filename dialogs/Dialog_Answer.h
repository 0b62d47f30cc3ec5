#pragma once
// How a dialog gets its answer when nobody can be asked.
//
// Tests answer dialogs through one hook: the environment variable
// QUILLON_DIALOG_ANSWERS names a UTF-8 text file with one answer per line,
// taken in order by the dialogs as they open (tests may also queue answers
// with DialogAnswersPush). What a line means depends on the dialog:
//   message box        the button number 1, 2 or 3; "0" or "esc" for Escape;
//                      "enter" for the Enter key; "key X" types the character X
//   input box          the text typed into the field (the whole line)
//   error dialog       "abort" or "ignore" (also "clear" and "copy", which act
//                      and leave the dialog waiting for the next line)
//   menu               the number of the chosen item; "-1" or "esc" dismisses
//   colour dialog      the colour as a number; "cancel" cancels
//   file and folders   the chosen path; an empty line cancels
//   highscore dialog   the name typed for the new place
//   text query         the text typed (the whole line); "<cancel>" cancels
//   debug window       "debug ACTION [ARGUMENT]" lines, taken by the window
//                      itself between steps (see debug/Debug_Window.h)
// Splash screens and the game information take no answer: they close at once.
//
// Without a scripted answer, when no person can be asked (QUILLON_TEST set,
// no display, or the offscreen or dummy video driver) a dialog takes its
// default answer. Every dialog answered either way writes what it showed and
// the answer to stderr (the error dialog writes just the message, as the
// runner always has).
#include <optional>
#include <string>
#include <string_view>

// The next scripted answer, if any.
std::optional<std::u16string> DialogScriptedAnswer();
// The next scripted answer without taking it (a window that is driven by
// lines of its own looks whether the next line is one of them).
std::optional<std::u16string> DialogScriptedPeek();
// Adds an answer at the end of the queue; Reset empties it and forgets the file.
void DialogAnswersPush(std::u16string answer);
void DialogAnswersReset();

// True when no person can be asked: scripted or default answers only.
bool DialogHeadless();

// One line on stderr: "dialog <kind>: <shown> -> <answer>".
void DialogLog(std::string_view kind, const std::u16string& shown, const std::u16string& answer);
