/*
 * Asks GLX once whether the current context offers the Mesa sub-buffer copy and caches the answer;
 * the copy starts at the drawable's origin, its bottom-left corner.
 */
#include "platform/Platform_Glx.h"

#include <epoxy/glx.h>

bool GlxCanCopySubBuffer() {
  static int known = -1;
  if (known < 0) {
    Display* display = glXGetCurrentDisplay();
    GLXContext context = glXGetCurrentContext();
    int screen = 0;
    known = display && context && glXQueryContext(display, context, GLX_SCREEN, &screen) == Success &&
            epoxy_has_glx_extension(display, screen, "GLX_MESA_copy_sub_buffer");
  }
  return known == 1;
}

void GlxCopySubBuffer(int w, int h) {
  glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 0, 0, w, h);
}
