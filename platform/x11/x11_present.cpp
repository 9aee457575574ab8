// Pictures onto X windows: the layer-drawn windows' pictures from the
// painter, offscreen GL frames, and background fills, converted to the
// screen's pixels (channel masks on a true-colour screen, colour cells on a
// palette screen).
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/core/window_queries.h"
#include "platform/formats/screen_present.h"
#include "platform/x11/x11_backend.h"

namespace x11 {

namespace {

// An 8-bit channel placed in a visual's channel: narrower channels keep its
// top bits (the picture was given that look already), wider ones scale it,
// so that full intensity is full intensity (255 is 1023 in 10 bits).
inline unsigned long Channel(uint8_t value, const ChannelLayout& c) {
  const unsigned long top = (1ul << c.bits) - 1;
  const unsigned long scaled = c.bits > 8 ? (static_cast<unsigned long>(value) * top + 127) / 255
                                          : static_cast<unsigned long>(value) >> (8 - c.bits);
  return (scaled << c.shift) & c.mask;
}

uint16_t Wide(uint8_t v) { return static_cast<uint16_t>(v * 257); }

uint32_t KeyOf(uint8_t r, uint8_t g, uint8_t b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

}  // namespace

unsigned long X11Backend::PixelFor(uint8_t r, uint8_t g, uint8_t b) {
  if (!colours_.palette) {
    return Channel(r, colours_.red) | Channel(g, colours_.green) | Channel(b, colours_.blue);
  }
  const uint32_t key = KeyOf(r, g, b);
  auto it = colours_.cells.find(key);
  if (it != colours_.cells.end()) return it->second;
  AllocateCells({key});
  return colours_.cells[key];
}

void X11Backend::AllocateCells(const std::vector<uint32_t>& keys) {
  // Shared read-only cells of the default colormap, asked for all at once
  // and the answers read after (one round trip); where the colormap is full,
  // the nearest colour it has.
  const Colormap colormap = DefaultColormap(display_, screen_);
  xcb_connection_t* connection = XGetXCBConnection(display_);
  std::vector<xcb_alloc_color_cookie_t> cookies;
  cookies.reserve(keys.size());
  for (uint32_t key : keys) {
    cookies.push_back(xcb_alloc_color(connection, static_cast<xcb_colormap_t>(colormap), Wide(key >> 16 & 0xFF),
                                      Wide(key >> 8 & 0xFF), Wide(key & 0xFF)));
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    xcb_alloc_color_reply_t* reply = xcb_alloc_color_reply(connection, cookies[i], &error);
    std::free(error);
    if (reply != nullptr) {
      colours_.cells[keys[i]] = reply->pixel;
      colours_.allocated.push_back(reply->pixel);
      std::free(reply);
      continue;
    }
    if (colours_.colormap.empty()) {
      const int cells = std::min(visual_->map_entries, 4096);
      colours_.colormap.resize(static_cast<size_t>(std::max(cells, 1)));
      for (size_t c = 0; c < colours_.colormap.size(); ++c) colours_.colormap[c].pixel = c;
      XQueryColors(display_, colormap, colours_.colormap.data(), static_cast<int>(colours_.colormap.size()));
    }
    const long r = keys[i] >> 16 & 0xFF, g = keys[i] >> 8 & 0xFF, b = keys[i] & 0xFF;
    long best = LONG_MAX;
    unsigned long pixel = 0;
    for (const XColor& c : colours_.colormap) {
      const long dr = (c.red >> 8) - r, dg = (c.green >> 8) - g, db = (c.blue >> 8) - b;
      const long distance = dr * dr + dg * dg + db * db;
      if (distance < best) {
        best = distance;
        pixel = c.pixel;
      }
    }
    colours_.cells[keys[i]] = pixel;
  }
}

void X11Backend::FreeCells() {
  if (!colours_.allocated.empty()) {
    // Checked: the answer (an error or none) comes to us, not to the
    // error handler.
    std::vector<uint32_t> pixels(colours_.allocated.begin(), colours_.allocated.end());
    xcb_connection_t* connection = XGetXCBConnection(display_);
    std::free(xcb_request_check(
        connection, xcb_free_colors_checked(connection, static_cast<xcb_colormap_t>(DefaultColormap(display_, screen_)),
                                            0, static_cast<uint32_t>(pixels.size()), pixels.data())));
  }
  colours_.allocated.clear();
  colours_.cells.clear();
}

void X11Backend::PutRgb(::Window target, int x, int y, int width, int height, const uint8_t* rgb, size_t stride) {
  if (width <= 0 || height <= 0) return;
  bool shared = false;
  XImage* image = ImageFor(width, height, &shared);
  if (image == nullptr) return;
  // The common case written directly: 32-bit pixels in this machine's byte order.
  const uint32_t probe = 1;
  const bool hostLsbFirst = *reinterpret_cast<const uint8_t*>(&probe) == 1;
  const bool direct32 = image->bits_per_pixel == 32 && !colours_.palette &&
                        (image->byte_order == LSBFirst) == hostLsbFirst;
  // Pictures are mostly runs of one colour: the last pixel found is kept.
  // On a palette screen, colours with no cell yet are gathered and asked
  // for together after the pass, and then the picture is filled again.
  std::vector<uint32_t> missing;
  auto fill = [&] {
    uint32_t lastKey = 0xFFFFFFFFu;
    unsigned long lastPixel = 0;
    auto pixelOf = [&](const uint8_t* p) {
      const uint32_t key = KeyOf(p[0], p[1], p[2]);
      if (key == lastKey) return lastPixel;
      lastKey = key;
      if (!colours_.palette) {
        lastPixel = PixelFor(p[0], p[1], p[2]);
      } else {
        auto it = colours_.cells.find(key);
        if (it != colours_.cells.end()) {
          lastPixel = it->second;
        } else {
          if (std::find(missing.begin(), missing.end(), key) == missing.end()) missing.push_back(key);
          lastPixel = 0;
        }
      }
      return lastPixel;
    };
    for (int row = 0; row < height; ++row) {
      const uint8_t* src = rgb + static_cast<size_t>(row) * stride;
      char* line = image->data + static_cast<size_t>(row) * static_cast<size_t>(image->bytes_per_line);
      if (direct32) {
        uint32_t* out = reinterpret_cast<uint32_t*>(line);
        for (int col = 0; col < width; ++col, src += 3) out[col] = static_cast<uint32_t>(pixelOf(src));
      } else if (image->bits_per_pixel == 8) {
        for (int col = 0; col < width; ++col, src += 3) line[col] = static_cast<char>(pixelOf(src));
      } else {
        for (int col = 0; col < width; ++col, src += 3) XPutPixel(image, col, row, pixelOf(src));
      }
    }
  };
  fill();
  if (!missing.empty()) {
    AllocateCells(missing);
    missing.clear();
    fill();
  }
  if (gc_ == nullptr) gc_ = XCreateGC(display_, root_, 0, nullptr);
  if (shared) {
    XShmPutImage(display_, target, gc_, image, 0, 0, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), False);
    shared_.inUse = true;
  } else {
    XPutImage(display_, target, gc_, image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XDestroyImage(image);  // frees the data too
  }
  XFlush(display_);
}

void X11Backend::PresentCanvas(HWND root, const RECT& area) {
  NativeWindow* w = Native(root);
  int canvasWidth = 0, canvasHeight = 0;
  if (w == nullptr || w->lost || !canvases_.CanvasSize(root, &canvasWidth, &canvasHeight)) return;
  const int left = std::max<int>(0, area.left), top = std::max<int>(0, area.top);
  const int right = std::min<int>(canvasWidth, area.right), bottom = std::min<int>(canvasHeight, area.bottom);
  if (right <= left || bottom <= top) return;
  const int width = right - left, height = bottom - top;
  // The layer's own windows look on this screen as they do on the headless
  // one of the same depth (on a palette screen: through the default palette).
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * 4);
  std::vector<uint8_t>& rgb = presented_;
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    canvases_.ReadRow(root, left, top + y, width, rgba.data());
    layer::PresentRow(rgba.data(), static_cast<size_t>(width), ShownDepth(), nullptr, 0,
                      &rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3]);
  }
  PutRgb(w->clientWindow, left, top, width, height, rgb.data(), static_cast<size_t>(width) * 3);
}

void X11Backend::PaintWindow(HWND hwnd, const RECT& clientArea) {
  HWND root = nullptr;
  RECT changed = {};
  if (canvases_.Paint(hwnd, clientArea, &root, &changed)) PresentCanvas(root, changed);
}

void X11Backend::FillClient(HWND hwnd, const RECT& clientArea, COLORREF colour) {
  HWND root = nullptr;
  RECT changed = {};
  if (canvases_.Fill(hwnd, clientArea, colour, &root, &changed)) {
    PresentCanvas(root, changed);
    return;
  }
  // A program window with a class brush: the plain colour.
  NativeWindow* w = Native(hwnd);
  if (w == nullptr || w->lost || w->glChild != 0) return;
  if (gc_ == nullptr) gc_ = XCreateGC(display_, root_, 0, nullptr);
  XSetForeground(display_, gc_, PixelFor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  XFillRectangle(display_, w->clientWindow, gc_, clientArea.left, clientArea.top,
                 static_cast<unsigned>(std::max<LONG>(0, clientArea.right - clientArea.left)),
                 static_cast<unsigned>(std::max<LONG>(0, clientArea.bottom - clientArea.top)));
}

}  // namespace x11
