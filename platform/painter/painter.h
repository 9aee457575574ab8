// The painter of the windows the layer draws itself: dialogs, their push
// buttons and statics, and message boxes, in the classic dialog look, drawn
// with cairo and Pango. Every back-end draws them through this, so every home
// shows the same pixels.
//
// A back-end keeps one Canvases. Its PaintWindow and FillClient go to Paint
// and Fill; when they return true, the back-end shows the `changed` part of
// the root's canvas in the root's client area, reading it a row at a time as
// RGBA. Each canvas is a picture of the top-level window's client size.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32.h"

namespace painter {

class Canvases {
 public:
  Canvases();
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

  // The size of root's canvas; false when it has none (a window the layer
  // does not draw, one not painted yet, or one whose canvas could not be made).
  bool CanvasSize(HWND root, int* width, int* height) const;
  // `width` pixels of row `y` of root's canvas from column `x`, as RGBA (4
  // bytes a pixel, alpha 0xFF), into `rgba`. The canvas exists and the
  // pixels lie on it.
  void ReadRow(HWND root, int x, int y, int width, uint8_t* rgba) const;

  void Drop(HWND root);  // the window was destroyed

 private:
  struct Canvas;
  struct State;

  bool Repaint(HWND hwnd, const RECT& area, const COLORREF* background, HWND* root, RECT* changed);

  std::unique_ptr<State> state_;
};

}  // namespace painter
