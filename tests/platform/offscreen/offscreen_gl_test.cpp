// The offscreen GL contexts: Mesa's software device whatever the machine's
// GPU, the depth and stencil bits a format asks for, targets that follow a
// window's size exactly, and a size that cannot be drawn answered as such.
#include "platform/offscreen/offscreen_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/window_request.h"

namespace {

using layer::OffscreenGL;

// The program's request, with these depth and stencil bits.
PIXELFORMATDESCRIPTOR Format(BYTE depthBits, BYTE stencilBits) {
  PIXELFORMATDESCRIPTOR f = WindowRequest();
  f.cDepthBits = depthBits;
  f.cStencilBits = stencilBits;
  return f;
}

class OffscreenGLTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OffscreenGL::Unavailable(), ""); }
  void TearDown() override { OffscreenGL::ReleaseCurrent(); }
};

TEST(OffscreenDevice, OnlyMesasSoftwareDeviceIsChosen) {
  struct Case {
    const char* extensions;
    bool software;
  };
  const Case cases[] = {
      {"EGL_MESA_device_software", true},
      {"EGL_EXT_device_drm EGL_MESA_device_software", true},
      {"EGL_MESA_device_software EGL_EXT_device_drm_render_node", true},
      {"EGL_EXT_device_drm EGL_EXT_device_drm_render_node", false},
      {"EGL_MESA_device_software_extra", false},
      {"XEGL_MESA_device_software", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OffscreenGL::IsSoftwareDevice(c.extensions), c.software) << "'" << c.extensions << "'";
  }
}

TEST_F(OffscreenGLTest, DrawsWithTheSoftwareRendererAndTheFixedFunctionPipeline) {
  std::unique_ptr<OffscreenGL> gl = OffscreenGL::Create(Format(24, 0));
  ASSERT_NE(gl, nullptr);
  ASSERT_TRUE(gl->MakeCurrent(16, 16)) << gl->Problem();
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;
  // Immediate mode and the fixed-function lighting switch: no error.
  glEnable(GL_LIGHTING);
  glBegin(GL_TRIANGLES);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(0, 1);
  glEnd();
  glDisable(GL_LIGHTING);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OffscreenGLTest, AFormatGetsTheDepthAndStencilBitsItAsksFor) {
  struct Case {
    BYTE depth, stencil;
    GLint depthBits, stencilBits;
  };
  const Case cases[] = {{24, 0, 24, 0}, {16, 0, 16, 0}, {24, 8, 24, 8}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " depth bits, " + std::to_string(c.stencil) + " stencil bits");
    std::unique_ptr<OffscreenGL> gl = OffscreenGL::Create(Format(c.depth, c.stencil));
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(gl->MakeCurrent(32, 32)) << gl->Problem();
    GLint depth = -1, stencil = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(depth, c.depthBits);
    EXPECT_EQ(stencil, c.stencilBits);
    OffscreenGL::ReleaseCurrent();
  }
}

// A target made current at one size and then at a smaller one draws and
// reads back exactly the smaller size: the rows of the picture where they
// belong, and nothing written past a buffer of that size.
TEST_F(OffscreenGLTest, ATargetFollowsItsWindowToASmallerSize) {
  std::unique_ptr<OffscreenGL> gl = OffscreenGL::Create(Format(24, 0));
  ASSERT_NE(gl, nullptr);
  ASSERT_TRUE(gl->MakeCurrent(64, 64)) << gl->Problem();
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  ASSERT_TRUE(gl->MakeCurrent(64, 32)) << gl->Problem();
  EXPECT_EQ(gl->Width(), 64);
  EXPECT_EQ(gl->Height(), 32);
  // Green below, red over the top quarter (rows 24 to 31 from the bottom).
  glViewport(0, 0, 64, 32);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 64, 0, 32, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 0, 0);
  glRectf(0, 24, 64, 32);

  constexpr size_t kPicture = 64 * 32 * 4;
  constexpr size_t kGuard = 64 * 32 * 4;  // as much again, which a read at the old size would fill
  std::vector<uint8_t> buffer(kPicture + kGuard, 0xA5);
  gl->ReadPixels(buffer.data());
  for (size_t i = kPicture; i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], 0xA5) << "byte " << i - kPicture << " past the picture was written";
  }
  auto pixel = [&](int x, int y) { return &buffer[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4]; };
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; x += 9) {
      const uint8_t* p = pixel(x, y);
      const bool red = y >= 24;
      ASSERT_EQ(p[0], red ? 255 : 0) << x << ", " << y;
      ASSERT_EQ(p[1], red ? 0 : 255) << x << ", " << y;
      ASSERT_EQ(p[2], 0) << x << ", " << y;
    }
  }
}

TEST_F(OffscreenGLTest, ASizeThatCannotBeDrawnIsRefusedAndTheContextGoesOn) {
  std::unique_ptr<OffscreenGL> gl = OffscreenGL::Create(Format(24, 0));
  ASSERT_NE(gl, nullptr);
  ASSERT_TRUE(gl->MakeCurrent(8, 8)) << gl->Problem();
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  ASSERT_GT(largest, 0);

  EXPECT_FALSE(gl->MakeCurrent(largest + 1, 4));
  EXPECT_EQ(gl->Problem(),
            "offscreen OpenGL: a framebuffer of " + std::to_string(largest + 1) + " x 4 cannot be completed");
  EXPECT_FALSE(gl->IsCurrent());

  ASSERT_TRUE(gl->MakeCurrent(8, 4)) << gl->Problem();
  EXPECT_EQ(gl->Problem(), "");
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  std::vector<uint8_t> rgba(8 * 4 * 4);
  gl->ReadPixels(rgba.data());
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[1], 255);
  EXPECT_EQ(rgba[2], 0);
}

}  // namespace
