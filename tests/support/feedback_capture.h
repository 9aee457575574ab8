// GL feedback mode for tests: run some drawing code with glRenderMode
// (GL_FEEDBACK) and get back, from real OpenGL, the primitives it produced
// with their window coordinates and colours, instead of pixels.
//
//   kelvane_test::SetExactWindowMapping(16);        // window coords == object coords
//   auto prims = kelvane_test::CaptureFeedback([] { DrawNumber(12.34f, 1, 2, 0.5f); });
//   // prims[i].kind, prims[i].vertices[j].x / .y / .z / .r / .g / .b / .a
//
// Feedback reports what reaches the rasteriser: primitives are clipped and
// colours are the final ones (after lighting, if on). A GL_LINE_STRIP of n
// vertices comes back as n - 1 segments; OpenGL marks the first one with
// LineReset, but Mesa's software renderer reports every segment as Line, so
// tests should accept either at a strip's start (LineStrips() joins them).
//
// The capture runs with a small framebuffer object bound (the previous one is
// bound again afterwards): Mesa turns window y upside down for the window's
// own buffer and back for feedback, rounding y to the precision of the buffer
// height; with a framebuffer object window y comes back exact.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelvane_test {

enum class PrimitiveKind {
    Point,        // GL_POINT_TOKEN: 1 vertex
    Line,         // GL_LINE_TOKEN: 2 vertices, continues a line strip or loop
    LineReset,    // GL_LINE_RESET_TOKEN: 2 vertices, first segment of a line primitive
    Polygon,      // GL_POLYGON_TOKEN: n vertices
    Bitmap,       // GL_BITMAP_TOKEN: 1 vertex (raster position)
    DrawPixel,    // GL_DRAW_PIXEL_TOKEN: 1 vertex
    CopyPixel,    // GL_COPY_PIXEL_TOKEN: 1 vertex
    PassThrough,  // GL_PASS_THROUGH_TOKEN: no vertex, a marker value (see glPassThrough)
};

const char* PrimitiveKindName(PrimitiveKind kind);

// A vertex as GL_3D_COLOR reports it in RGBA mode: window x, y, depth z in
// [0, 1], and the colour.
struct FeedbackVertex {
    float x, y, z;
    float r, g, b, a;
};

struct FeedbackPrimitive {
    PrimitiveKind kind;
    std::vector<FeedbackVertex> vertices;
    float passThroughValue = 0.0f;  // only for PassThrough
};

// Runs draw in GL_FEEDBACK render mode with type GL_3D_COLOR and returns the
// parsed primitives in the order OpenGL produced them. capacity is the size
// of the feedback buffer in floats; if draw produces more, std::runtime_error
// is thrown (draw is not run again: it may have side effects). Leaves the
// context in GL_RENDER mode. Needs a current context and no open glBegin.
std::vector<FeedbackPrimitive> CaptureFeedback(const std::function<void()>& draw,
                                               size_t capacity = size_t{1} << 18);

// Makes feedback window coordinates equal object coordinates exactly, for
// object x and y in [-halfExtent, halfExtent] and z in the same range:
//   projection = glOrtho(-N, N, -N, N, -N, N), model-view = identity,
//   viewport = (-N, -N, 2N, 2N), with N = halfExtent.
// The projection scales by 1/N and the viewport by N with a zero offset
// (-N + 2N/2 = 0); N must be a power of two so that both scalings are exact
// and window x = object x, window y = object y to the last bit. Depth maps
// z = 0 to window z 0.5 (z = -N to 1, z = N to 0), so a drawing plane at
// z = 0 stays well inside the depth range. Leaves GL_MODELVIEW current.
// Throws std::invalid_argument if halfExtent is not a power of two or is
// larger than the implementation's viewport allows.
void SetExactWindowMapping(int halfExtent);

// The line strips of a primitive list as vertex sequences. A strip starts at
// a LineReset, at a Line whose first vertex is not where the previous segment
// ended, or after any other primitive; a connected Line continues it. (Two
// strips where the second starts exactly at the end of the first join up.)
std::vector<std::vector<FeedbackVertex>> LineStrips(const std::vector<FeedbackPrimitive>& primitives);

// "LineReset (1, 2, 0.5) -> (1, 4, 0.5) rgba(...)" style text of a primitive
// list, for failure messages.
std::string DescribePrimitives(const std::vector<FeedbackPrimitive>& primitives);

}  // namespace kelvane_test
