// Dialog templates and icons written byte by byte, the way the resource
// compiler stores them, for the tests' own resource tables. Written from the
// documented layout rather than with the layer's encoder, so that the layer's
// reader is checked against bytes it did not produce.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace layer_test {

class ResourceWriter {
 public:
  void Word(unsigned v) {
    bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  void Dword(uint32_t v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  void Byte(unsigned v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  // An ASCII string as NUL-terminated UTF-16.
  void Text(const std::string& s) {
    for (char c : s) Word(static_cast<unsigned char>(c));
    Word(0);
  }
  void Ordinal(unsigned id) {
    Word(0xFFFF);
    Word(id);
  }
  void AlignDword() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

struct ControlSpec {
  DWORD style;
  short x, y, cx, cy;
  WORD id;
  WORD classOrdinal;        // 0x0080 BUTTON, 0x0082 STATIC
  std::string title;        // used when titleOrdinal is 0
  WORD titleOrdinal = 0;    // e.g. an icon's resource id
};

struct DialogSpec {
  DWORD style;
  short x, y, cx, cy;
  std::string caption;
  WORD pointSize;           // with DS_SETFONT
  std::string typeface;
  std::vector<ControlSpec> controls;
};

// A standard (not extended) dialog template.
inline std::vector<uint8_t> DialogBytes(const DialogSpec& d) {
  ResourceWriter w;
  w.Dword(d.style);
  w.Dword(0);  // extended style
  w.Word(static_cast<unsigned>(d.controls.size()));
  w.Word(static_cast<uint16_t>(d.x));
  w.Word(static_cast<uint16_t>(d.y));
  w.Word(static_cast<uint16_t>(d.cx));
  w.Word(static_cast<uint16_t>(d.cy));
  w.Word(0);  // no menu
  w.Word(0);  // the default dialog class
  w.Text(d.caption);
  if (d.style & DS_SETFONT) {
    w.Word(d.pointSize);
    w.Text(d.typeface);
  }
  for (const ControlSpec& c : d.controls) {
    w.AlignDword();
    w.Dword(c.style);
    w.Dword(0);
    w.Word(static_cast<uint16_t>(c.x));
    w.Word(static_cast<uint16_t>(c.y));
    w.Word(static_cast<uint16_t>(c.cx));
    w.Word(static_cast<uint16_t>(c.cy));
    w.Word(c.id);
    w.Ordinal(c.classOrdinal);
    if (c.titleOrdinal != 0) {
      w.Ordinal(c.titleOrdinal);
    } else {
      w.Text(c.title);
    }
    w.Word(0);  // no creation data
  }
  return w.Bytes();
}

// A 32-bit RT_ICON image of one colour (0xRRGGBB), opaque, with its AND mask.
inline std::vector<uint8_t> IconImageBytes(int side, uint32_t rgb) {
  ResourceWriter w;
  w.Dword(40);
  w.Dword(static_cast<uint32_t>(side));
  w.Dword(static_cast<uint32_t>(side * 2));  // colour and mask bitmaps
  w.Word(1);
  w.Word(32);
  for (int i = 0; i < 6; ++i) w.Dword(0);
  for (int i = 0; i < side * side; ++i) w.Dword(0xFF000000u | rgb);
  const int maskRow = ((side + 31) / 32) * 4;
  for (int i = 0; i < maskRow * side; ++i) w.Byte(0);
  return w.Bytes();
}

// An RT_GROUP_ICON directory naming one 32-bit image.
inline std::vector<uint8_t> GroupIconBytes(int side, size_t imageBytes, WORD imageId) {
  ResourceWriter w;
  w.Word(0);
  w.Word(1);
  w.Word(1);
  w.Byte(static_cast<unsigned>(side));
  w.Byte(static_cast<unsigned>(side));
  w.Byte(0);
  w.Byte(0);
  w.Word(1);
  w.Word(32);
  w.Dword(static_cast<uint32_t>(imageBytes));
  w.Word(imageId);
  return w.Bytes();
}

}  // namespace layer_test
