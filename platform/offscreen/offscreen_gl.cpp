#include "platform/offscreen/offscreen_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace layer {

namespace {

constexpr GLenum kFlipY = 0x8BBB;  // GL_FRAMEBUFFER_FLIP_Y_MESA

// The framebuffer-object calls, from Mesa's dispatch (the same for every context).
struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLFRAMEBUFFERPARAMETERIPROC framebufferParameteri = nullptr;
  bool complete = false;
};

template <class F>
void Load(F* f, const char* name) {
  *f = reinterpret_cast<F>(OSMesaGetProcAddress(name));
}

const FramebufferCalls& Calls() {
  static const FramebufferCalls calls = [] {
    FramebufferCalls c;
    Load(&c.genFramebuffers, "glGenFramebuffers");
    Load(&c.bindFramebuffer, "glBindFramebuffer");
    Load(&c.genRenderbuffers, "glGenRenderbuffers");
    Load(&c.bindRenderbuffer, "glBindRenderbuffer");
    Load(&c.renderbufferStorage, "glRenderbufferStorage");
    Load(&c.framebufferRenderbuffer, "glFramebufferRenderbuffer");
    Load(&c.checkFramebufferStatus, "glCheckFramebufferStatus");
    Load(&c.framebufferParameteri, "glFramebufferParameteri");
    c.complete = c.genFramebuffers && c.bindFramebuffer && c.genRenderbuffers && c.bindRenderbuffer &&
                 c.renderbufferStorage && c.framebufferRenderbuffer && c.checkFramebufferStatus;
    return c;
  }();
  return calls;
}

// The depth and stencil storage Mesa gives a window's buffer of this format.
GLenum DepthStencilFormat(const PIXELFORMATDESCRIPTOR& f) {
  if (f.cDepthBits > 0 && f.cStencilBits > 0) return GL_DEPTH24_STENCIL8;
  if (f.cStencilBits > 0) return GL_STENCIL_INDEX8;
  if (f.cDepthBits >= 24) return GL_DEPTH_COMPONENT24;
  if (f.cDepthBits >= 16) return GL_DEPTH_COMPONENT16;
  return GL_NONE;
}

bool HasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (all == nullptr) return false;
  const size_t length = std::strlen(name);
  for (const char* p = std::strstr(all, name); p != nullptr; p = std::strstr(p + length, name)) {
    if ((p == all || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
  }
  return false;
}

// The program's pixel-pack and pixel-transfer state, set aside while the
// target is read so that the copy is the raw pixels whatever the program set.
class RawReadState {
 public:
  RawReadState() {
    for (size_t i = 0; i < kStoreCount; ++i) glGetIntegerv(kStore[i], &store_[i]);
    for (size_t i = 0; i < kTransferCount; ++i) glGetFloatv(kTransfer[i], &transfer_[i]);
    mapColour_ = glIsEnabled(GL_MAP_COLOR);
    for (size_t i = 0; i < kStoreCount; ++i) glPixelStorei(kStore[i], kStore[i] == GL_PACK_ALIGNMENT ? 4 : 0);
    for (size_t i = 0; i < kTransferCount; ++i) glPixelTransferf(kTransfer[i], i < 4 ? 1.0f : 0.0f);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  }
  ~RawReadState() {
    for (size_t i = 0; i < kStoreCount; ++i) glPixelStorei(kStore[i], store_[i]);
    for (size_t i = 0; i < kTransferCount; ++i) glPixelTransferf(kTransfer[i], transfer_[i]);
    glPixelTransferi(GL_MAP_COLOR, mapColour_);
  }
  RawReadState(const RawReadState&) = delete;
  RawReadState& operator=(const RawReadState&) = delete;

 private:
  static constexpr GLenum kStore[] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,
                                      GL_PACK_SKIP_PIXELS, GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST};
  static constexpr size_t kStoreCount = sizeof kStore / sizeof kStore[0];
  // Scales first (default 1), then biases (default 0).
  static constexpr GLenum kTransfer[] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE,
                                         GL_RED_BIAS,  GL_GREEN_BIAS,  GL_BLUE_BIAS,  GL_ALPHA_BIAS};
  static constexpr size_t kTransferCount = sizeof kTransfer / sizeof kTransfer[0];
  GLint store_[kStoreCount] = {};
  GLfloat transfer_[kTransferCount] = {};
  GLboolean mapColour_ = GL_FALSE;
};

}  // namespace

std::unique_ptr<OffscreenGL> OffscreenGL::Create(const PIXELFORMATDESCRIPTOR& format) {
  if (!Calls().complete) return nullptr;
  std::unique_ptr<OffscreenGL> gl(new OffscreenGL);
  gl->format_ = format;
  gl->osmesa_ =
      OSMesaCreateContextExt(OSMESA_RGBA, format.cDepthBits, format.cStencilBits, format.cAccumBits, nullptr);
  if (gl->osmesa_ == nullptr) return nullptr;
  return gl;
}

OffscreenGL::~OffscreenGL() {
  // The framebuffer object and its storage go with the context.
  if (osmesa_ != nullptr) OSMesaDestroyContext(osmesa_);
}

void OffscreenGL::ReleaseCurrent() { OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0); }

bool OffscreenGL::MakeCurrent(int width, int height) {
  if (width < 1 || height < 1) return false;
  if (!OSMesaMakeCurrent(osmesa_, fixedBuffer_, GL_UNSIGNED_BYTE, 1, 1)) return false;
  if (framebuffer_ == 0 && !SetUpTarget()) {
    ReleaseCurrent();
    return false;
  }
  Calls().bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  if ((width != width_ || height != height_) && !SizeTarget(width, height)) {
    ReleaseCurrent();
    return false;
  }
  if (!madeCurrent_) {
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    madeCurrent_ = true;
  }
  return true;
}

bool OffscreenGL::SetUpTarget() {
  const FramebufferCalls& gl = Calls();
  gl.genFramebuffers(1, &framebuffer_);
  gl.genRenderbuffers(1, &colour_);
  if (DepthStencilFormat(format_) != GL_NONE) gl.genRenderbuffers(1, &depthStencil_);
  gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // Drawn as Mesa draws a window's buffer, for the same pixels.
  if (gl.framebufferParameteri != nullptr && HasExtension("GL_MESA_framebuffer_flip_y")) {
    gl.framebufferParameteri(GL_FRAMEBUFFER, kFlipY, GL_TRUE);
  }
  return framebuffer_ != 0 && colour_ != 0;
}

bool OffscreenGL::SizeTarget(int width, int height) {
  const FramebufferCalls& gl = Calls();
  gl.bindRenderbuffer(GL_RENDERBUFFER, colour_);
  gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  const GLenum depthStencil = DepthStencilFormat(format_);
  if (depthStencil != GL_NONE) {
    gl.bindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    gl.renderbufferStorage(GL_RENDERBUFFER, depthStencil, width, height);
    if (depthStencil != GL_STENCIL_INDEX8) {
      gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    }
    if (depthStencil == GL_STENCIL_INDEX8 || depthStencil == GL_DEPTH24_STENCIL8) {
      gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    }
  }
  gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  width_ = complete ? width : 0;
  height_ = complete ? height : 0;
  return complete;
}

void OffscreenGL::ReadPixels(uint8_t* rgba) {
  RawReadState raw;
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

}  // namespace layer
