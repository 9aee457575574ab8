// An offscreen OpenGL context (Mesa's software renderer through EGL, the one
// the headless back-end draws with) for tests and benchmarks: real OpenGL,
// no display needed.
//
//   kelvane_test::OffscreenContext gl(64, 64);   // created and made current
//   ... draw ...
//   auto image = gl.ReadPixelsTopFirst();          // RGBA8, top row first
//
// Link kelvane_test_support (it brings the GL libraries and GLU).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <GL/gl.h>

#include "platform/offscreen/offscreen_gl.h"

namespace kelvane_test {

struct Rgba8 {
    uint8_t r, g, b, a;
};

inline bool operator==(const Rgba8& p, const Rgba8& q)
{
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

// An RGBA colour buffer of width x height with a 24-bit depth buffer, made
// current on the calling thread at construction. OpenGL starts in its default
// state with the viewport covering the whole buffer. Throws std::runtime_error
// with a one-line reason if the context cannot be created or made current.
// The destructor releases the context (and leaves none current if it was).
class OffscreenContext {
public:
    OffscreenContext(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Makes this context current again (after another one was used).
    void MakeCurrent();

    // The colour buffer through glReadPixels (after glFinish), RGBA8, rows
    // from the top of the image down: pixel (x, y) is at 4 * (y * width + x).
    std::vector<uint8_t> ReadPixelsTopFirst() const;

    // One pixel, y counted from the top row (as in an image file).
    Rgba8 PixelFromTop(int x, int y) const;

private:
    int width_;
    int height_;
    std::unique_ptr<layer::OffscreenGL> gl_;
};

}  // namespace kelvane_test
