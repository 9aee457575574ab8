// What a control's window text shows.
#pragma once

#include <string>

namespace painter {

// The text as drawn, in UTF-8, from a window text in the ANSI code page. With
// `mnemonics`, an '&' marks the next character as the control's mnemonic and
// is not shown ("&Yes" shows "Yes"); "&&" shows one '&'. The mnemonic is not
// underlined: the classic look shows keyboard cues only once the keyboard is
// used, and the layer's windows are worked with the mouse.
std::string LabelText(const std::string& ansi, bool mnemonics);

}  // namespace painter
