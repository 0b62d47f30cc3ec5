#pragma once
// GLX's copy of a rectangle from the back to the front buffer, which leaves
// the back buffer alone where a swap may not (Mesa's drivers have it). Kept
// apart because the X headers define names that clash with ours.

// Whether the current GLX context has the copy; false without GLX.
bool GlxCanCopySubBuffer();
// Shows the bottom-left w x h of the current drawable's back buffer.
void GlxCopySubBuffer(int w, int h);
