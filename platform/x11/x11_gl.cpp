// OpenGL on X: the pixel formats the screen's GLX visuals offer, a child
// window with the chosen visual for the client area, GLX contexts and buffer
// swaps; and where there is no usable GLX or the screen is an 8-bit palette
// screen, offscreen GL at the client size, put on the window as an image
// (PutRgb).
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/window_queries.h"
#include "platform/formats/pixel_formats.h"
#include "platform/formats/screen_present.h"
#include "platform/x11/x11_backend.h"

namespace x11 {

namespace {

constexpr int kGlxSamples = 100001;  // GLX_SAMPLES (GLX 1.4)

int Config(Display* display, XVisualInfo* visual, int attribute) {
  int value = 0;
  return glXGetConfig(display, visual, attribute, &value) == 0 ? value : 0;
}

BYTE ShiftOf(unsigned long mask) {
  BYTE shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

BYTE Bits(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

// The format a GLX visual stands for, as DescribePixelFormat reports it.
PIXELFORMATDESCRIPTOR DescribeVisual(Display* display, XVisualInfo* visual) {
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if (Config(display, visual, GLX_DOUBLEBUFFER)) pfd.dwFlags |= PFD_DOUBLEBUFFER;
  if (Config(display, visual, GLX_STEREO)) pfd.dwFlags |= PFD_STEREO;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cRedBits = Bits(Config(display, visual, GLX_RED_SIZE));
  pfd.cGreenBits = Bits(Config(display, visual, GLX_GREEN_SIZE));
  pfd.cBlueBits = Bits(Config(display, visual, GLX_BLUE_SIZE));
  pfd.cAlphaBits = Bits(Config(display, visual, GLX_ALPHA_SIZE));
  pfd.cColorBits = Bits(pfd.cRedBits + pfd.cGreenBits + pfd.cBlueBits);
  pfd.cRedShift = ShiftOf(visual->red_mask);
  pfd.cGreenShift = ShiftOf(visual->green_mask);
  pfd.cBlueShift = ShiftOf(visual->blue_mask);
  pfd.cAccumRedBits = Bits(Config(display, visual, GLX_ACCUM_RED_SIZE));
  pfd.cAccumGreenBits = Bits(Config(display, visual, GLX_ACCUM_GREEN_SIZE));
  pfd.cAccumBlueBits = Bits(Config(display, visual, GLX_ACCUM_BLUE_SIZE));
  pfd.cAccumAlphaBits = Bits(Config(display, visual, GLX_ACCUM_ALPHA_SIZE));
  pfd.cAccumBits = Bits(pfd.cAccumRedBits + pfd.cAccumGreenBits + pfd.cAccumBlueBits + pfd.cAccumAlphaBits);
  pfd.cDepthBits = Bits(Config(display, visual, GLX_DEPTH_SIZE));
  pfd.cStencilBits = Bits(Config(display, visual, GLX_STENCIL_SIZE));
  pfd.cAuxBuffers = Bits(Config(display, visual, GLX_AUX_BUFFERS));
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// A side of an offscreen buffer: what the software renderer can draw at most.
constexpr LONG kMaxOffscreenSide = 16384;

int ClientSide(LONG a, LONG b) { return static_cast<int>(std::clamp<LONG>(b - a, 1, kMaxOffscreenSide)); }

}  // namespace

GlxContext::~GlxContext() {
  if (context != nullptr) glXDestroyContext(display, context);
}

bool GlxContext::MakeCurrent(NativeWindow& w) {
  return w.glChild != 0 && glXMakeCurrent(display, w.glChild, context);
}

void GlxContext::Release() { glXMakeCurrent(display, None, nullptr); }

bool EglContext::MakeCurrent(NativeWindow& w) {
  if (w.offscreen == nullptr) return false;
  if (!gl->MakeCurrent(w.offscreen->width, w.offscreen->height)) {
    // The window could show nothing from here on.
    std::fprintf(stderr, "kelvane: %s\n", gl->Problem().c_str());
    std::exit(1);
  }
  bound = w.offscreen;
  return true;
}

void EglContext::Release() {
  layer::OffscreenGL::ReleaseCurrent();
  bound.reset();
}

void EglContext::ReadTarget() { gl->ReadPixels(bound->rgba.data()); }

std::string X11Backend::GlProblem() {
  if (!formatsRead_) ReadFormats();
  // Formats drawn offscreen are offered only when no GLX visual can be used.
  if (formats_.empty() || formats_.front().visual != 0) return "";
  return layer::OffscreenGL::Unavailable();
}

void X11Backend::ReadFormats() {
  formatsRead_ = true;
  if (hasGlx_) {
    XVisualInfo wanted{};
    wanted.screen = screen_;
    wanted.depth = depth_;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* visuals =
        XGetVisualInfo(display_, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
    for (int i = 0; i < count; ++i) {
      XVisualInfo* v = &visuals[i];
      // Only what a pixel format can describe: RGBA, the main plane, no multisampling.
      if (!Config(display_, v, GLX_USE_GL) || !Config(display_, v, GLX_RGBA) || Config(display_, v, GLX_LEVEL) != 0 ||
          Config(display_, v, kGlxSamples) > 0)
        continue;
      formats_.push_back(OfferedFormat{DescribeVisual(display_, v), v->visualid});
    }
    if (visuals != nullptr) XFree(visuals);
  }
  if (formats_.empty()) {
    // No GLX (or a palette screen): the formats of a software screen of this
    // depth, drawn offscreen.
    for (const PIXELFORMATDESCRIPTOR& pfd : layer::PixelFormatsForScreen(depth_)) formats_.push_back(OfferedFormat{pfd, 0});
  }
}

std::vector<PIXELFORMATDESCRIPTOR> X11Backend::PixelFormats() {
  if (!formatsRead_) ReadFormats();
  std::vector<PIXELFORMATDESCRIPTOR> out;
  out.reserve(formats_.size());
  for (const OfferedFormat& f : formats_) out.push_back(f.pfd);
  return out;
}

bool X11Backend::SetPixelFormat(HWND hwnd, int index, const PIXELFORMATDESCRIPTOR& /*format*/) {
  if (!formatsRead_) ReadFormats();
  NativeWindow* w = Native(hwnd);
  if (w == nullptr || index < 1 || index > static_cast<int>(formats_.size())) return false;
  if (w->glChild != 0 || w->offscreen != nullptr) return false;  // a window's format is set once
  const OfferedFormat& offered = formats_[static_cast<size_t>(index - 1)];
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(hwnd, &info)) return false;
  const int width = ClientSide(info.clientRect.left, info.clientRect.right);
  const int height = ClientSide(info.clientRect.top, info.clientRect.bottom);
  if (offered.visual == 0) {
    w->offscreen = std::make_shared<OffscreenBuffer>();
    w->offscreen->width = width;
    w->offscreen->height = height;
    w->offscreen->rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    return true;
  }
  XVisualInfo wanted{};
  wanted.visualid = offered.visual;
  int count = 0;
  XVisualInfo* visual = XGetVisualInfo(display_, VisualIDMask, &wanted, &count);
  if (visual == nullptr) return false;
  // The X window of the client area gets its visual now, as a child that
  // fills the program's window: the program sets the format after creating it.
  w->glColormap = XCreateColormap(display_, w->clientWindow, visual->visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = w->glColormap;
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  // Keys and buttons go on to the client window; its own geometry is
  // watched, as other clients can move or resize it.
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  w->glChild = XCreateWindow(display_, w->clientWindow, 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, visual->depth, InputOutput, visual->visual,
                             CWColormap | CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
  w->glVisual = offered.visual;
  XFree(visual);
  byXWindow_[w->glChild] = hwnd;
  XMapWindow(display_, w->glChild);
  return true;
}

std::unique_ptr<layer::BackendContext> X11Backend::CreateContext(HWND hwnd, const PIXELFORMATDESCRIPTOR& format) {
  NativeWindow* w = Native(hwnd);
  if (w == nullptr) return nullptr;
  if (w->glChild != 0) {
    XVisualInfo wanted{};
    wanted.visualid = w->glVisual;
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(display_, VisualIDMask, &wanted, &count);
    if (visual == nullptr) return nullptr;
    auto context = std::make_unique<GlxContext>();
    context->display = display_;
    context->context = glXCreateContext(display_, visual, nullptr, True);
    XFree(visual);
    if (context->context == nullptr) return nullptr;
    return context;
  }
  if (w->offscreen == nullptr || format.iPixelType != PFD_TYPE_RGBA) return nullptr;  // no colour-index rendering offscreen
  auto context = std::make_unique<EglContext>();
  context->gl = layer::OffscreenGL::Create(format);
  if (context->gl == nullptr) return nullptr;
  return context;
}

bool X11Backend::MakeCurrent(HWND hwnd, layer::BackendContext* context) {
  // Release what is current first: GLX and EGL contexts share the one GL
  // dispatch of the process.
  if (current_ != nullptr) {
    current_->Release();
    current_ = nullptr;
    currentWindow_ = nullptr;
  }
  if (context == nullptr) return true;
  NativeWindow* w = Native(hwnd);
  // Every context the core holds came from CreateContext above.
  auto* ours = static_cast<X11Context*>(context);
  if (w == nullptr || !ours->MakeCurrent(*w)) return false;
  current_ = ours;
  currentWindow_ = hwnd;
  return true;
}

void X11Backend::FitOffscreenBuffers() {
  for (auto& entry : windows_) {
    NativeWindow& w = entry.second;
    if (w.offscreen == nullptr || !w.offscreen->stale) continue;
    layer::WindowInfo info;
    if (!layer::GetWindowInfo(w.hwnd, &info) || info.minimized) continue;
    OffscreenBuffer& b = *w.offscreen;
    b.stale = false;
    const int width = ClientSide(info.clientRect.left, info.clientRect.right);
    const int height = ClientSide(info.clientRect.top, info.clientRect.bottom);
    if (b.width == width && b.height == height) continue;
    b.width = width;
    b.height = height;
    b.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (current_ != nullptr && current_->Target() == &b) MakeCurrent(w.hwnd, current_);
  }
}

void X11Backend::ContextDeleted(layer::BackendContext* context) {
  if (context != nullptr && context == current_) MakeCurrent(nullptr, nullptr);
}

bool X11Backend::SwapBuffers(HWND hwnd, const PALETTEENTRY* palette, int paletteSize) {
  NativeWindow* w = Native(hwnd);
  if (w == nullptr) return false;
  if (w->lost) return true;  // destroyed by another client: nowhere to show it
  // Exposures the server reported before this request are mended by the
  // picture that follows it.
  XNoOp(display_);
  w->presentSerial = LastRequest(display_);
  if (w->glChild != 0) {
    glXSwapBuffers(display_, w->glChild);
    return true;
  }
  if (w->offscreen == nullptr) return false;
  PresentOffscreen(*w, palette, paletteSize);
  return true;
}

void X11Backend::PresentOffscreen(NativeWindow& w, const PALETTEENTRY* palette, int paletteSize) {
  const OffscreenBuffer& b = *w.offscreen;
  if (current_ != nullptr && current_->Target() == &b) current_->ReadTarget();
  const size_t width = static_cast<size_t>(b.width);
  std::vector<uint8_t>& rgb = presented_;  // kept from frame to frame: no allocation per frame
  rgb.resize(width * static_cast<size_t>(b.height) * 3);
  for (int y = 0; y < b.height; ++y) {
    const uint8_t* src = &b.rgba[static_cast<size_t>(b.height - 1 - y) * width * 4];
    uint8_t* dst = &rgb[static_cast<size_t>(y) * width * 3];
    // What the screen shows: on a palette screen each pixel's 3-3-2 code
    // through the palette realised in the window's device context.
    layer::PresentRow(src, width, ShownDepth(), palette, paletteSize, dst);
  }
  PutRgb(w.clientWindow, 0, 0, b.width, b.height, rgb.data(), width * 3);
}

}  // namespace x11
