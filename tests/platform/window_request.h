// The pixel-format request of a double-buffered RGBA window with 8 colour bits
// and a 16-bit depth buffer: the request the program makes, shared by the
// layer's tests of format choice and of GL windows.
#pragma once

#include "platform/win32.h"

inline PIXELFORMATDESCRIPTOR WindowRequest() {
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 8;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}
