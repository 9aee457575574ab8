// The control panel of the real program, as the headless screen shows it:
// the classic look of its background, buttons and statics, the held-down
// button, the icon, the wrapped and accented text, and the same pixels on
// every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/input.h"
#include "platform/core/window_queries.h"
#include "resources/resource_ids.h"
#include "tests/app/program_harness.h"
#include "tests/app/scenario.h"
#include "tests/platform/painter/picture_probe.h"

namespace {

using namespace app_test;
using namespace painter_test;

// The credit line as the program's template has it, in the ANSI code page,
// and the same with a plain o for its ó.
const char kCreditAnsi[] = "Kelvane: una \xF3rbita el\xEDptica, sus dos focos y la directriz";
const char kCreditPlainO[] = "Kelvane: una orbita el\xEDptica, sus dos focos y la directriz";
const char kNumbersText[] = "Numbers are :distances , excentricity * 10E04, sum of distances, and steps";

HWND CreditStatic() {
  for (HWND child : layer::ChildWindows(Panel())) {
    layer::WindowInfo info;
    if (layer::GetWindowInfo(child, &info) && info.title.rfind("Kelvane:", 0) == 0) return child;
  }
  return nullptr;
}

POINT PauseCentre() {
  RECT r;
  GetWindowRect(GetDlgItem(Panel(), IDC_PAUSE), &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// One run: the panel at rest, while PAUSA - REST is held down, after its
// release, and with the credit line's text given again without and with its
// first accent.
ProgramOutcome RunPanel() {
  return RunProgram(SmallScreen(), [] {
    headless::At(150, [] {
      KeepPicture(Panel(), "idle");
      char text[128] = "";
      GetWindowTextA(CreditStatic(), text, sizeof text);
      if (std::strcmp(text, kCreditAnsi) != 0) Fault(std::string("the credit line reads '") + text + "'");
    });
    headless::At(160, [] { layer::InputMouseButton(PauseCentre(), true); });
    headless::At(250, [] { KeepPicture(Panel(), "pressed"); });
    headless::At(260, [] { layer::InputMouseButton(PauseCentre(), false); });
    headless::At(350, [] { KeepPicture(Panel(), "released"); });
    headless::At(360, [] { SetWindowTextA(CreditStatic(), kCreditPlainO); });
    headless::At(450, [] { KeepPicture(Panel(), "plain"); });
    headless::At(460, [] { SetWindowTextA(CreditStatic(), kCreditAnsi); });
    headless::At(550, [] { KeepPicture(Panel(), "accents again"); });
    headless::At(560, [] { Perform(Do::kEscape); });
  });
}

Picture PictureOf(const KeptPicture& kept) { return Picture{kept.width, kept.height, kept.rgb}; }

class PanelPicture : public testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = std::make_unique<ProgramOutcome>(RunPanel()); }
  static void TearDownTestSuite() { run_.reset(); }

  void SetUp() override {
    ExpectCleanReturn(*run_);
    for (const char* label : {"idle", "pressed", "released", "plain", "accents again"}) {
      ASSERT_NE(run_->FindPicture(label), nullptr) << label;
    }
    idle_ = run_->FindPicture("idle");
    ASSERT_GT(idle_->width, 0);
    ASSERT_EQ(idle_->rgb.size(), static_cast<size_t>(idle_->width * idle_->height * 3));
  }

  const KeptControl& Control(int id, const char* title = nullptr) const {
    const KeptControl* c = idle_->Control(id, title);
    EXPECT_NE(c, nullptr) << id;
    static const KeptControl none;
    return c != nullptr ? *c : none;
  }

  static std::unique_ptr<ProgramOutcome> run_;
  const KeptPicture* idle_ = nullptr;
};

std::unique_ptr<ProgramOutcome> PanelPicture::run_;

// Outside its visible controls the panel is the button face, also where the
// hidden zoom and pan buttons lie.
TEST_F(PanelPicture, BackgroundIsTheButtonFaceAndHiddenButtonsAreNotDrawn) {
  const Picture p = PictureOf(*idle_);
  int hiddenPixelsSeen = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      bool onVisible = false, onHidden = false;
      for (const KeptControl& c : idle_->controls) {
        if (!Contains(c.window, x, y)) continue;
        (c.visible ? onVisible : onHidden) = true;
      }
      if (onVisible) continue;
      if (onHidden) ++hiddenPixelsSeen;
      ASSERT_EQ(p.At(x, y), kFace) << "at " << x << ", " << y << (onHidden ? " (under a hidden button)" : "");
    }
  }
  for (int id : {IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_PAN_MORE, IDC_PAN_LESS}) EXPECT_FALSE(Control(id).visible) << id;
  EXPECT_GT(hiddenPixelsSeen, 100);
}

// PAUSA - REST is a plain push button: white above and left, black below and
// right, and inside that the face above and left, dark grey below and right.
// REDRAW, the default button, has a black frame around the same edges.
TEST_F(PanelPicture, ButtonEdgesAndTheDefaultButtonsFrame) {
  const Picture p = PictureOf(*idle_);
  const RECT pause = Control(IDC_PAUSE, "PAUSA - REST").window;
  {
    SCOPED_TRACE("PAUSA - REST");
    ExpectEdge(p, pause, kWhite, kBlack);
    ExpectEdge(p, Inset(pause, 1), kFace, kGrey);
  }
  const RECT redraw = Control(IDC_REDRAW, "REDRAW").window;
  {
    SCOPED_TRACE("REDRAW");
    ExpectFrame(p, redraw, kBlack);
    ExpectEdge(p, Inset(redraw, 1), kWhite, kBlack);
    ExpectEdge(p, Inset(redraw, 2), kFace, kGrey);
  }
  // Each label is in the middle of its button.
  for (const RECT& r : {pause, redraw}) {
    const auto ink = InkIn(p, Inset(r, 3));
    ASSERT_FALSE(ink.empty());
    int left = r.right, right = r.left, top = r.bottom, bottom = r.top;
    for (const auto& [x, y] : ink) {
      left = std::min(left, x), right = std::max(right, x + 1);
      top = std::min(top, y), bottom = std::max(bottom, y + 1);
    }
    EXPECT_NEAR((left + right) / 2.0, (r.left + r.right) / 2.0, 2.0);
    EXPECT_NEAR((top + bottom) / 2.0, (r.top + r.bottom) / 2.0, 3.0);
  }
}

// Held down, PAUSA - REST is sunken: a black frame around a dark grey one,
// the label a pixel lower and to the right; nothing else changes, and the
// release gives back the picture at rest.
TEST_F(PanelPicture, HeldDownButtonLooksPressed) {
  const Picture idle = PictureOf(*idle_);
  const Picture pressed = PictureOf(*run_->FindPicture("pressed"));
  const RECT r = Control(IDC_PAUSE).window;
  ExpectFrame(pressed, r, kBlack);
  ExpectFrame(pressed, Inset(r, 1), kGrey);
  std::set<std::pair<int, int>> moved;
  for (const auto& [x, y] : InkIn(idle, Inset(r, 3))) moved.insert({x + 1, y + 1});
  EXPECT_EQ(InkIn(pressed, Inset(r, 3)), moved);
  for (int y = 0; y < idle.height; ++y) {
    for (int x = 0; x < idle.width; ++x) {
      if (Contains(r, x, y)) continue;
      ASSERT_EQ(pressed.At(x, y), idle.At(x, y)) << "at " << x << ", " << y;
    }
  }
  EXPECT_EQ(run_->FindPicture("released")->rgb, idle_->rgb);
}

// Both text statics: a one-pixel black border (WS_BORDER), inside it the
// half-sunken edge (dark grey above and left, white below and right), and
// their text in lines broken between words: at least two lines, each
// starting at the left of the control, all ink inside it.
TEST_F(PanelPicture, SunkenStaticsWithWrappedText) {
  const Picture p = PictureOf(*idle_);
  for (const char* text : {kCreditAnsi, kNumbersText}) {
    SCOPED_TRACE(text);
    const KeptControl& c = Control(IDC_STATIC, text);
    EXPECT_EQ(c.client.left, c.window.left + 1);
    ExpectFrame(p, c.window, kBlack);
    ExpectEdge(p, c.client, kGrey, kWhite);
    const RECT content = Inset(c.client, 1);
    const auto bands = InkRowBands(p, content);
    ASSERT_GE(bands.size(), 2u);
    for (const auto& [top, bottom] : bands) {
      int left = content.right;
      for (int y = top; y < bottom; ++y) {
        for (int x = content.left; x < content.right; ++x) {
          if (IsInk(p.At(x, y))) left = std::min(left, x);
        }
      }
      EXPECT_LE(left, content.left + 2) << "the line at rows " << top << "-" << bottom;
    }
    // The text stays off the frame: the edge lines hold no ink.
    EXPECT_TRUE(InkIn(p, RECT{content.left, content.bottom - 1, content.right, content.bottom}).empty());
  }
}

// The icon static shows the program's icon from the top left of its inside;
// its frame takes the rest of its 32 x 32 pixels, as on the platform, where
// the control is sized to the icon and the icon drawn in its client area.
TEST_F(PanelPicture, IconPixelsAtTheirPlace) {
  headless::Reset();
  const layer::IconImage* icon =
      layer::IconOf(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_KELVANE)));
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->width, 32);
  const KeptControl* c = nullptr;
  for (const KeptControl& k : idle_->controls) {
    if ((k.style & 0x1F) == SS_ICON) c = &k;
  }
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->window.right - c->window.left, 32);
  EXPECT_EQ(c->window.bottom - c->window.top, 32);
  const Picture p = PictureOf(*idle_);
  ExpectFrame(p, c->window, kBlack);
  const RECT inside = Inset(c->client, 1);
  int opaque = 0;
  for (int y = inside.top; y < inside.bottom; ++y) {
    for (int x = inside.left; x < inside.right; ++x) {
      const uint32_t argb = icon->argb[static_cast<size_t>((y - inside.top) * 32 + (x - inside.left))];
      const int a = static_cast<int>(argb >> 24);
      const auto over = [a](int source, int face) { return (source * a + face * (255 - a) + 127) / 255; };
      const Rgb expected = {over((argb >> 16) & 0xFF, kFace.r), over((argb >> 8) & 0xFF, kFace.g),
                            over(argb & 0xFF, kFace.b)};
      const Rgb shown = p.At(x, y);
      if (a == 255) ++opaque;
      const int tolerance = a == 0 || a == 255 ? 0 : 1;  // blending may round either way
      ASSERT_NEAR(shown.r, expected.r, tolerance) << "at " << x << ", " << y;
      ASSERT_NEAR(shown.g, expected.g, tolerance) << "at " << x << ", " << y;
      ASSERT_NEAR(shown.b, expected.b, tolerance) << "at " << x << ", " << y;
    }
  }
  EXPECT_GT(opaque, 200);
}

// The template's credit line reaches the screen with its accents. Given
// again with a plain o for its ó, only the accent goes: every pixel that
// changes lies in the first line, above the letter beneath it (ó and o are
// equally wide). Given again in the ANSI code page, the picture is the
// template's own again.
TEST_F(PanelPicture, AccentedLettersAreDrawn) {
  const Picture idle = PictureOf(*idle_);
  const Picture plain = PictureOf(*run_->FindPicture("plain"));
  const RECT content = Inset(Control(IDC_STATIC, kCreditAnsi).client, 1);
  const auto lines = InkRowBands(plain, content);
  ASSERT_FALSE(lines.empty());
  const auto [firstTop, firstBottom] = lines.front();
  // The topmost ink of the unaccented first line in a column (its bottom when none).
  const auto letterTop = [&](int x) {
    for (int y = firstTop; y < firstBottom; ++y) {
      if (IsInk(plain.At(x, y))) return y;
    }
    return firstBottom;
  };
  int differing = 0;
  for (int y = 0; y < idle.height; ++y) {
    for (int x = 0; x < idle.width; ++x) {
      if (idle.At(x, y) == plain.At(x, y)) continue;
      ++differing;
      ASSERT_TRUE(Contains(content, x, y)) << "at " << x << ", " << y;
      ASSERT_GE(y, firstTop) << "at " << x << ", " << y;
      ASSERT_LT(y, letterTop(x)) << "at " << x << ", " << y;
    }
  }
  EXPECT_GE(differing, 4);
  EXPECT_EQ(run_->FindPicture("accents again")->rgb, idle_->rgb);
}

// The panel at rest in a run of its own, after `prepare` (in the child).
std::vector<uint8_t> PanelOfAnotherRun(const std::function<void()>& prepare) {
  const ProgramOutcome again = RunProgram(SmallScreen(), [&prepare] {
    prepare();
    headless::At(150, [] { KeepPicture(Panel(), "idle"); });
    headless::At(160, [] { Perform(Do::kEscape); });
  });
  ExpectCleanReturn(again);
  const KeptPicture* picture = again.FindPicture("idle");
  return picture != nullptr ? picture->rgb : std::vector<uint8_t>();
}

// Another run, another process: the same pixels.
TEST_F(PanelPicture, SamePixelsOnEveryRun) { EXPECT_TRUE(PanelOfAnotherRun([] {}) == idle_->rgb); }

// A user's font settings that ask for other rasterisation (no anti-aliasing,
// subpixel order, full hinting) change nothing.
TEST_F(PanelPicture, SamePixelsWhateverTheUsersFontSettings) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::path(testing::TempDir()) / "kelvane-fonts-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path home = pattern;
  fs::create_directories(home / "fontconfig");
  std::ofstream(home / "fontconfig" / "fonts.conf") << R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>rgb</const></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
  </match>
</fontconfig>
)";
  const std::vector<uint8_t> picture = PanelOfAnotherRun([&home] { setenv("XDG_CONFIG_HOME", home.c_str(), 1); });
  std::error_code ignored;
  fs::remove_all(home, ignored);
  EXPECT_TRUE(picture == idle_->rgb);
}

}  // namespace
