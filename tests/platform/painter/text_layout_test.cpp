// Text of statics and buttons against expectations worked out here: where
// each line of a centred static must stand, from the widths Pango measures
// for its words, and what the mnemonic marks leave of a label.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/painter/fonts.h"
#include "platform/painter/label_text.h"
#include "platform/painter/text.h"
#include "tests/platform/painter/picture_probe.h"

namespace {

using namespace painter_test;

const painter::TextFont kFont = {"Arial", 10};

// The logical width in pixels of one line of text in the font, unwrapped.
int LineWidth(const std::string& text) {
  PangoLayout* layout = pango_layout_new(painter::TextContext());
  PangoFontDescription* description = painter::DialogFont(kFont.face, kFont.points);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return logical.width;
}

// The lines a box `width` pixels wide holds: as many whole words as fit.
std::vector<std::string> Fill(const std::string& text, int width) {
  std::istringstream words(text);
  std::vector<std::string> lines;
  std::string word;
  while (words >> word) {
    if (!lines.empty() && LineWidth(lines.back() + " " + word) <= width) {
      lines.back() += " " + word;
    } else {
      lines.push_back(word);
    }
  }
  return lines;
}

// Black text drawn on white into a surface of its own.
Picture Draw(const std::string& text, const RECT& box, painter::TextAlign align, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  painter::DrawWrappedText(cr, text, kFont, box, align, RGB(0, 0, 0));
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  Picture p;
  p.width = width;
  p.height = height;
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      p.rgb.push_back(static_cast<uint8_t>(row[x] >> 16));
      p.rgb.push_back(static_cast<uint8_t>(row[x] >> 8));
      p.rgb.push_back(static_cast<uint8_t>(row[x]));
    }
  }
  cairo_surface_destroy(surface);
  return p;
}

// Words without descenders, so that the lines' ink never touches.
const char* const kText = "Time on the orbit round the Sun and back";

// A centred static narrower than its text: one line for each run of whole
// words that fits, each line centred in the box.
TEST(TextLayout, ACentredStaticWrapsBetweenWordsAndCentresEachLine) {
  const int boxWidth = LineWidth("orbit round") + 2;
  const RECT box = {30, 10, 30 + boxWidth, 200};
  const std::vector<std::string> lines = Fill(kText, boxWidth);
  ASSERT_GE(lines.size(), 3u) << "the text must need several lines";
  const Picture p = Draw(kText, box, painter::TextAlign::kCentre, box.right + 30, 220);

  const std::vector<std::pair<int, int>> bands = InkRowBands(p, RECT{0, 0, p.width, p.height});
  ASSERT_EQ(bands.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    int inkLeft = p.width, inkRight = 0;
    for (int y = bands[i].first; y < bands[i].second; ++y) {
      for (int x = 0; x < p.width; ++x) {
        if (!IsInk(p.At(x, y))) continue;
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x + 1);
      }
    }
    // The line's logical extent, centred; ink lies within it, short of it
    // by no more than a glyph's side bearing at either end.
    const int width = LineWidth(lines[i]);
    const int left = box.left + (boxWidth - width) / 2;
    EXPECT_GE(inkLeft, left - 1);
    EXPECT_LE(inkLeft, left + 2);
    EXPECT_LE(inkRight, left + width + 1);
    EXPECT_GE(inkRight, left + width - 3);
    // As much white on either side.
    EXPECT_LE(std::abs((inkLeft - box.left) - (box.right - inkRight)), 3);
  }
}

// The same text left-aligned starts every line at the box's left edge: the
// centring above is the alignment's doing.
TEST(TextLayout, ALeftStaticStartsEveryLineAtItsLeftEdge) {
  const int boxWidth = LineWidth("orbit round") + 2;
  const RECT box = {30, 10, 30 + boxWidth, 200};
  const std::vector<std::string> lines = Fill(kText, boxWidth);
  const Picture p = Draw(kText, box, painter::TextAlign::kLeft, box.right + 30, 220);
  const std::vector<std::pair<int, int>> bands = InkRowBands(p, RECT{0, 0, p.width, p.height});
  ASSERT_EQ(bands.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    int inkLeft = p.width;
    for (int y = bands[i].first; y < bands[i].second; ++y) {
      for (int x = 0; x < p.width; ++x) {
        if (IsInk(p.At(x, y))) inkLeft = std::min(inkLeft, x);
      }
    }
    EXPECT_GE(inkLeft, box.left) << lines[i];
    EXPECT_LE(inkLeft, box.left + 2) << lines[i];
  }
}

// What a label shows of its window text: an '&' marks the next character
// and is not drawn; "&&" is one '&'; a lone '&' at the end shows nothing.
TEST(TextLayout, MnemonicMarksAreNotShown) {
  struct Case {
    const char* text;
    const char* shown;
  } const cases[] = {
      {"&Yes", "Yes"}, {"Yes&", "Yes"},     {"&&", "&"},     {"A && B", "A & B"}, {"&&&Yes", "&Yes"},
      {"Y&es", "Yes"}, {"&", ""},           {"No", "No"},    {"&&&", "&"},        {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(painter::LabelText(c.text, true), c.shown) << '"' << c.text << '"';
    EXPECT_EQ(painter::LabelText(c.text, false), c.text) << "without mnemonics: \"" << c.text << '"';
  }
  // Drawn: "Yes&" leaves ink only where "Yes" does; "&&" draws one ampersand
  // as wide as Pango measures it.
  const RECT box = {10, 10, 200, 60};
  const Picture yes = Draw("Yes", box, painter::TextAlign::kLeft, 220, 70);
  const Picture marked = Draw(painter::LabelText("Yes&", true), box, painter::TextAlign::kLeft, 220, 70);
  EXPECT_EQ(InkIn(marked, box), InkIn(yes, box));
  const Picture ampersand = Draw(painter::LabelText("&&", true), box, painter::TextAlign::kLeft, 220, 70);
  const std::set<std::pair<int, int>> ink = InkIn(ampersand, box);
  ASSERT_FALSE(ink.empty());
  int inkLeft = box.right, inkRight = box.left;
  for (const auto& [x, y] : ink) {
    inkLeft = std::min(inkLeft, x);
    inkRight = std::max(inkRight, x + 1);
  }
  EXPECT_LE(inkRight - inkLeft, LineWidth("&") + 1);
  EXPECT_GT(inkRight - inkLeft, LineWidth("&") / 2);
}

}  // namespace
