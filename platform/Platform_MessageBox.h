#pragma once
// A plain message box for failures of the runner itself.
#include <string_view>

// Writes the text to stderr, then shows it in a box when a person can see one: never
// under tests (QUILLON_TEST set), without a display, or with the offscreen or dummy
// video driver. Returns once the box is closed.
void PlatformMessageBox(std::string_view title, std::string_view text);

// A question with Yes and No buttons, written to stderr like a message; true
// for Yes. Where no box can be shown nobody can answer, and the answer is Yes.
bool PlatformQuestionBox(std::string_view title, std::string_view text);
