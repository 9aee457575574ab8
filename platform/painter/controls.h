// The controls the layer draws: push buttons and statics, in the classic look.
#pragma once

#include <cairo.h>

#include "platform/core/window_queries.h"
#include "platform/painter/text.h"

namespace painter {

// Where a control lies on its top-level window's canvas, and what it draws with.
struct ControlPlace {
  RECT window;  // the whole control, frame included
  RECT client;  // inside its frame (WS_BORDER)
  TextFont font;
  COLORREF background;  // its dialog's background
};

// A push button: raised 3-D edges; BS_DEFPUSHBUTTON inside a heavier black
// frame; while held down, sunken (a black frame around a grey one) with the
// label moved a pixel down and right. The label is centred; a disabled
// button's is grey, embossed.
void DrawPushButton(cairo_t* cr, const layer::WindowInfo& button, const ControlPlace& place);

// A static: its background, the WS_BORDER frame, the SS_SUNKEN edge, then its
// content: the icon (SS_ICON), or text (SS_LEFT, SS_CENTER, SS_RIGHT wrapped
// at word boundaries; SS_SIMPLE and SS_LEFTNOWORDWRAP one line each).
void DrawStatic(cairo_t* cr, const layer::WindowInfo& label, const ControlPlace& place);

}  // namespace painter
