#include "tests/support/feedback_capture.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace kelvane_test {

namespace {

// GL_3D_COLOR in RGBA mode: x, y, z, then r, g, b, a.
constexpr size_t kVertexFloats = 7;

// Leaves feedback mode however the drawing code exits.
struct RenderModeRestorer {
    bool active = true;
    ~RenderModeRestorer()
    {
        if (active) {
            glRenderMode(GL_RENDER);
        }
    }
};

// Framebuffer-object entry points, looked up in the offscreen GL.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
};

template <typename Function>
Function Lookup(const char* name)
{
    Function f = reinterpret_cast<Function>(eglGetProcAddress(name));
    if (f == nullptr) {
        throw std::runtime_error(std::string("feedback capture: OpenGL has no ") + name);
    }
    return f;
}

const FramebufferCalls& Framebuffers()
{
    static const FramebufferCalls calls = {
        Lookup<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers"),
        Lookup<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers"),
        Lookup<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer"),
        Lookup<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers"),
        Lookup<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers"),
        Lookup<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer"),
        Lookup<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage"),
        Lookup<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer"),
        Lookup<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus"),
    };
    return calls;
}

// Mesa keeps the window-system framebuffer (and a framebuffer object drawn as
// one, as the offscreen context's is) upside down internally and turns
// feedback y back with "height - y", which rounds y to the precision of the
// buffer height. A plain framebuffer object has no such flip, so while one is bound
// feedback y is as exact as x. Feedback draws no fragments, so a 1 x 1 colour
// buffer does; the previous bindings come back afterwards.
class UnflippedFramebuffer {
public:
    UnflippedFramebuffer() : gl_(Framebuffers())
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer_);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer_);
        gl_.genFramebuffers(1, &framebuffer_);
        gl_.genRenderbuffers(1, &renderbuffer_);
        gl_.bindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        gl_.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
        gl_.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl_.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_);
        if (gl_.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Release();
            throw std::runtime_error("feedback capture: framebuffer object incomplete");
        }
    }
    ~UnflippedFramebuffer() { Release(); }
    UnflippedFramebuffer(const UnflippedFramebuffer&) = delete;
    UnflippedFramebuffer& operator=(const UnflippedFramebuffer&) = delete;

private:
    void Release()
    {
        gl_.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
        gl_.bindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer_));
        gl_.deleteFramebuffers(1, &framebuffer_);
        gl_.deleteRenderbuffers(1, &renderbuffer_);
    }

    const FramebufferCalls& gl_;
    GLint previousFramebuffer_ = 0;
    GLint previousRenderbuffer_ = 0;
    GLuint framebuffer_ = 0;
    GLuint renderbuffer_ = 0;
};

class FeedbackReader {
public:
    FeedbackReader(const std::vector<GLfloat>& buffer, size_t count) : buffer_(buffer), count_(count) {}

    bool AtEnd() const { return next_ == count_; }

    float Next()
    {
        if (next_ >= count_) {
            throw std::runtime_error("feedback buffer ends inside a primitive");
        }
        return buffer_[next_++];
    }

    FeedbackVertex Vertex()
    {
        FeedbackVertex v{};
        v.x = Next();
        v.y = Next();
        v.z = Next();
        v.r = Next();
        v.g = Next();
        v.b = Next();
        v.a = Next();
        return v;
    }

private:
    const std::vector<GLfloat>& buffer_;
    size_t count_;
    size_t next_ = 0;
};

FeedbackPrimitive ReadPrimitive(FeedbackReader& reader)
{
    const float token = reader.Next();
    FeedbackPrimitive primitive{};
    size_t vertexCount = 0;
    // Tokens are small integers stored as floats, so comparing them is exact.
    if (token == GL_POINT_TOKEN) {
        primitive.kind = PrimitiveKind::Point;
        vertexCount = 1;
    } else if (token == GL_LINE_TOKEN) {
        primitive.kind = PrimitiveKind::Line;
        vertexCount = 2;
    } else if (token == GL_LINE_RESET_TOKEN) {
        primitive.kind = PrimitiveKind::LineReset;
        vertexCount = 2;
    } else if (token == GL_POLYGON_TOKEN) {
        primitive.kind = PrimitiveKind::Polygon;
        vertexCount = static_cast<size_t>(reader.Next());
    } else if (token == GL_BITMAP_TOKEN) {
        primitive.kind = PrimitiveKind::Bitmap;
        vertexCount = 1;
    } else if (token == GL_DRAW_PIXEL_TOKEN) {
        primitive.kind = PrimitiveKind::DrawPixel;
        vertexCount = 1;
    } else if (token == GL_COPY_PIXEL_TOKEN) {
        primitive.kind = PrimitiveKind::CopyPixel;
        vertexCount = 1;
    } else if (token == GL_PASS_THROUGH_TOKEN) {
        primitive.kind = PrimitiveKind::PassThrough;
        primitive.passThroughValue = reader.Next();
        return primitive;
    } else {
        throw std::runtime_error("unknown feedback token " + std::to_string(token));
    }
    primitive.vertices.reserve(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        primitive.vertices.push_back(reader.Vertex());
    }
    return primitive;
}

}  // namespace

const char* PrimitiveKindName(PrimitiveKind kind)
{
    switch (kind) {
    case PrimitiveKind::Point: return "Point";
    case PrimitiveKind::Line: return "Line";
    case PrimitiveKind::LineReset: return "LineReset";
    case PrimitiveKind::Polygon: return "Polygon";
    case PrimitiveKind::Bitmap: return "Bitmap";
    case PrimitiveKind::DrawPixel: return "DrawPixel";
    case PrimitiveKind::CopyPixel: return "CopyPixel";
    case PrimitiveKind::PassThrough: return "PassThrough";
    }
    return "?";
}

std::vector<FeedbackPrimitive> CaptureFeedback(const std::function<void()>& draw, size_t capacity)
{
    if (capacity < kVertexFloats || capacity > static_cast<size_t>(INT32_MAX)) {
        throw std::invalid_argument("feedback capacity out of range");
    }
    std::vector<GLfloat> buffer(capacity);
    UnflippedFramebuffer framebuffer;
    glFeedbackBuffer(static_cast<GLsizei>(capacity), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    GLint count = 0;
    {
        RenderModeRestorer restorer;
        draw();
        restorer.active = false;
        count = glRenderMode(GL_RENDER);
    }
    if (count < 0) {
        throw std::runtime_error("feedback buffer of " + std::to_string(capacity) +
                                 " floats overflowed; pass a larger capacity");
    }

    std::vector<FeedbackPrimitive> primitives;
    FeedbackReader reader(buffer, static_cast<size_t>(count));
    while (!reader.AtEnd()) {
        primitives.push_back(ReadPrimitive(reader));
    }
    return primitives;
}

void SetExactWindowMapping(int halfExtent)
{
    if (halfExtent <= 0 || (halfExtent & (halfExtent - 1)) != 0) {
        throw std::invalid_argument("exact window mapping: half extent " + std::to_string(halfExtent) +
                                    " is not a power of two");
    }
    const double n = halfExtent;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-n, n, -n, n, -n, n);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(-halfExtent, -halfExtent, 2 * halfExtent, 2 * halfExtent);

    // The implementation may clamp the viewport (maximum size, origin bounds);
    // then the mapping would not be exact, so refuse rather than mislead.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[0] != -halfExtent || viewport[1] != -halfExtent || viewport[2] != 2 * halfExtent ||
        viewport[3] != 2 * halfExtent) {
        throw std::invalid_argument("exact window mapping: viewport for half extent " +
                                    std::to_string(halfExtent) + " was clamped by OpenGL");
    }
}

std::vector<std::vector<FeedbackVertex>> LineStrips(const std::vector<FeedbackPrimitive>& primitives)
{
    std::vector<std::vector<FeedbackVertex>> strips;
    bool open = false;
    for (const FeedbackPrimitive& p : primitives) {
        const bool isSegment = p.kind == PrimitiveKind::Line || p.kind == PrimitiveKind::LineReset;
        if (!isSegment) {
            open = false;
            continue;
        }
        const FeedbackVertex& from = p.vertices[0];
        bool continues = open && p.kind == PrimitiveKind::Line;
        if (continues) {
            const FeedbackVertex& last = strips.back().back();
            continues = last.x == from.x && last.y == from.y && last.z == from.z;
        }
        if (!continues) {
            strips.push_back({from});
            open = true;
        }
        strips.back().push_back(p.vertices[1]);
    }
    return strips;
}

std::string DescribePrimitives(const std::vector<FeedbackPrimitive>& primitives)
{
    std::string text;
    char line[160];
    for (const FeedbackPrimitive& p : primitives) {
        text += PrimitiveKindName(p.kind);
        if (p.kind == PrimitiveKind::PassThrough) {
            std::snprintf(line, sizeof line, " %.9g", p.passThroughValue);
            text += line;
        }
        for (size_t i = 0; i < p.vertices.size(); ++i) {
            const FeedbackVertex& v = p.vertices[i];
            std::snprintf(line, sizeof line, "%s(%.9g, %.9g, %.9g) rgba(%.9g, %.9g, %.9g, %.9g)",
                          i == 0 ? " " : " -> ", v.x, v.y, v.z, v.r, v.g, v.b, v.a);
            text += line;
        }
        text += '\n';
    }
    return text;
}

}  // namespace kelvane_test
