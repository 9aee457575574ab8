#include "tests/support/offscreen_context.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kelvane_test {

OffscreenContext::OffscreenContext(int width, int height)
    : width_(width), height_(height)
{
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("offscreen context: size must be positive, got " +
                                 std::to_string(width) + "x" + std::to_string(height));
    }
    if (!layer::OffscreenGL::Unavailable().empty()) {
        throw std::runtime_error(layer::OffscreenGL::Unavailable());
    }
    // RGBA with a 24-bit depth buffer.
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 24;
    gl_ = layer::OffscreenGL::Create(format);
    if (gl_ == nullptr) {
        throw std::runtime_error("offscreen context: no context could be created");
    }
    MakeCurrent();
}

OffscreenContext::~OffscreenContext()
{
    if (gl_->IsCurrent()) {
        layer::OffscreenGL::ReleaseCurrent();
    }
}

void OffscreenContext::MakeCurrent()
{
    if (!gl_->MakeCurrent(width_, height_)) {
        throw std::runtime_error(gl_->Problem());
    }
}

std::vector<uint8_t> OffscreenContext::ReadPixelsTopFirst() const
{
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> bottomFirst(rowBytes * static_cast<size_t>(height_));
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());

    // OpenGL returns the bottom row first; images and tests think top first.
    std::vector<uint8_t> topFirst(bottomFirst.size());
    for (int row = 0; row < height_; ++row) {
        const size_t from = static_cast<size_t>(height_ - 1 - row) * rowBytes;
        const size_t to = static_cast<size_t>(row) * rowBytes;
        std::copy(bottomFirst.begin() + from, bottomFirst.begin() + from + rowBytes,
                  topFirst.begin() + to);
    }
    return topFirst;
}

Rgba8 OffscreenContext::PixelFromTop(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("offscreen context: pixel (" + std::to_string(x) + ", " +
                                std::to_string(y) + ") outside the buffer");
    }
    uint8_t p[4] = {0, 0, 0, 0};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba8{p[0], p[1], p[2], p[3]};
}

}  // namespace kelvane_test
