// RenderFrame presents its picture through the window system's SwapBuffers.
// The bare program has no window system of its own beyond Xlib and GLX: its
// SwapBuffers is GLX's swap of whatever drawable is current.
#include <GL/glx.h>

#include "platform/win32.h"

BOOL WINAPI SwapBuffers(HDC /*hdc*/) {
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (display == nullptr || drawable == 0) return FALSE;
  glXSwapBuffers(display, drawable);
  return TRUE;
}
