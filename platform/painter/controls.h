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
// button's is grey, embossed. Other kinds of button (check boxes, radio
// buttons, group boxes) are drawn the same way: no dialog of the layer has any.
void DrawPushButton(cairo_t* cr, const layer::WindowInfo& button, const ControlPlace& place);

// A static: its background, the WS_BORDER frame, the SS_SUNKEN edge, then its
// content, cut off at that edge: the icon (SS_ICON) at 32 x 32 from the top
// left (the dialog manager sizes an icon static to the icon, frame included,
// so a framed one shows the icon's top left part, as on the platform), or
// text (SS_LEFT, SS_CENTER, SS_RIGHT wrapped at word boundaries; SS_SIMPLE
// and SS_LEFTNOWORDWRAP one line each).
void DrawStatic(cairo_t* cr, const layer::WindowInfo& label, const ControlPlace& place);

}  // namespace painter
