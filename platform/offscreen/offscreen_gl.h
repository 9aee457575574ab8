// A rendering context drawn by Mesa's software renderer through EGL into a
// target of a window's client size, for the back-ends that draw offscreen.
//
// The EGL display is the one on Mesa's software device, chosen explicitly
// among the devices EGL enumerates, so that the pictures are the same on
// every machine whatever its GPU. Its contexts are desktop OpenGL with the
// fixed-function pipeline, made current without a surface, and draw into a
// framebuffer object of their own whose storage is reallocated, and the old
// storage freed, when the size changes. The object is set up to be drawn as
// Mesa draws a window's buffer (rows from the top), so the pixels are the
// same as drawn directly into a window's buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace layer {

class OffscreenGL {
 public:
  // Why no offscreen context can be made on this machine, in one line (no
  // EGL driver, no software device, no context without a surface, no
  // desktop OpenGL); empty when they can. The display is opened on the
  // first call and kept for the life of the process.
  static const std::string& Unavailable();

  // Whether a device's EGL extension string names Mesa's software device.
  static bool IsSoftwareDevice(std::string_view deviceExtensions);

  // A context for a window of this format; null when none can be made.
  static std::unique_ptr<OffscreenGL> Create(const PIXELFORMATDESCRIPTOR& format);
  ~OffscreenGL();
  OffscreenGL(const OffscreenGL&) = delete;
  OffscreenGL& operator=(const OffscreenGL&) = delete;

  // Makes the context current, drawing into a target of width x height. The
  // target keeps its pixels while its size stays the same. The first time,
  // the viewport and scissor box are set to the target's size, as a window
  // system does when a context is first made current. False (with the
  // reason in Problem()) when it cannot be made current or its target
  // cannot be completed at that size.
  bool MakeCurrent(int width, int height);
  // Makes no context current.
  static void ReleaseCurrent();
  // Whether this context is the one current on the calling thread.
  bool IsCurrent() const;
  // Why the last MakeCurrent failed, in one line.
  const std::string& Problem() const { return problem_; }

  // Waits for the drawing to finish and copies the target's pixels into
  // `rgba` (4 bytes a pixel, bottom row first, width x height as last made
  // current). Only while this context is current.
  void ReadPixels(uint8_t* rgba);

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  OffscreenGL() = default;
  bool Fail(std::string problem);
  bool SetUpTarget();
  bool SizeTarget(int width, int height);

  void* context_ = nullptr;  // the EGLContext
  PIXELFORMATDESCRIPTOR format_ = {};
  unsigned framebuffer_ = 0, colour_ = 0, depthStencil_ = 0;
  bool madeCurrent_ = false;
  int width_ = 0, height_ = 0;
  std::string problem_;
};

}  // namespace layer
