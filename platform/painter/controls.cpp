/*
 * Paints push buttons and statics in the classic look, using edge, icon and text helpers, onto a
 * canvas the caller has already clipped to the control. Both text paths go through
 * DrawEnabledOrGrey. It paints the label once in the text colour, or twice (highlight, then
 * shadow) when the control is disabled.
 */
#include "platform/painter/controls.h"

#include "platform/painter/edges.h"
#include "platform/painter/icon_draw.h"
#include "platform/painter/label_text.h"

namespace painter {

namespace {

// Style bits of statics and buttons the program's header does not name.
constexpr DWORD kStaticTypeMask = 0x1F;
constexpr DWORD kStaticCentre = 0x01;          // SS_CENTER
constexpr DWORD kStaticRight = 0x02;           // SS_RIGHT
constexpr DWORD kStaticSimple = 0x0B;          // SS_SIMPLE
constexpr DWORD kStaticLeftNoWordWrap = 0x0C;  // SS_LEFTNOWORDWRAP
constexpr DWORD kStaticNoPrefix = 0x80;        // SS_NOPREFIX
constexpr DWORD kButtonTypeMask = 0x0F;        // BS_PUSHBUTTON, BS_DEFPUSHBUTTON, ...

// A disabled control's text: grey, with a lit copy a pixel down and right.
template <typename Draw>
void DrawEnabledOrGrey(bool enabled, Draw draw) {
  if (enabled) {
    draw(0, kText);
    return;
  }
  // The highlight copy is drawn first, one pixel down and right, so the shadow copy covers most of
  // it and only its lower right edges show.
  draw(1, kHighlight);
  draw(0, kShadow);
}

RECT Shifted(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right + by, r.bottom + by}; }

}  // namespace

void DrawPushButton(cairo_t* cr, const layer::WindowInfo& button, const ControlPlace& place) {
  const RECT r = place.window;
  FillRect(cr, r, ButtonFace());
  const bool isDefault = (button.style & kButtonTypeMask) == BS_DEFPUSHBUTTON;
  // Label insets: 2 for a pressed button, 2 for a normal one, and 3 for a default one (its black
  // frame plus the two edges).
  int inset = 0;
  if (button.pressed) {
    FrameRect(cr, r, kWindowFrame);
    FrameRect(cr, Inset(r, 1), kShadow);
    inset = 2;
  } else {
    if (isDefault) {
      FrameRect(cr, r, kWindowFrame);
      inset = 1;
    }
    DrawEdge(cr, Inset(r, inset), kHighlight, kDarkShadow);
    DrawEdge(cr, Inset(r, inset + 1), ButtonFace(), kShadow);
    inset += 2;
  }
  const RECT content = Inset(r, inset);
  // Offsets add up: a pressed, disabled button draws its highlight copy 2 pixels down and right.
  const int push = button.pressed ? 1 : 0;
  const std::string text = LabelText(button.title, true);
  DrawEnabledOrGrey(button.enabled, [&](int offset, COLORREF colour) {
    DrawCentredLine(cr, text, place.font, Shifted(content, push + offset), colour);
  });
}

void DrawStatic(cairo_t* cr, const layer::WindowInfo& label, const ControlPlace& place) {
  FillRect(cr, place.window, place.background);
  if (label.style & WS_BORDER) FrameRect(cr, place.window, kWindowFrame);
  RECT content = place.client;
  if (label.style & SS_SUNKEN) {
    DrawEdge(cr, content, kShadow, kHighlight);
    content = Inset(content, 1);
  }
  const DWORD type = label.style & kStaticTypeMask;
  // The clip keeps the icon and text inside the sunken edge; cairo_restore at the end undoes it.
  cairo_save(cr);
  cairo_rectangle(cr, content.left, content.top, content.right - content.left, content.bottom - content.top);
  cairo_clip(cr);
  if (type == SS_ICON) {
    if (label.icon != nullptr) DrawIcon(cr, *label.icon, content.left, content.top);
  } else if (type == SS_LEFT || type == kStaticCentre || type == kStaticRight || type == kStaticSimple ||
             type == kStaticLeftNoWordWrap) {
    const std::string text = LabelText(label.title, (label.style & kStaticNoPrefix) == 0);
    const TextAlign align = type == kStaticCentre ? TextAlign::kCentre
                            : type == kStaticRight ? TextAlign::kRight
                                                   : TextAlign::kLeft;
    // Only SS_LEFT, centred and right-aligned statics wrap; the other two text types draw one
    // line. Any other type gets just its background and frame.
    const bool wraps = type == SS_LEFT || type == kStaticCentre || type == kStaticRight;
    DrawEnabledOrGrey(label.enabled, [&](int offset, COLORREF colour) {
      const RECT box = Shifted(content, offset);
      if (wraps) {
        DrawWrappedText(cr, text, place.font, box, align, colour);
      } else {
        DrawSingleLine(cr, text, place.font, box, colour);
      }
    });
  }
  cairo_restore(cr);
}

}  // namespace painter
