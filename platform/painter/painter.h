// The painter of the windows the layer draws itself: dialogs, their push
// buttons and statics, and message boxes, in the classic dialog look, drawn
// with cairo and Pango. Every back-end draws them through this, so every home
// shows the same pixels.
//
// A back-end keeps one Canvases. Its PaintWindow and FillClient go to Paint
// and Fill; when they return true, the back-end shows the `changed` part of
// Find(root) in the root's client area. Each canvas is an RGB24 cairo image
// surface (CAIRO_FORMAT_RGB24: 32 bits a pixel, 0x00RRGGBB in native byte
// order) of the top-level window's client size.
#pragma once

#include <cairo.h>

#include <map>

#include "platform/win32.h"

namespace painter {

class Canvases {
 public:
  Canvases() = default;
  ~Canvases();
  Canvases(const Canvases&) = delete;
  Canvases& operator=(const Canvases&) = delete;

  // Paints `area` (in `hwnd`'s client coordinates) of a layer-drawn window
  // or control into its top-level window's canvas (made or resized to the
  // root's client size first; a new canvas is painted whole). The whole
  // picture within the area is painted, in a fixed order (background, then
  // every visible control from the bottom of the Z order up), so it never
  // depends on which window's paint came first. Returns false when hwnd's
  // top-level window is not drawn by the layer. On success *root is the
  // top-level window and *changed the repainted rectangle in its client
  // coordinates (empty when nothing of the area lies on the canvas). A
  // canvas that cannot be made (too big, no memory) is said on standard
  // error, once a size, and the answer is false.
  bool Paint(HWND hwnd, const RECT& area, HWND* root, RECT* changed);

  // The background erase of a layer-drawn window (Backend::FillClient): the
  // same contract. The colour becomes the window's background from then on
  // (until then the button face).
  bool Fill(HWND hwnd, const RECT& area, COLORREF colour, HWND* root, RECT* changed);

  cairo_surface_t* Find(HWND root) const;  // null when none
  void Drop(HWND root);                    // the window was destroyed

 private:
  struct Canvas {
    cairo_surface_t* surface = nullptr;  // null while none could be made
    COLORREF background = 0;
    int failedWidth = 0, failedHeight = 0;  // the size no surface could be made at (said once)
  };

  bool Repaint(HWND hwnd, const RECT& area, const COLORREF* background, HWND* root, RECT* changed);

  std::map<HWND, Canvas> canvases_;
};

}  // namespace painter
