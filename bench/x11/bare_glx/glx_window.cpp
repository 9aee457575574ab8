#include "bench/x11/bare_glx/glx_window.h"

#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace bare {

namespace {

constexpr int kWantedDepthBits = 16;
constexpr int kGlxSamples = 100001;  // GLX_SAMPLES (GLX 1.4)

int Config(Display* display, XVisualInfo* visual, int attribute) {
  int value = 0;
  return glXGetConfig(display, visual, attribute, &value) == 0 ? value : 0;
}

// Double-buffered RGBA on the main plane, single-sampled, a depth buffer of
// at least 16 bits.
bool Usable(Display* display, XVisualInfo* v) {
  return Config(display, v, GLX_USE_GL) && Config(display, v, GLX_RGBA) && Config(display, v, GLX_DOUBLEBUFFER) &&
         Config(display, v, GLX_LEVEL) == 0 && Config(display, v, kGlxSamples) == 0 &&
         Config(display, v, GLX_DEPTH_SIZE) >= kWantedDepthBits;
}

// Lower is closer: depth bits beyond 16 first, then every buffer the frame
// never uses (stencil, accumulation, alpha, stereo, aux).
long Distance(Display* display, XVisualInfo* v) {
  const long extraDepth = Config(display, v, GLX_DEPTH_SIZE) - kWantedDepthBits;
  const long unused = Config(display, v, GLX_STENCIL_SIZE) + Config(display, v, GLX_ACCUM_RED_SIZE) +
                      Config(display, v, GLX_ACCUM_GREEN_SIZE) + Config(display, v, GLX_ACCUM_BLUE_SIZE) +
                      Config(display, v, GLX_ACCUM_ALPHA_SIZE) + Config(display, v, GLX_ALPHA_SIZE) +
                      Config(display, v, GLX_STEREO) + Config(display, v, GLX_AUX_BUFFERS);
  return extraDepth * 1000 + unused;
}

bool ChooseVisual(Display* display, int screen, XVisualInfo* chosen) {
  XVisualInfo wanted{};
  wanted.screen = screen;
  wanted.depth = DefaultDepth(display, screen);
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
  long best = -1;
  for (int i = 0; i < count; ++i) {
    if (!Usable(display, &visuals[i])) continue;
    const long distance = Distance(display, &visuals[i]);
    if (best < 0 || distance < best) {
      best = distance;
      *chosen = visuals[i];
    }
  }
  if (visuals != nullptr) XFree(visuals);
  return best >= 0;
}

void SetWindowManagerHints(Display* display, const Geometry& where, const char* title, GlxWindow* w) {
  XStoreName(display, w->window, title);
  XSizeHints* size = XAllocSizeHints();
  if (size != nullptr) {
    // The window goes exactly where it is asked, at a fixed size.
    size->flags = USPosition | USSize | PMinSize | PMaxSize | PWinGravity;
    size->x = where.x;
    size->y = where.y;
    size->width = size->min_width = size->max_width = where.width;
    size->height = size->min_height = size->max_height = where.height;
    size->win_gravity = StaticGravity;
    XSetWMNormalHints(display, w->window, size);
    XFree(size);
  }
  w->wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, w->window, &w->wmDeleteWindow, 1);
}

}  // namespace

bool ParseGeometry(const char* text, Geometry* out) {
  Geometry g;
  char end = '\0';
  if (std::sscanf(text, "%dx%d+%d+%d%c", &g.width, &g.height, &g.x, &g.y, &end) != 4) return false;
  if (g.width < 1 || g.height < 1 || g.x < 0 || g.y < 0) return false;
  *out = g;
  return true;
}

bool CreateGlxWindow(Display* display, const Geometry& where, const char* title, GlxWindow* out) {
  const int screen = DefaultScreen(display);
  XVisualInfo visual{};
  if (!ChooseVisual(display, screen, &visual)) {
    std::fprintf(stderr, "kelvane-bare-glx: no double-buffered RGBA GLX visual with a depth buffer\n");
    return false;
  }
  GlxWindow w;
  w.display = display;
  w.visual = visual.visualid;
  const ::Window root = RootWindow(display, screen);
  w.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = w.colormap;
  attributes.background_pixmap = None;  // every picture is the frame's own
  attributes.border_pixel = 0;
  attributes.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
  w.window = XCreateWindow(display, root, where.x, where.y, static_cast<unsigned>(where.width),
                           static_cast<unsigned>(where.height), 0, visual.depth, InputOutput, visual.visual,
                           CWColormap | CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
  SetWindowManagerHints(display, where, title, &w);
  w.context = glXCreateContext(display, &visual, nullptr, True);
  if (w.context == nullptr) {
    std::fprintf(stderr, "kelvane-bare-glx: glXCreateContext failed\n");
    DestroyGlxWindow(&w);
    return false;
  }
  *out = w;
  return true;
}

void DestroyGlxWindow(GlxWindow* w) {
  if (w->display == nullptr) return;
  if (w->context != nullptr) {
    glXMakeCurrent(w->display, None, nullptr);
    glXDestroyContext(w->display, w->context);
  }
  if (w->window != 0) XDestroyWindow(w->display, w->window);
  if (w->colormap != 0) XFreeColormap(w->display, w->colormap);
  *w = GlxWindow{};
}

}  // namespace bare
