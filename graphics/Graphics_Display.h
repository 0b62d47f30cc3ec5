#pragma once
// The desktop display mode and the desktop mouse position.

int DisplayWidth();
int DisplayHeight();
int DisplayColourDepth();
int DisplayFrequency();

// Values of 0 or less leave that part of the mode as it is.
bool SetDisplayMode(int w, int h, int frequency, int depth);
bool TestDisplayMode(int w, int h, int frequency, int depth);
// Back to the desktop's own mode; also run when the program ends.
void RestoreDisplayMode();

int DisplayMouseX();
int DisplayMouseY();
void DisplayMouseSet(int x, int y);
