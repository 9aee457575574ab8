// The standard (not extended) binary dialog template, as the resource compiler
// stores an RT_DIALOG resource: parsed into plain structures for the dialog
// manager, and encoded from them for the resources we generate.
//
// Layout (all fields little-endian):
//   header   DWORD style, DWORD exStyle, WORD itemCount, short x, y, cx, cy
//   menu     } each: WORD 0x0000 (none), WORD 0xFFFF + WORD ordinal,
//   class    } or a NUL-terminated UTF-16 string
//   title    (a NUL-terminated UTF-16 string; may also be an ordinal)
//   font     WORD pointSize + UTF-16 typeface, only when style has DS_SETFONT
//   items    each starts on a DWORD boundary (from the start of the template):
//            DWORD style, DWORD exStyle, short x, y, cx, cy, WORD id,
//            class, title (as above), WORD creation-data size + that many bytes
//            (the size counts the bytes that follow it, as the resource
//            compiler writes it)
// Strings end at their first NUL; the caption and typeface are always text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace layer {

// Ordinals of the predefined control classes as templates store them.
constexpr WORD kClassOrdinalButton = 0x0080;
constexpr WORD kClassOrdinalEdit = 0x0081;
constexpr WORD kClassOrdinalStatic = 0x0082;
constexpr WORD kClassOrdinalListBox = 0x0083;
constexpr WORD kClassOrdinalScrollBar = 0x0084;
constexpr WORD kClassOrdinalComboBox = 0x0085;

// A name or an ordinal, as templates store menu, class and title.
struct TemplateName {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::string text;  // UTF-8
};

struct DialogItemTemplate {
  DWORD style = 0, exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  TemplateName windowClass;  // ordinals kClassOrdinalButton, ... or a class name
  TemplateName title;        // text, or an ordinal (e.g. an icon resource id for SS_ICON)
  std::vector<uint8_t> creationData;
};

struct DialogTemplate {
  DWORD style = 0, exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu, windowClass;  // empty text = none / the default dialog class
  std::string caption;             // UTF-8
  WORD pointSize = 0;              // pointSize and typeface: only when style has DS_SETFONT
  std::string typeface;            // UTF-8
  std::vector<DialogItemTemplate> items;
};

// Parses `size` bytes at `data`. Every read is bounds-checked: truncated or
// malformed input (a string without its terminator, invalid UTF-16, an
// extended template) returns false with a one-line reason in *error (when
// error is not null) and *out may be partly filled.
bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out, std::string* error);

// The exact inverse of ParseDialogTemplate: the bytes the resource compiler
// would store (UTF-16 strings, 0xFFFF ordinals, items DWORD-aligned with zero
// padding). The font fields are written only when style has DS_SETFONT.
// Returns an empty vector when the template cannot be stored (more than
// 65535 controls, or creation data of more than 65535 bytes).
std::vector<uint8_t> EncodeDialogTemplate(const DialogTemplate& dialog);

// UTF-8 <-> UTF-16 (little-endian code units), shared with the icon and
// resource tools. Utf8ToUtf16 replaces malformed input with U+FFFD;
// Utf16ToUtf8 returns false on an unpaired surrogate.
std::u16string Utf8ToUtf16(const std::string& text);
bool Utf16ToUtf8(const std::u16string& text, std::string* out);

}  // namespace layer
