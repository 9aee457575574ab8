#include "platform/painter/text.h"

#include <pango/pangocairo.h>

#include "platform/painter/edges.h"
#include "platform/painter/fonts.h"

namespace painter {

namespace {

// A layout of the text in the font, freed when it goes out of scope.
class Layout {
 public:
  Layout(const std::string& utf8, const TextFont& font) : layout_(pango_layout_new(TextContext())) {
    PangoFontDescription* description = DialogFont(font.face, font.points);
    pango_layout_set_font_description(layout_, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout_, utf8.c_str(), static_cast<int>(utf8.size()));
  }
  ~Layout() { g_object_unref(layout_); }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  PangoLayout* get() const { return layout_; }

  // The logical size of the laid-out text in whole pixels.
  void Size(int* width, int* height) const {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout_, nullptr, &logical);
    *width = logical.width;
    *height = logical.height;
  }

  // Draws the layout with its top left at (x, y), cut off at `box`.
  void Show(cairo_t* cr, int x, int y, const RECT& box, COLORREF colour) const {
    cairo_save(cr);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_clip(cr);
    SetColour(cr, colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout_);
    cairo_restore(cr);
  }

 private:
  PangoLayout* layout_;
};

bool EmptyBox(const RECT& box) { return box.right <= box.left || box.bottom <= box.top; }

}  // namespace

void DrawWrappedText(cairo_t* cr, const std::string& utf8, const TextFont& font, const RECT& box, TextAlign align,
                     COLORREF colour) {
  if (utf8.empty() || EmptyBox(box)) return;
  Layout layout(utf8, font);
  pango_layout_set_width(layout.get(), (box.right - box.left) * PANGO_SCALE);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
  pango_layout_set_alignment(layout.get(), align == TextAlign::kCentre  ? PANGO_ALIGN_CENTER
                                           : align == TextAlign::kRight ? PANGO_ALIGN_RIGHT
                                                                        : PANGO_ALIGN_LEFT);
  layout.Show(cr, box.left, box.top, box, colour);
}

void DrawCentredLine(cairo_t* cr, const std::string& utf8, const TextFont& font, const RECT& box, COLORREF colour) {
  if (utf8.empty() || EmptyBox(box)) return;
  Layout layout(utf8, font);
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  int width = 0, height = 0;
  layout.Size(&width, &height);
  // Whole pixels, so that glyphs sit on the same grid in every control.
  const int x = box.left + ((box.right - box.left) - width) / 2;
  const int y = box.top + ((box.bottom - box.top) - height) / 2;
  layout.Show(cr, x, y, box, colour);
}

void DrawSingleLine(cairo_t* cr, const std::string& utf8, const TextFont& font, const RECT& box, COLORREF colour) {
  if (utf8.empty() || EmptyBox(box)) return;
  Layout layout(utf8, font);
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  layout.Show(cr, box.left, box.top, box, colour);
}

}  // namespace painter
