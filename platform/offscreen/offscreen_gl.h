// A rendering context drawn by Mesa's software renderer (OSMesa) into a
// target of a window's client size, for the back-ends that draw offscreen.
//
// Mesa binds an OSMesa context to one buffer at a time, and a bind at a new
// size replaces the context's buffer; but it keeps the replaced buffer's
// framebuffer, with its colour and depth storage, for as long as the context
// lives whenever the allocator hands the replacement the address it has just
// freed (which glibc malloc does). Every resize of a window would keep another
// one. So the context is bound once, to a private 1 x 1 buffer that never
// changes, and draws into a framebuffer object of its own whose storage is
// reallocated, and the old storage freed, when the size changes. The object is
// set up to be drawn as Mesa draws a window's buffer (rows from the top), so
// the pixels are the same as drawn directly into the window's buffer.
#pragma once

#include <GL/osmesa.h>

#include <cstdint>
#include <memory>

#include "platform/win32.h"

namespace layer {

class OffscreenGL {
 public:
  // A context for a window of this format; null when Mesa cannot make one.
  static std::unique_ptr<OffscreenGL> Create(const PIXELFORMATDESCRIPTOR& format);
  ~OffscreenGL();
  OffscreenGL(const OffscreenGL&) = delete;
  OffscreenGL& operator=(const OffscreenGL&) = delete;

  // Makes the context current, drawing into a target of width x height. The
  // target keeps its pixels while its size stays the same. The first time,
  // the viewport and scissor box are set to the target's size, as a window
  // system does when a context is first made current.
  bool MakeCurrent(int width, int height);
  // Makes no context current.
  static void ReleaseCurrent();

  // Waits for the drawing to finish and copies the target's pixels into
  // `rgba` (4 bytes a pixel, bottom row first, width x height as last made
  // current). Only while this context is current.
  void ReadPixels(uint8_t* rgba);

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  OffscreenGL() = default;
  bool SetUpTarget();
  bool SizeTarget(int width, int height);

  OSMesaContext osmesa_ = nullptr;
  PIXELFORMATDESCRIPTOR format_ = {};
  uint8_t fixedBuffer_[4] = {};  // the 1 x 1 buffer OSMesa is bound to
  unsigned framebuffer_ = 0, colour_ = 0, depthStencil_ = 0;
  bool madeCurrent_ = false;
  int width_ = 0, height_ = 0;
};

}  // namespace layer
