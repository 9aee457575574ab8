/*
 * Checks the format lists that PixelFormatsForScreen offers for each screen depth, and how
 * ChooseClosestPixelFormat picks from a list for a given request. The first two tests fix the
 * shape of each list: eight RGBA formats at true-colour depths, sixteen on an 8-bit screen, and
 * none below that. ExpectChoice runs the chooser and checks only the Expected fields not left at
 * -1; Want and Nothing build those expectations. The table cases start from WindowRequest and
 * change one thing each, while the mixed-list test uses small hand-built lists so that each one
 * isolates a single selection rule.
 */
#include "platform/formats/pixel_formats.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/window_request.h"

namespace layer {
namespace {

TEST(PixelFormats, TrueColourScreensOfferTheirOwnDepth) {
  // A format carries all three bits only when the masked flags equal the mask, so a single missing
  // bit fails the check.
  const DWORD required = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT;
  struct Layout {
    int depth, red, redShift, green, greenShift, blue, blueShift;
  };
  // 15 bits is 5-5-5 with red at bit 10. 16 bits is 5-6-5, so the sixth green bit pushes red up to
  // bit 11. 24 and 32 bits share the 8-8-8 layout at shifts 16, 8 and 0.
  const Layout layouts[] = {
      {15, 5, 10, 5, 5, 5, 0}, {16, 5, 11, 6, 5, 5, 0}, {24, 8, 16, 8, 8, 8, 0}, {32, 8, 16, 8, 8, 8, 0}};
  for (const Layout& l : layouts) {
    std::vector<PIXELFORMATDESCRIPTOR> formats = PixelFormatsForScreen(l.depth);
    // ASSERT rather than EXPECT, so a wrong count stops this depth before the loop; the streamed
    // depth names the layout that failed.
    ASSERT_EQ(formats.size(), 8u) << l.depth;
    int doubleBuffered = 0;
    std::vector<int> depths;
    for (const PIXELFORMATDESCRIPTOR& f : formats) {
      EXPECT_EQ(f.nSize, sizeof f);
      EXPECT_EQ(f.nVersion, 1);
      EXPECT_EQ(f.dwFlags & required, required);
      EXPECT_EQ(f.dwFlags & PFD_NEED_PALETTE, 0u);
      EXPECT_EQ(f.iPixelType, PFD_TYPE_RGBA);
      EXPECT_EQ(f.cColorBits, l.depth);
      EXPECT_EQ(f.cRedBits, l.red);
      EXPECT_EQ(f.cRedShift, l.redShift);
      EXPECT_EQ(f.cGreenBits, l.green);
      EXPECT_EQ(f.cGreenShift, l.greenShift);
      EXPECT_EQ(f.cBlueBits, l.blue);
      EXPECT_EQ(f.cBlueShift, l.blueShift);
      EXPECT_EQ(f.iLayerType, PFD_MAIN_PLANE);
      if (f.dwFlags & PFD_DOUBLEBUFFER) {
        ++doubleBuffered;
        EXPECT_EQ(f.dwFlags & PFD_SUPPORT_GDI, 0u);  // GDI cannot draw into a back buffer
      }
      depths.push_back(f.cDepthBits);
    }
    EXPECT_EQ(doubleBuffered, 4);
    // The depth bits in list order: the same four depths, deepest first, appear twice, and four of
    // the eight formats are double-buffered. The order matters because the chooser's ties go to
    // the lower index.
    EXPECT_EQ(depths, (std::vector<int>{32, 24, 16, 0, 32, 24, 16, 0}));
  }
}

TEST(PixelFormats, PaletteScreensOfferThreeThreeTwoAndColourIndex) {
  std::vector<PIXELFORMATDESCRIPTOR> formats = PixelFormatsForScreen(8);
  ASSERT_EQ(formats.size(), 16u);
  int rgba = 0, index = 0;
  for (const PIXELFORMATDESCRIPTOR& f : formats) {
    EXPECT_EQ(f.cColorBits, 8);
    EXPECT_NE(f.dwFlags & PFD_DRAW_TO_WINDOW, 0u);
    EXPECT_NE(f.dwFlags & PFD_SUPPORT_OPENGL, 0u);
    if (f.iPixelType == PFD_TYPE_RGBA) {
      ++rgba;
      // On a palette screen the RGBA formats pack 3-3-2 into 8 bits, so the window needs a palette
      // and the flag must say so.
      EXPECT_NE(f.dwFlags & PFD_NEED_PALETTE, 0u);
      // Red takes the low 3 bits (shift 0), green the next 3 (shift 3), and blue the top 2 (shift
      // 6): 3 + 3 + 2 fills the 8 colour bits.
      EXPECT_EQ(f.cRedBits, 3);
      EXPECT_EQ(f.cRedShift, 0);
      EXPECT_EQ(f.cGreenBits, 3);
      EXPECT_EQ(f.cGreenShift, 3);
      EXPECT_EQ(f.cBlueBits, 2);
      EXPECT_EQ(f.cBlueShift, 6);
    } else {
      ++index;
      EXPECT_EQ(f.iPixelType, PFD_TYPE_COLORINDEX);
      // Colour-index formats carry no channel bits at all.
      EXPECT_EQ(f.cRedBits + f.cGreenBits + f.cBlueBits, 0);
    }
  }
  EXPECT_EQ(rgba, 8);
  EXPECT_EQ(index, 8);
  // Depths below 8 offer nothing; the "nothing offered" choice case relies on depth 4 giving an
  // empty list.
  EXPECT_TRUE(PixelFormatsForScreen(4).empty());
  EXPECT_TRUE(PixelFormatsForScreen(0).empty());
}

// What a chosen format must look like; fields left at -1 are not checked.
struct Expected {
  // A positive value requires that exact 1-based position, 0 requires the chooser to return 0, and
  // -1 accepts any valid position.
  int index = -1;  // 0: nothing fits
  // The flag fields use 1 for set and 0 for clear; the bit counts and pixelType are compared as
  // values.
  int colourBits = -1, depthBits = -1, stencilBits = -1, doubleBuffered = -1, pixelType = -1, needsPalette = -1;
};

void ExpectChoice(const std::vector<PIXELFORMATDESCRIPTOR>& offered, const PIXELFORMATDESCRIPTOR& request,
                  const Expected& e, const std::string& what) {
  // The result is a 1-based position in offered, or 0 when no format qualifies.
  const int chosen = ChooseClosestPixelFormat(offered, request);
  if (e.index == 0) {
    EXPECT_EQ(chosen, 0) << what;
    return;
  }
  // These asserts keep offered[chosen - 1] in range: for example, with eight formats a result of 0
  // or 9 stops here.
  ASSERT_GE(chosen, 1) << what;
  ASSERT_LE(chosen, static_cast<int>(offered.size())) << what;
  if (e.index > 0) {
    EXPECT_EQ(chosen, e.index) << what;
  }
  const PIXELFORMATDESCRIPTOR& f = offered[chosen - 1];
  if (e.colourBits >= 0) {
    EXPECT_EQ(f.cColorBits, e.colourBits) << what;
  }
  if (e.depthBits >= 0) {
    EXPECT_EQ(f.cDepthBits, e.depthBits) << what;
  }
  if (e.stencilBits >= 0) {
    EXPECT_EQ(f.cStencilBits, e.stencilBits) << what;
  }
  if (e.doubleBuffered >= 0) {
    // The flag bit is not 1, so both sides are compared as booleans.
    EXPECT_EQ((f.dwFlags & PFD_DOUBLEBUFFER) != 0, e.doubleBuffered == 1) << what;
  }
  if (e.pixelType >= 0) {
    EXPECT_EQ(f.iPixelType, e.pixelType) << what;
  }
  if (e.needsPalette >= 0) {
    EXPECT_EQ((f.dwFlags & PFD_NEED_PALETTE) != 0, e.needsPalette == 1) << what;
  }
}

// Want leaves index and stencilBits at -1; its defaults expect RGBA with no palette needed.
Expected Want(int colourBits, int depthBits, int doubleBuffered, int pixelType = PFD_TYPE_RGBA, int needsPalette = 0) {
  Expected e;
  e.colourBits = colourBits;
  e.depthBits = depthBits;
  e.doubleBuffered = doubleBuffered;
  e.pixelType = pixelType;
  e.needsPalette = needsPalette;
  return e;
}

Expected Nothing() {
  Expected e;
  e.index = 0;
  return e;
}

TEST(PixelFormats, ChoosesTheClosestFormatForEachRequest) {
  struct Case {
    const char* what;
    int screenDepth;
    std::function<void(PIXELFORMATDESCRIPTOR*)> change;
    Expected expected;
  };
  // Leaves WindowRequest unchanged, so the case tests the program's own request.
  auto none = [](PIXELFORMATDESCRIPTOR*) {};
  const Case cases[] = {
      // The program's request gets a true-colour format of the screen's depth, never a palette.
      {"program request, 32-bit screen", 32, none, Want(32, 16, 1)},
      {"program request, 24-bit screen", 24, none, Want(24, 16, 1)},
      {"program request, 16-bit screen", 16, none, Want(16, 16, 1)},
      {"program request, 15-bit screen", 15, none, Want(15, 16, 1)},
      {"program request, 8-bit screen", 8, none, Want(8, 16, 1, PFD_TYPE_RGBA, 1)},
      {"single buffered", 24, [](PIXELFORMATDESCRIPTOR* r) { r->dwFlags &= ~static_cast<DWORD>(PFD_DOUBLEBUFFER); },
       Want(24, 16, 0)},
      {"single buffered, 8-bit", 8, [](PIXELFORMATDESCRIPTOR* r) { r->dwFlags &= ~static_cast<DWORD>(PFD_DOUBLEBUFFER); },
       Want(8, 16, 0, PFD_TYPE_RGBA, 1)},
      {"no depth buffer", 24, [](PIXELFORMATDESCRIPTOR* r) { r->cDepthBits = 0; }, Want(24, 0, 1)},
      {"20 depth bits: the smallest that is enough", 24, [](PIXELFORMATDESCRIPTOR* r) { r->cDepthBits = 20; },
       Want(24, 24, 1)},
      {"more depth than offered: the most there is", 24, [](PIXELFORMATDESCRIPTOR* r) { r->cDepthBits = 48; },
       Want(24, 32, 1)},
      {"depth don't-care: any depth, so the first without extra buffers", 24,
       [](PIXELFORMATDESCRIPTOR* r) {
         // With the don't-care bit set, a cDepthBits of 0 no longer asks for no depth buffer; the
         // expected pick is 24-bit colour, 16 depth bits, double-buffered.
         r->dwFlags |= PFD_DEPTH_DONTCARE;
         r->cDepthBits = 0;
       },
       Want(24, 16, 1)},
      {"stencil wanted: a deeper buffer that has one", 24, [](PIXELFORMATDESCRIPTOR* r) { r->cStencilBits = 1; },
       [] { Expected e = Want(24, 24, 1); e.stencilBits = 8; return e; }()},
      {"32 colour bits on a 16-bit screen: what there is", 16, [](PIXELFORMATDESCRIPTOR* r) { r->cColorBits = 32; },
       Want(16, 16, 1)},
      {"colour index on a palette screen", 8, [](PIXELFORMATDESCRIPTOR* r) { r->iPixelType = PFD_TYPE_COLORINDEX; },
       Want(8, 16, 1, PFD_TYPE_COLORINDEX, 0)},
      {"colour index on a true-colour screen", 24,
       [](PIXELFORMATDESCRIPTOR* r) { r->iPixelType = PFD_TYPE_COLORINDEX; }, Nothing()},
      {"drawing to a bitmap needs single buffering", 24,
       [](PIXELFORMATDESCRIPTOR* r) { r->dwFlags |= PFD_DRAW_TO_BITMAP; }, Nothing()},
      {"GDI and bitmap, single buffered", 24,
       [](PIXELFORMATDESCRIPTOR* r) {
         // Assigning the flags outright drops PFD_DOUBLEBUFFER, so the request is single-buffered;
         // the pick must be a single-buffered format, the only kind that keeps PFD_SUPPORT_GDI.
         r->dwFlags = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
       },
       Want(24, 16, 0)},
      {"stereo is not offered", 24, [](PIXELFORMATDESCRIPTOR* r) { r->dwFlags |= PFD_STEREO; }, Nothing()},
      {"nothing offered", 4, none, Nothing()},
  };
  // Each case starts from a fresh WindowRequest, so one case's change never carries into the next.
  for (const Case& c : cases) {
    PIXELFORMATDESCRIPTOR request = WindowRequest();
    c.change(&request);
    ExpectChoice(PixelFormatsForScreen(c.screenDepth), request, c.expected, c.what);
  }
}

TEST(PixelFormats, ChoosesFromMixedLists) {
  // Starting from WindowRequest keeps every field other than the flags, colour and depth equal to
  // the request, so only those three differ.
  auto format = [](DWORD flags, int colourBits, int depthBits) {
    PIXELFORMATDESCRIPTOR f = WindowRequest();
    f.dwFlags = flags;
    f.cColorBits = static_cast<BYTE>(colourBits);
    f.cDepthBits = static_cast<BYTE>(depthBits);
    return f;
  };
  const DWORD window = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  const PIXELFORMATDESCRIPTOR request = WindowRequest();

  // A palette format loses to a true-colour one even when it matches the
  // requested colour and depth bits exactly.
  const std::vector<PIXELFORMATDESCRIPTOR> mixed = {
      format(window | PFD_DOUBLEBUFFER | PFD_NEED_PALETTE, 8, 16),
      format(window | PFD_DOUBLEBUFFER, 24, 0),
  };
  // Only the index is checked: position 2, whatever its fields.
  Expected second;
  second.index = 2;
  ExpectChoice(mixed, request, second, "palette against true colour");

  // A format without OpenGL or window drawing is never taken.
  const std::vector<PIXELFORMATDESCRIPTOR> noGl = {format(PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, 24, 16),
                                                   format(PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 24, 16)};
  // The first format lacks PFD_SUPPORT_OPENGL and the second lacks PFD_DRAW_TO_WINDOW, so neither
  // qualifies.
  ExpectChoice(noGl, request, Nothing(), "no OpenGL or no window");

  // Double buffering is required unless the request does not care.
  const std::vector<PIXELFORMATDESCRIPTOR> singleOnly = {format(window, 24, 16)};
  // WindowRequest is double-buffered (the single-buffered cases have to clear the bit), so a list
  // holding only a single-buffered format yields 0.
  ExpectChoice(singleOnly, request, Nothing(), "double buffering required");
  PIXELFORMATDESCRIPTOR dontCare = request;
  dontCare.dwFlags |= PFD_DOUBLEBUFFER_DONTCARE;
  Expected first;
  first.index = 1;
  ExpectChoice(singleOnly, dontCare, first, "double buffering don't-care");

  // A depth buffer at all beats none, even a small one.
  const std::vector<PIXELFORMATDESCRIPTOR> depths = {format(window | PFD_DOUBLEBUFFER, 24, 0),
                                                     format(window | PFD_DOUBLEBUFFER, 24, 8)};
  // The 8-bit depth buffer at position 2 beats the 0-bit one at position 1, even though it is
  // smaller than the 16 bits the program's request receives when offered.
  ExpectChoice(depths, request, second, "a small depth buffer beats none");

  // Among equals the lower index wins.
  const std::vector<PIXELFORMATDESCRIPTOR> twins = {format(window | PFD_DOUBLEBUFFER, 24, 16),
                                                    format(window | PFD_DOUBLEBUFFER, 24, 16)};
  // Both formats are identical, so the lower index, 1, wins.
  ExpectChoice(twins, request, first, "ties");
  // An empty list returns 0 rather than reading any element.
  ExpectChoice({}, request, Nothing(), "empty list");
}

}  // namespace
}  // namespace layer
