/*
 * Creates desktop OpenGL contexts on Mesa's software EGL device, each drawing into its own
 * framebuffer object with no surface. Software() opens the display once per process through
 * OpenSoftwareDisplay, which checks each requirement in turn and records the first one missing as
 * text. Create refuses to make a context while that text is set. MakeCurrent builds the
 * framebuffer object and renderbuffers on first use (SetUpTarget), and reallocates their storage
 * whenever the requested size differs (SizeTarget). ReadPixels copies the colour buffer while
 * RawReadState holds the program's pack and transfer settings aside.
 */
#include "platform/offscreen/offscreen_gl.h"

// Only the device platform is used: no window-system types in EGL's headers.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <vector>

namespace layer {

namespace {

constexpr GLenum kFlipY = 0x8BBB;  // GL_FRAMEBUFFER_FLIP_Y_MESA

// The framebuffer-object calls, through EGL (the same for every context).
struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  // Optional: it is left out of `complete` and checked for null where it is used.
  PFNGLFRAMEBUFFERPARAMETERIPROC framebufferParameteri = nullptr;
  PFNGLGETRENDERBUFFERPARAMETERIVPROC getRenderbufferParameteriv = nullptr;
  bool complete = false;
};

// An entry point of GL or EGL, through EGL.
template <class F>
void Load(F* f, const char* name) {
  *f = reinterpret_cast<F>(eglGetProcAddress(name));
}

// Looked up once, on the first call, which comes from OpenSoftwareDisplay after the display is
// initialised; C++ makes that static initialisation thread-safe.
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
    Load(&c.getRenderbufferParameteriv, "glGetRenderbufferParameteriv");
    c.complete = c.genFramebuffers && c.bindFramebuffer && c.genRenderbuffers && c.bindRenderbuffer &&
                 c.renderbufferStorage && c.framebufferRenderbuffer && c.checkFramebufferStatus &&
                 c.getRenderbufferParameteriv;
    return c;
  }();
  return calls;
}

// The depth and stencil storage Mesa gives a window's buffer of this format.
GLenum DepthStencilFormat(const PIXELFORMATDESCRIPTOR& f) {
  // Examples: 24 depth and 8 stencil bits give GL_DEPTH24_STENCIL8; 0 and 8 give
  // GL_STENCIL_INDEX8; 32 and 0 give GL_DEPTH_COMPONENT24; 8 and 0 give GL_NONE, so no depth
  // buffer is made below 16 bits.
  if (f.cDepthBits > 0 && f.cStencilBits > 0) return GL_DEPTH24_STENCIL8;
  if (f.cStencilBits > 0) return GL_STENCIL_INDEX8;
  if (f.cDepthBits >= 24) return GL_DEPTH_COMPONENT24;
  if (f.cDepthBits >= 16) return GL_DEPTH_COMPONENT16;
  return GL_NONE;
}

// Whether the space-separated `list` holds the word `name`.
bool ListHas(std::string_view list, std::string_view name) {
  // A match must start the list or follow a space, and end the list or precede a space. Searching
  // "GL_AB GL_A" for "GL_A" rejects index 0 (followed by 'B') and accepts index 6, where the match
  // ends the list.
  for (size_t at = list.find(name); at != std::string_view::npos; at = list.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

bool ListHas(const char* list, std::string_view name) { return list != nullptr && ListHas(std::string_view(list), name); }

bool HasExtension(const char* name) { return ListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name); }

// The EGL display on Mesa's software device, opened once for the process.
struct SoftwareDisplay {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;  // EGL_NO_CONFIG_KHR where contexts need none
  std::string problem;         // why there is none
};

SoftwareDisplay OpenSoftwareDisplay() {
  SoftwareDisplay d;
  const char* const prefix = "offscreen OpenGL: ";
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  PFNEGLQUERYDEVICESEXTPROC queryDevices = nullptr;
  PFNEGLQUERYDEVICESTRINGEXTPROC queryDeviceString = nullptr;
  PFNEGLGETPLATFORMDISPLAYEXTPROC platformDisplay = nullptr;
  Load(&queryDevices, "eglQueryDevicesEXT");
  Load(&queryDeviceString, "eglQueryDeviceStringEXT");
  Load(&platformDisplay, "eglGetPlatformDisplayEXT");
  EGLint count = 0;
  // The first query only counts devices, and enumerating needs both client extensions and all
  // three entry points. Each failed check below stores one reason and returns, so only the first
  // is reported.
  if (!ListHas(client, "EGL_EXT_device_enumeration") || !ListHas(client, "EGL_EXT_platform_device") ||
      queryDevices == nullptr || queryDeviceString == nullptr || platformDisplay == nullptr ||
      !queryDevices(0, nullptr, &count) || count < 1) {
    d.problem = std::string(prefix) + "no EGL driver with devices could be loaded (Mesa's EGL driver is needed)";
    return d;
  }
  std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count));
  // The second call may report fewer devices. If it fails, count becomes 0 and the search finds
  // nothing, which gives the no-software-device reason.
  if (!queryDevices(count, devices.data(), &count)) count = 0;
  EGLDeviceEXT software = EGL_NO_DEVICE_EXT;
  for (EGLint i = 0; i < count && software == EGL_NO_DEVICE_EXT; ++i) {
    const char* extensions = queryDeviceString(devices[static_cast<size_t>(i)], EGL_EXTENSIONS);
    if (extensions != nullptr && OffscreenGL::IsSoftwareDevice(extensions)) software = devices[static_cast<size_t>(i)];
  }
  if (software == EGL_NO_DEVICE_EXT) {
    d.problem = std::string(prefix) + "EGL offers no software device (Mesa's EGL driver is needed)";
    return d;
  }
  d.display = platformDisplay(EGL_PLATFORM_DEVICE_EXT, software, nullptr);
  EGLint major = 0, minor = 0;
  // Reset on failure so that ReleaseCurrent does nothing.
  if (d.display == EGL_NO_DISPLAY || !eglInitialize(d.display, &major, &minor)) {
    d.display = EGL_NO_DISPLAY;
    d.problem = std::string(prefix) + "EGL's software device cannot be initialised";
    return d;
  }
  const char* extensions = eglQueryString(d.display, EGL_EXTENSIONS);
  if (!ListHas(extensions, "EGL_KHR_surfaceless_context")) {
    d.problem = std::string(prefix) + "EGL's software device cannot make a context without a surface";
    return d;
  }
  // The bound API is per-thread EGL state, so Create, MakeCurrent and ReleaseCurrent bind it again
  // on their own thread.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    d.problem = std::string(prefix) + "EGL's software device has no desktop OpenGL";
    return d;
  }
  // With EGL_KHR_no_config_context, `config` stays null and contexts are made without one.
  // Otherwise the first config that renders desktop OpenGL is taken, with no colour or depth
  // demands, since drawing goes into a framebuffer object.
  if (!ListHas(extensions, "EGL_KHR_no_config_context")) {
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint configs = 0;
    if (!eglChooseConfig(d.display, wanted, &d.config, 1, &configs) || configs < 1) {
      d.problem = std::string(prefix) + "EGL's software device has no desktop OpenGL";
      return d;
    }
  }
  if (!Calls().complete) d.problem = std::string(prefix) + "OpenGL has no framebuffer objects";
  return d;
}

// Every context shares this display. A failed open is not retried, so the same reason holds for
// the life of the process.
const SoftwareDisplay& Software() {
  static const SoftwareDisplay display = OpenSoftwareDisplay();
  return display;
}

// The program's pixel-pack and pixel-transfer state, set aside while the
// target is read so that the copy is the raw pixels whatever the program set.
class RawReadState {
 public:
  // Must be made while the context is current. It saves that context's settings, then sets pack
  // alignment 4 and the other pack settings 0, scales 1, biases 0, and colour mapping off.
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

const std::string& OffscreenGL::Unavailable() { return Software().problem; }

bool OffscreenGL::IsSoftwareDevice(std::string_view deviceExtensions) {
  return ListHas(deviceExtensions, "EGL_MESA_device_software");
}

std::unique_ptr<OffscreenGL> OffscreenGL::Create(const PIXELFORMATDESCRIPTOR& format) {
  const SoftwareDisplay& egl = Software();
  // Rebound because EGL keeps the API per thread, and this may not be the thread that opened the
  // display.
  if (!egl.problem.empty() || !eglBindAPI(EGL_OPENGL_API)) return nullptr;
  // No version asked (1.0): a compatibility context, with the fixed-function
  // pipeline.
  const EGLint attributes[] = {EGL_NONE};
  EGLContext context = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) return nullptr;
  std::unique_ptr<OffscreenGL> gl(new OffscreenGL);
  gl->context_ = context;
  // The format is kept only to choose depth and stencil storage in SetUpTarget and SizeTarget.
  gl->format_ = format;
  return gl;
}

OffscreenGL::~OffscreenGL() {
  // The framebuffer object and its storage go with the context (once it is
  // no longer current, if it still is).
  if (context_ != nullptr) eglDestroyContext(Software().display, context_);
}

void OffscreenGL::ReleaseCurrent() {
  const SoftwareDisplay& egl = Software();
  if (egl.display == EGL_NO_DISPLAY) return;
  // Releases the context of the API bound on this thread: ours.
  eglBindAPI(EGL_OPENGL_API);
  eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool OffscreenGL::IsCurrent() const { return context_ != nullptr && eglGetCurrentContext() == context_; }

// Returns false so that callers can `return Fail(...)`. problem_ keeps the reason until a
// successful MakeCurrent clears it.
bool OffscreenGL::Fail(std::string problem) {
  problem_ = std::move(problem);
  return false;
}

bool OffscreenGL::MakeCurrent(int width, int height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1) return Fail("offscreen OpenGL: no target of " + size);
  eglBindAPI(EGL_OPENGL_API);
  if (!eglMakeCurrent(Software().display, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return Fail(std::string("offscreen OpenGL: the context cannot be made current (EGL error ") + code + ")");
  }
  // Built once per context, after it is current, because the names belong to it.
  if (framebuffer_ == 0 && !SetUpTarget()) {
    ReleaseCurrent();
    return Fail("offscreen OpenGL: no framebuffer object");
  }
  Calls().bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // width_ and height_ start at 0 and return to 0 after a failed SizeTarget, so the first call and
  // the call after a failure reallocate. Asking for the same size again keeps the storage and its
  // pixels.
  if ((width != width_ || height != height_) && !SizeTarget(width, height)) {
    ReleaseCurrent();
    return Fail("offscreen OpenGL: a framebuffer of " + size + " cannot be completed");
  }
  if (!madeCurrent_) {
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    madeCurrent_ = true;
  }
  problem_.clear();
  return true;
}

bool OffscreenGL::SetUpTarget() {
  const FramebufferCalls& gl = Calls();
  gl.genFramebuffers(1, &framebuffer_);
  gl.genRenderbuffers(1, &colour_);
  // Made only when the format asks for depth or stencil. Otherwise depthStencil_ stays 0 and
  // SizeTarget attaches nothing.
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
  // A size beyond what the renderer can draw leaves the old storage in place.
  GLint storedWidth = 0, storedHeight = 0;
  // Example: asking for 100000 x 10 when the renderer cannot store it leaves the old storage, say
  // 640 x 480. storedWidth 640 then differs from 100000, and the target counts as incomplete.
  gl.getRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &storedWidth);
  gl.getRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &storedHeight);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  const GLenum depthStencil = DepthStencilFormat(format_);
  if (depthStencil != GL_NONE) {
    gl.bindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    gl.renderbufferStorage(GL_RENDERBUFFER, depthStencil, width, height);
    // Depth formats go on the depth attachment and GL_STENCIL_INDEX8 on the stencil one;
    // GL_DEPTH24_STENCIL8 goes on both.
    if (depthStencil != GL_STENCIL_INDEX8) {
      gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    }
    if (depthStencil == GL_STENCIL_INDEX8 || depthStencil == GL_DEPTH24_STENCIL8) {
      gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    }
  }
  gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool complete = storedWidth == width && storedHeight == height &&
                        gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Zero on failure, so the next MakeCurrent tries that size again and Width()/Height() report no
  // usable target.
  width_ = complete ? width : 0;
  height_ = complete ? height : 0;
  return complete;
}

// With alignment 4 and 4 bytes a pixel, rows carry no padding: 3 pixels wide gives 12-byte rows.
// `rgba` must hold width_ x height_ x 4 bytes, and the target must be bound.
void OffscreenGL::ReadPixels(uint8_t* rgba) {
  RawReadState raw;
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

}  // namespace layer
