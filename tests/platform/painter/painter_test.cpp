// The painter on the headless screen, without the program: message boxes,
// button labels, the screen's depth, and canvases that give the same picture
// whichever part is painted and in whatever order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/core/window_queries.h"
#include "platform/formats/palette_present.h"
#include "platform/headless/headless.h"
#include "platform/painter/painter.h"
#include "tests/platform/painter/painter_test_ids.h"
#include "tests/platform/painter/picture_probe.h"

namespace {

using namespace painter_test;

constexpr DWORD kStaticTypeMask = 0x1F;

RECT Local(const RECT& screen, const RECT& client) {
  return RECT{screen.left - client.left, screen.top - client.top, screen.right - client.left,
              screen.bottom - client.top};
}

struct Control {
  layer::WindowInfo info;
  RECT window = {}, client = {};  // in the top-level window's client coordinates
  layer::IconImage icon;          // SS_ICON statics
};

// A top-level window's picture as the screen shows it, and its controls.
struct Shot {
  Picture picture;
  std::vector<Control> controls;

  const Control* Find(bool (*match)(const layer::WindowInfo&)) const {
    for (const Control& c : controls) {
      if (match(c.info)) return &c;
    }
    return nullptr;
  }
  const Control* WithId(int id) const {
    for (const Control& c : controls) {
      if (c.info.id == id) return &c;
    }
    return nullptr;
  }
  // Outside every visible control the picture is `background`.
  void ExpectBackground(const Rgb& background) const {
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        bool covered = false;
        for (const Control& c : controls) covered = covered || (c.info.visible && Contains(c.window, x, y));
        if (covered) continue;
        ASSERT_EQ(picture.At(x, y), background) << "at " << x << ", " << y;
      }
    }
  }
};

Shot TakeShot(HWND window) {
  Shot shot;
  shot.picture.rgb = headless::ScreenPicture(window, &shot.picture.width, &shot.picture.height);
  const RECT client = headless::ClientRect(window);
  for (HWND child : layer::ChildWindows(window)) {
    Control c;
    if (!layer::GetWindowInfo(child, &c.info)) continue;
    c.window = Local(c.info.windowRect, client);
    c.client = Local(c.info.clientRect, client);
    if (c.info.icon != nullptr) c.icon = *c.info.icon;
    shot.controls.push_back(c);
  }
  return shot;
}

HWND OpenMessageBox() {
  for (HWND h : layer::TopLevelWindows()) {
    layer::WindowInfo info;
    if (layer::GetWindowInfo(h, &info) && info.kind == layer::WindowKind::kMessageBox) return h;
  }
  return nullptr;
}

// An error box, as the program shows one, on a fresh screen of `depth` bits;
// its picture taken while it is open.
Shot ErrorBoxShot(const char* text, int depth) {
  headless::Config config;
  config.screenDepth = depth;
  headless::Reset(config);
  Shot shot;
  headless::OnMessageBox([&shot](const headless::MessageBoxRecord& box) {
    headless::At(box.timeMs + 100, [&shot] { shot = TakeShot(OpenMessageBox()); });
  });
  const headless::RunResult run = headless::Run([text] {
    return MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR) == IDOK ? 0 : 1;
  });
  EXPECT_EQ(run.reason, headless::EndReason::kReturned) << run.message;
  EXPECT_EQ(run.exitCode, 0);
  return shot;
}

bool IsIcon(const layer::WindowInfo& w) {
  return w.kind == layer::WindowKind::kStatic && (w.style & kStaticTypeMask) == SS_ICON;
}
bool IsText(const layer::WindowInfo& w) {
  return w.kind == layer::WindowKind::kStatic && (w.style & kStaticTypeMask) != SS_ICON;
}

// The bounding box of the ink within r, empty when there is none.
RECT InkBox(const Picture& p, const RECT& r) {
  RECT box = {r.right, r.bottom, r.left, r.top};
  for (const auto& [x, y] : InkIn(p, r)) {
    box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
               std::max<LONG>(box.bottom, y + 1)};
  }
  return box;
}

// The pixels of r, row by row.
std::vector<Rgb> Region(const Picture& p, const RECT& r) {
  std::vector<Rgb> pixels;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) pixels.push_back(p.At(x, y));
  }
  return pixels;
}

// The error box: its text in two lines inside the text static, the error
// icon's image in the icon static, and OK as the default button with its
// label in the middle; the face everywhere else.
TEST(MessageBoxPicture, TextOkButtonAndErrorIcon) {
  const Shot shot = ErrorBoxShot("wglCreateContext failed\nThe program ends.", 32);
  ASSERT_FALSE(shot.picture.rgb.empty());
  shot.ExpectBackground(kFace);
  const Picture& p = shot.picture;

  const Control* icon = shot.Find(IsIcon);
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->icon.width, 32);
  int opaque = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const uint32_t argb = icon->icon.argb[static_cast<size_t>(y * 32 + x)];
      ASSERT_TRUE(argb >> 24 == 0 || argb >> 24 == 255);
      const Rgb expected = argb >> 24 == 0 ? kFace
                                           : Rgb{static_cast<int>((argb >> 16) & 0xFF),
                                                 static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
      opaque += argb >> 24 == 255;
      ASSERT_EQ(p.At(icon->client.left + x, icon->client.top + y), expected) << x << ", " << y;
    }
  }
  EXPECT_GT(opaque, 100);

  const Control* text = shot.Find(IsText);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(InkRowBands(p, text->window).size(), 2u);
  EXPECT_EQ(InkIn(p, text->window).size(), InkIn(p, RECT{0, 0, p.width, p.height}).size() -
                                               InkIn(p, shot.WithId(IDOK)->window).size() -
                                               InkIn(p, icon->window).size());

  const Control* ok = shot.WithId(IDOK);
  ASSERT_NE(ok, nullptr);
  ExpectFrame(p, ok->window, kBlack);
  ExpectEdge(p, Inset(ok->window, 1), kWhite, kBlack);
  ExpectEdge(p, Inset(ok->window, 2), kFace, kGrey);
  const RECT label = InkBox(p, Inset(ok->window, 3));
  ASSERT_LT(label.left, label.right);
  EXPECT_NEAR((label.left + label.right) / 2.0, (ok->window.left + ok->window.right) / 2.0, 2.0);
  EXPECT_NEAR((label.top + label.bottom) / 2.0, (ok->window.top + ok->window.bottom) / 2.0, 3.0);
}

// What the screen shows of a layer window follows its depth, as frames do:
// the same on 24 as on 32 bits, each channel cut to its bits on 16 (5-6-5)
// and 15 (5-5-5) bits; on 8 bits, with no palette of its own, each pixel's
// 3-3-2 colour shown as the nearest of the default palette's colours.
TEST(MessageBoxPicture, ShownAtTheScreensDepth) {
  const char* const text = "gluNewQuadric failed";
  const Shot full = ErrorBoxShot(text, 32);
  ASSERT_FALSE(full.picture.rgb.empty());
  EXPECT_EQ(ErrorBoxShot(text, 24).picture.rgb, full.picture.rgb);

  const auto cut = [](int v, int bits) {
    const int kept = v >> (8 - bits);
    return (kept << (8 - bits)) | (kept >> (2 * bits - 8));
  };
  for (const auto& [depth, greenBits] : std::vector<std::pair<int, int>>{{16, 6}, {15, 5}}) {
    SCOPED_TRACE(depth);
    const Shot low = ErrorBoxShot(text, depth);
    ASSERT_EQ(low.picture.rgb.size(), full.picture.rgb.size());
    for (int y = 0; y < full.picture.height; ++y) {
      for (int x = 0; x < full.picture.width; ++x) {
        const Rgb c = full.picture.At(x, y);
        ASSERT_EQ(low.picture.At(x, y), (Rgb{cut(c.r, 5), cut(c.g, greenBits), cut(c.b, 5)})) << x << ", " << y;
      }
    }
  }

  const Shot palette = ErrorBoxShot(text, 8);
  ASSERT_EQ(palette.picture.rgb.size(), full.picture.rgb.size());
  std::set<Rgb> defaults;
  for (const PALETTEENTRY& e : layer::kDefaultPaletteColours) defaults.insert(Rgb{e.peRed, e.peGreen, e.peBlue});
  for (int y = 0; y < palette.picture.height; ++y) {
    for (int x = 0; x < palette.picture.width; ++x) {
      const Rgb c = full.picture.At(x, y);
      const uint8_t rgba[4] = {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), 255};
      uint8_t shown[3];
      layer::PresentOnPaletteScreen(rgba, 1, nullptr, 0, shown);
      ASSERT_EQ(palette.picture.At(x, y), (Rgb{shown[0], shown[1], shown[2]})) << x << ", " << y;
      ASSERT_EQ(defaults.count(palette.picture.At(x, y)), 1u) << x << ", " << y;
    }
  }
  // Black text and the white and black edges keep their colours.
  EXPECT_EQ(palette.picture.At(full.WithId(IDOK)->window.left, full.WithId(IDOK)->window.top), kBlack);
  EXPECT_EQ(palette.picture.At(full.WithId(IDOK)->window.left + 1, full.WithId(IDOK)->window.top + 1), kWhite);
}

INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The tests' dialog of labelled buttons, shown and painted on a fresh screen.
class ButtonsDialog : public testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    dialog_ = CreateDialogParamA(nullptr, "BUTTONS", nullptr, QuietDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    UpdateWindow(dialog_);
  }
  Shot Take() const { return TakeShot(dialog_); }

  HWND dialog_ = nullptr;
};

// "&Yes" shows as "Yes": the two equal buttons have the same pixels.
TEST_F(ButtonsDialog, MnemonicMarkIsNotShown) {
  const Shot shot = Take();
  const RECT marked = shot.WithId(kIdMarkedYes)->window;
  const RECT plain = shot.WithId(kIdPlainYes)->window;
  ASSERT_EQ(marked.right - marked.left, plain.right - plain.left);
  EXPECT_FALSE(InkIn(shot.picture, Inset(plain, 3)).empty());
  EXPECT_EQ(Region(shot.picture, marked), Region(shot.picture, plain));
}

// A disabled button's label is grey with a white copy a pixel down and
// right showing below it, never black; enabled again, it looks like its
// enabled twin.
TEST_F(ButtonsDialog, DisabledLabelIsGreyAndEmbossed) {
  const Shot shot = Take();
  const RECT off = shot.WithId(kIdDisabled)->window;
  const RECT on = shot.WithId(kIdEnabled)->window;
  EXPECT_FALSE(InkIn(shot.picture, Inset(on, 3)).empty());
  int grey = 0, lit = 0;
  for (const Rgb& c : Region(shot.picture, Inset(off, 3))) {
    ASSERT_GE(c.r + c.g + c.b, 3 * 128);
    grey += c == kGrey;
    lit += c.r + c.g + c.b > kFace.r + kFace.g + kFace.b;
  }
  EXPECT_GT(grey, 10);
  EXPECT_GT(lit, 10);

  EnableWindow(GetDlgItem(dialog_, kIdDisabled), TRUE);
  UpdateWindow(GetDlgItem(dialog_, kIdDisabled));
  const Shot enabled = Take();
  EXPECT_EQ(Region(enabled.picture, off), Region(enabled.picture, on));
}

// However a part of the dialog is repainted (one button's own paint, or the
// dialog's erase and paint across several controls) the picture stays the same.
TEST_F(ButtonsDialog, RepaintingAnyPartGivesTheSamePicture) {
  const Shot before = Take();
  HWND button = GetDlgItem(dialog_, kIdPlainYes);
  InvalidateRect(button, nullptr, FALSE);
  UpdateWindow(button);
  EXPECT_EQ(Take().picture.rgb, before.picture.rgb);
  const RECT across = {5, 5, 150, 40};
  InvalidateRect(dialog_, &across, TRUE);
  UpdateWindow(dialog_);
  EXPECT_EQ(Take().picture.rgb, before.picture.rgb);
}

// The RGB of a canvas (RGB24, 0x00RRGGBB native).
// The root's canvas as the back-ends read it, row by row; every pixel opaque.
Picture CanvasPicture(const painter::Canvases& canvases, HWND root) {
  Picture p;
  EXPECT_TRUE(canvases.CanvasSize(root, &p.width, &p.height));
  std::vector<uint8_t> rgba(static_cast<size_t>(p.width) * 4);
  for (int y = 0; y < p.height; ++y) {
    canvases.ReadRow(root, 0, y, p.width, rgba.data());
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* q = &rgba[static_cast<size_t>(x) * 4];
      EXPECT_EQ(q[3], 0xFF) << x << "," << y;
      p.rgb.insert(p.rgb.end(), q, q + 3);
    }
  }
  return p;
}

bool HasCanvas(const painter::Canvases& canvases, HWND root) {
  int width = 0, height = 0;
  return canvases.CanvasSize(root, &width, &height);
}

// A size no canvas can be made at (wider than cairo's images go): said once
// on standard error, refused, and drawn again once the size is usable.
TEST_F(ButtonsDialog, ACanvasThatCannotBeMadeIsSaidOnceAndRefused) {
  painter::Canvases canvases;
  HWND root = nullptr;
  RECT changed = {};
  SetWindowPos(dialog_, nullptr, 0, 0, 40000, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  testing::internal::CaptureStderr();
  const bool painted = canvases.Paint(dialog_, RECT{0, 0, 10, 10}, &root, &changed);
  const bool filledToo = canvases.Fill(dialog_, RECT{0, 0, 10, 10}, RGB(1, 2, 3), &root, &changed);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(painted);
  EXPECT_FALSE(filledToo);
  EXPECT_FALSE(HasCanvas(canvases, dialog_));
  EXPECT_NE(said.find("cannot make a "), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  SetWindowPos(dialog_, nullptr, 0, 0, 300, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(canvases.Paint(dialog_, RECT{0, 0, 10, 10}, &root, &changed));
  EXPECT_TRUE(HasCanvas(canvases, dialog_));
}

// A canvas of its own: made whole on the first paint, however small the
// area; then only the area is repainted; a background fill shows around the
// controls; a new size makes it whole again; windows the layer does not draw
// are refused.
TEST_F(ButtonsDialog, CanvasesOfTheirOwn) {
  const Shot screen = Take();
  painter::Canvases canvases;
  HWND button = GetDlgItem(dialog_, kIdPlainYes);
  HWND root = nullptr;
  RECT changed = {};
  ASSERT_TRUE(canvases.Paint(button, RECT{0, 0, 5, 5}, &root, &changed));
  EXPECT_EQ(root, dialog_);
  EXPECT_TRUE(changed.left == 0 && changed.top == 0 && changed.right == screen.picture.width &&
              changed.bottom == screen.picture.height);
  ASSERT_TRUE(HasCanvas(canvases, dialog_));
  EXPECT_EQ(CanvasPicture(canvases, dialog_).rgb, screen.picture.rgb);

  const RECT place = screen.WithId(kIdPlainYes)->client;
  ASSERT_TRUE(canvases.Paint(button, RECT{1, 2, 6, 7}, &root, &changed));
  EXPECT_TRUE(changed.left == place.left + 1 && changed.top == place.top + 2 && changed.right == place.left + 6 &&
              changed.bottom == place.top + 7);

  ASSERT_TRUE(canvases.Fill(dialog_, RECT{0, 0, screen.picture.width, screen.picture.height}, RGB(10, 20, 30),
                            &root, &changed));
  const Picture filled = CanvasPicture(canvases, dialog_);
  EXPECT_EQ(filled.At(1, 1), (Rgb{10, 20, 30}));
  EXPECT_EQ(Region(filled, place), Region(screen.picture, place));

  SetWindowPos(dialog_, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(canvases.Paint(button, RECT{0, 0, 5, 5}, &root, &changed));
  const RECT client = headless::ClientRect(dialog_);
  EXPECT_EQ(CanvasPicture(canvases, dialog_).width, client.right - client.left);
  EXPECT_EQ(changed.right, client.right - client.left);
  EXPECT_EQ(changed.bottom, client.bottom - client.top);

  canvases.Drop(dialog_);
  EXPECT_FALSE(HasCanvas(canvases, dialog_));

  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Drawn by the program";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND own = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(canvases.Paint(own, RECT{0, 0, 5, 5}, &root, &changed));
  EXPECT_FALSE(canvases.Fill(own, RECT{0, 0, 5, 5}, RGB(0, 0, 0), &root, &changed));
  EXPECT_FALSE(HasCanvas(canvases, own));
}

}  // namespace
