// Pixel formats, injected failures, rendering contexts and palettes, through
// the calls a program makes, on screens of every depth.
#include <GL/gl.h>

#include <iterator>

#include "platform/formats/palette_present.h"
#include "tests/platform/core/core_test_support.h"

namespace layer_test {
namespace {

class Graphics : public LayerTest {
 protected:
  void StartScreen(int depth) {
    headless::Config config;
    config.screenDepth = depth;
    Start(config);
  }
  HWND NewWindow() {
    RegisterLoggingClass("GL", CS_OWNDC | CS_HREDRAW | CS_VREDRAW);
    return CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 100, 80, nullptr, "GL");
  }
};

TEST_F(Graphics, ChoosePixelFormatPicksTheClosestFormatTheScreenOffers) {
  struct Case {
    int screenDepth;
    DWORD flags;  // request
    BYTE pixelType;
    BYTE depthBits;
    // expected (colourBits 0: no format)
    BYTE colourBits;
    bool needPalette;
    bool doubleBuffered;
    BYTE chosenDepth;
  };
  const DWORD window = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  const Case cases[] = {
      {32, window | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 16, 32, false, true, 16},
      {24, window | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 16, 24, false, true, 16},
      {16, window | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 16, 16, false, true, 16},
      {15, window | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 16, 15, false, true, 16},
      {8, window | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 16, 8, true, true, 16},
      {32, window, PFD_TYPE_RGBA, 16, 32, false, false, 16},
      {32, window | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 0, 32, false, true, 0},
      {32, window | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 20, 32, false, true, 24},
      {32, window | PFD_DOUBLEBUFFER, PFD_TYPE_COLORINDEX, 16, 0, false, false, 0},
      {8, window | PFD_DOUBLEBUFFER, PFD_TYPE_COLORINDEX, 16, 8, false, true, 16},
  };
  for (const Case& c : cases) {
    StartScreen(c.screenDepth);
    HWND hwnd = NewWindow();
    HDC hdc = GetDC(hwnd);
    PIXELFORMATDESCRIPTOR request = WindowRequest();
    request.dwFlags = c.flags;
    request.iPixelType = c.pixelType;
    request.cDepthBits = c.depthBits;
    const int index = ChoosePixelFormat(hdc, &request);
    const std::string what = "screen " + std::to_string(c.screenDepth) + " type " + std::to_string(c.pixelType) +
                             " flags " + std::to_string(c.flags) + " depth " + std::to_string(c.depthBits);
    if (c.colourBits == 0) {
      EXPECT_EQ(index, 0) << what;
      continue;
    }
    ASSERT_GT(index, 0) << what;
    PIXELFORMATDESCRIPTOR chosen = {};
    const int count = DescribePixelFormat(hdc, index, sizeof chosen, &chosen);
    EXPECT_GE(count, index) << what;
    EXPECT_EQ(chosen.iPixelType, c.pixelType) << what;
    EXPECT_EQ(chosen.cColorBits, c.colourBits) << what;
    EXPECT_EQ((chosen.dwFlags & PFD_NEED_PALETTE) != 0, c.needPalette) << what;
    EXPECT_EQ((chosen.dwFlags & PFD_DOUBLEBUFFER) != 0, c.doubleBuffered) << what;
    EXPECT_EQ(chosen.cDepthBits, c.chosenDepth) << what;
    // Set once for the window's life: the same format again is accepted, another is not.
    EXPECT_EQ(GetPixelFormat(hdc), 0) << what;
    EXPECT_TRUE(SetPixelFormat(hdc, index, &request)) << what;
    EXPECT_EQ(GetPixelFormat(hdc), index) << what;
    EXPECT_TRUE(SetPixelFormat(hdc, index, &request)) << what;
    EXPECT_FALSE(SetPixelFormat(hdc, index == 1 ? 2 : 1, &request)) << what;
    EXPECT_EQ(DescribePixelFormat(hdc, count + 1, sizeof chosen, &chosen), 0) << what;
  }
}

TEST_F(Graphics, InjectedFailuresAreReportedAsThePlatformReportsThem) {
  enum Failure { kNone, kChoose, kSet, kContext };
  for (Failure f : {kNone, kChoose, kSet, kContext}) {
    headless::Config config;
    config.failChoosePixelFormat = f == kChoose;
    config.failSetPixelFormat = f == kSet;
    config.failCreateContext = f == kContext;
    Start(config);
    HWND hwnd = NewWindow();
    HDC hdc = GetDC(hwnd);
    EXPECT_EQ(wglCreateContext(hdc), nullptr) << f;  // no pixel format yet
    const PIXELFORMATDESCRIPTOR request = WindowRequest();
    const int index = ChoosePixelFormat(hdc, &request);
    EXPECT_EQ(index == 0, f == kChoose) << f;
    if (index == 0) continue;
    const BOOL set = SetPixelFormat(hdc, index, &request);
    EXPECT_EQ(set == FALSE, f == kSet) << f;
    if (!set) {
      EXPECT_EQ(GetPixelFormat(hdc), 0) << f;
      EXPECT_EQ(wglCreateContext(hdc), nullptr) << f;
      continue;
    }
    HGLRC context = wglCreateContext(hdc);
    EXPECT_EQ(context == nullptr, f == kContext) << f;
    if (context == nullptr) continue;
    EXPECT_TRUE(wglMakeCurrent(hdc, context));
    EXPECT_EQ(wglGetCurrentContext(), context);
    EXPECT_EQ(wglGetCurrentDC(), hdc);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_FALSE(wglDeleteContext(context));
  }
}

// The 3-3-2 palette a program builds for a format that needs one.
HPALETTE RampPalette() {
  std::vector<uint8_t> storage(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    palette->palPalEntry[i].peRed = static_cast<BYTE>((i & 7) * 255 / 7);
    palette->palPalEntry[i].peGreen = static_cast<BYTE>(((i >> 3) & 7) * 255 / 7);
    palette->palPalEntry[i].peBlue = static_cast<BYTE>(((i >> 6) & 3) * 255 / 3);
    palette->palPalEntry[i].peFlags = 0;
  }
  return CreatePalette(palette);
}

uint8_t Quantised(uint8_t value, int bits) {
  const int kept = value >> (8 - bits);
  return static_cast<uint8_t>((kept << (8 - bits)) | (kept >> (2 * bits - 8)));
}

TEST_F(Graphics, ThePresentedFrameShowsWhatTheScreenCan) {
  const uint8_t r = 200, g = 100, b = 50;
  struct Case {
    int depth;
    bool palette;
  };
  for (Case c : {Case{32, false}, Case{24, false}, Case{16, false}, Case{15, false}, Case{8, true},
                 Case{8, false}}) {
    StartScreen(c.depth);
    HWND hwnd = NewWindow();
    HDC hdc = nullptr;
    ASSERT_NE(StartGL(hwnd, &hdc), nullptr) << c.depth;
    if (c.palette) {
      HPALETTE palette = RampPalette();
      ASSERT_NE(palette, nullptr);
      SelectPalette(hdc, palette, FALSE);
      EXPECT_EQ(RealizePalette(hdc), 256u);  // the active window loads the screen's palette
    }
    DrawSolid(hdc, r, g, b);
    const headless::Frame* frame = headless::LastFrame(hwnd);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 92);
    ASSERT_EQ(frame->height, 53);
    uint8_t want[3] = {r, g, b};
    if (c.depth == 16) {
      want[0] = Quantised(r, 5), want[1] = Quantised(g, 6), want[2] = Quantised(b, 5);
    } else if (c.depth == 15) {
      want[0] = Quantised(r, 5), want[1] = Quantised(g, 5), want[2] = Quantised(b, 5);
    } else if (c.depth == 8 && c.palette) {
      const BYTE code = layer::PixelValue332(r, g, b);
      want[0] = static_cast<uint8_t>((code & 7) * 255 / 7);
      want[1] = static_cast<uint8_t>(((code >> 3) & 7) * 255 / 7);
      want[2] = static_cast<uint8_t>(((code >> 6) & 3) * 255 / 3);
    }
    if (c.depth == 8 && !c.palette) {
      // No palette realised: the nearest of the screen's static colours.
      bool isStatic = false;
      for (const PALETTEENTRY& e : layer::kDefaultPaletteColours) {
        isStatic = isStatic || (frame->rgb[0] == e.peRed && frame->rgb[1] == e.peGreen && frame->rgb[2] == e.peBlue);
      }
      EXPECT_TRUE(isStatic);
      std::copy(frame->rgb.begin(), frame->rgb.begin() + 3, want);
    }
    size_t wrong = 0;
    for (size_t i = 0; i < frame->rgb.size(); i += 3) {
      if (frame->rgb[i] != want[0] || frame->rgb[i + 1] != want[1] || frame->rgb[i + 2] != want[2]) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << "depth " << c.depth << " palette " << c.palette << ": " << int(frame->rgb[0]) << ","
                         << int(frame->rgb[1]) << "," << int(frame->rgb[2]);
  }
}

TEST_F(Graphics, PaletteMessagesComeOnlyOnPaletteScreens) {
  for (int depth : {8, 16, 32}) {
    StartScreen(depth);
    HWND hwnd = NewWindow();  // created visible: activated
    HDC hdc = nullptr;
    ASSERT_NE(StartGL(hwnd, &hdc), nullptr);
    const bool paletteScreen = depth == 8;
    EXPECT_EQ(CountOf(hwnd, WM_QUERYNEWPALETTE), paletteScreen ? 1 : 0) << depth;
    headless::GivePaletteFocus(hwnd);
    EXPECT_EQ(CountOf(hwnd, WM_QUERYNEWPALETTE), paletteScreen ? 2 : 0) << depth;

    gLog.clear();
    headless::ChangePaletteElsewhere();
    std::vector<Logged> changes;
    for (const Logged& l : gLog) {
      if (l.msg == WM_PALETTECHANGED) changes.push_back(l);
    }
    ASSERT_EQ(changes.size(), paletteScreen ? 1u : 0u) << depth;
    if (paletteScreen) {
      EXPECT_NE(reinterpret_cast<HWND>(changes[0].wParam), hwnd);
    }

    // The window's own realisation tells every window, naming the window.
    gLog.clear();
    HPALETTE palette = RampPalette();
    SelectPalette(hdc, palette, FALSE);
    EXPECT_EQ(RealizePalette(hdc), paletteScreen ? 256u : 0u) << depth;
    changes.clear();
    for (const Logged& l : gLog) {
      if (l.msg == WM_PALETTECHANGED) changes.push_back(l);
    }
    ASSERT_EQ(changes.size(), paletteScreen ? 1u : 0u) << depth;
    if (paletteScreen) {
      EXPECT_EQ(reinterpret_cast<HWND>(changes[0].wParam), hwnd);
    }
    // Realising the same colours again changes nothing on the screen.
    gLog.clear();
    UnrealizeObject(palette);
    SelectPalette(hdc, palette, FALSE);
    RealizePalette(hdc);
    EXPECT_EQ(CountOf(hwnd, WM_PALETTECHANGED), 0) << depth;
  }
}

TEST_F(Graphics, ABackgroundWindowsPaletteIsMappedToTheScreensColours) {
  StartScreen(8);
  HWND hwnd = NewWindow();
  HWND front = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 100, 100);
  ASSERT_EQ(GetActiveWindow(), front);
  HDC hdc = nullptr;
  ASSERT_NE(StartGL(hwnd, &hdc), nullptr);
  SelectPalette(hdc, RampPalette(), FALSE);
  EXPECT_EQ(RealizePalette(hdc), 0u);  // not the active window: nothing loaded
  DrawSolid(hdc, 200, 100, 50);
  const headless::Frame* frame = headless::LastFrame(hwnd);
  ASSERT_NE(frame, nullptr);
  bool isStatic = false;
  for (const PALETTEENTRY& e : layer::kDefaultPaletteColours) {
    isStatic = isStatic || (frame->rgb[0] == e.peRed && frame->rgb[1] == e.peGreen && frame->rgb[2] == e.peBlue);
  }
  EXPECT_TRUE(isStatic) << int(frame->rgb[0]) << "," << int(frame->rgb[1]) << "," << int(frame->rgb[2]);
}

}  // namespace
}  // namespace layer_test
