// The statements of a resource script, parsed: LANGUAGE, ICON, and DIALOG
// (the standard form, with STYLE, EXSTYLE, CAPTION and FONT, and a body of
// CONTROL statements). Anything else is an error naming the file and line.
#pragma once

#include <string>
#include <vector>

#include "platform/formats/dialog_template.h"
#include "platform/win32.h"
#include "resources/rcgen/rc_tokens.h"

namespace rcgen {

// A resource's name: a number, or a string that the resource compiler stores
// in upper case.
struct ResourceName {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::string text;
};

struct IconStatement {
  ResourceName name;
  WORD language = 0;
  std::string path;   // the .ico file, relative to the script's directory
  std::string where;  // "file:line" of the statement
};

struct DialogStatement {
  ResourceName name;
  WORD language = 0;
  layer::DialogTemplate dialog;
};

struct Script {
  std::vector<IconStatement> icons;      // in script order
  std::vector<DialogStatement> dialogs;  // in script order
};

// Parses preprocessed tokens. Styles get the resource compiler's defaults: a
// dialog without STYLE is WS_POPUP | WS_BORDER | WS_SYSMENU, CAPTION adds
// WS_CAPTION and FONT adds DS_SETFONT; a CONTROL starts from WS_CHILD |
// WS_VISIBLE, ORs in each term of its style and clears each NOT term.
// A CONTROL's class is stored as its name in upper case, predefined names
// ("BUTTON", "STATIC", ...) included, as the Windows build's resource
// compiler (windres) stores them; the dialog manager finds classes either way.
bool ParseScript(const std::vector<Token>& tokens, Script* out, std::string* error);

// Tokenizes and parses the script file at `path`.
bool ReadScriptFile(const std::string& path, Script* out, std::string* error);

}  // namespace rcgen
