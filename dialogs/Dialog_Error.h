#pragma once
// The error dialog "Error Messages" (TErrorForm): every message shown in the
// run collects in its text area until the player clears it.
#include <string>

class TErrorForm {
 public:
  // Appends the message (after an empty line and a rule) and shows the
  // dialog; true when the game is to be aborted.
  bool Show(const std::u16string& message, bool allowignore);
  // The text area, lines joined with "\n".
  std::u16string Text() const { return e_text; }
  void ClearText() { e_text.clear(); }

 private:
  std::u16string e_text;
  void Append(const std::u16string& message);
};

TErrorForm& ErrorForm();
// Installs the dialog as the error channel's way of showing an error.
void ErrorDialogInstall();
