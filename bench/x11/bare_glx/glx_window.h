// The bare program's window: one top-level X window with a double-buffered
// RGBA GLX visual that has a 16-bit depth buffer, and a GLX context for it.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace bare {

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct GlxWindow {
  Display* display = nullptr;
  ::Window window = 0;
  Colormap colormap = 0;
  GLXContext context = nullptr;
  VisualID visual = 0;
  Atom wmDeleteWindow = 0;
};

// "WxH+X+Y", all four numbers non-negative, both sides at least 1.
bool ParseGeometry(const char* text, Geometry* out);

// Creates the window (not mapped) at `where` with the closest visual to the
// request, and a direct-rendering context for it where GLX offers one. False
// with one line on stderr when the display has no such visual or context.
bool CreateGlxWindow(Display* display, const Geometry& where, const char* title, GlxWindow* out);

void DestroyGlxWindow(GlxWindow* w);

}  // namespace bare
