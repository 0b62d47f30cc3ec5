#pragma once
// A plain message box for failures of the runner itself.
#include <initializer_list>
#include <string_view>

// Writes the text to stderr, then shows it in a box when a person can see one: never
// under tests (QUILLON_TEST set), without a display, or with the offscreen or dummy
// video driver. Returns once the box is closed.
void PlatformMessageBox(std::string_view title, std::string_view text);

// A question with Yes and No buttons, written to stderr like a message; true
// for Yes. Where no box can be shown nobody can answer, and the answer is Yes.
bool PlatformQuestionBox(std::string_view title, std::string_view text);

// Whether a person can answer a box now (the same rule as above).
bool PlatformCanShowBox();

// An error box with the given buttons, the first answering Return. Shows
// nothing and returns -1 when no box can be shown or showing it failed;
// otherwise the index of the pressed button.
int PlatformErrorBox(std::string_view title, std::string_view text, std::initializer_list<const char*> buttons);
