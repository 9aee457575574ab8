// The web page of a playback: one self-contained HTML5 file holding the
// packed frames, the read-outs of every frame, the control panel laid out as
// the program's dialog, the icon, and the script and styles that play them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace page {

// A control of the panel as the dialog placed it, in pixels of the panel's
// client area.
struct PanelControl {
  enum class Kind { kButton, kText, kIcon };
  Kind kind = Kind::kText;
  std::string command;   // buttons: "pause" or "redraw"
  std::string text;      // UTF-8
  int x = 0, y = 0, width = 0, height = 0;
  bool isDefault = false;  // the default push button (a frame of its own)
  bool border = false;     // a one-pixel frame
  bool sunken = false;     // a sunken edge inside it
  std::vector<uint8_t> iconPng;  // icons: the picture shown, at its own size
  int iconWidth = 0, iconHeight = 0;
};

struct Panel {
  std::string caption;  // UTF-8
  int width = 0, height = 0;
  std::string fontFace;
  int fontPixels = 0;  // the em of the dialog's font
  // Colours as 0xRRGGBB.
  uint32_t face = 0, highlight = 0, shadow = 0, darkShadow = 0, frame = 0, text = 0;
  std::vector<PanelControl> controls;  // in reading order, top to bottom
};

constexpr int kReadoutColumns = 6;

// The read-outs of one frame: the values as `kelvane-export readouts` writes
// them, and what each read-out shows (digit cells, ' ' for an empty cell).
struct ReadoutRow {
  std::string values[kReadoutColumns];
  std::string shown[kReadoutColumns];
};

struct PageContent {
  std::string title;  // the main window's title, UTF-8
  int width = 0, height = 0;  // of every frame
  int frameCount = 0;
  int periodMs = 0;
  std::vector<uint8_t> packedFrames;  // see frame_pack.h
  std::vector<ReadoutRow> readouts;   // one per frame, frame 1 first
  Panel panel;
  std::vector<uint8_t> iconPng;  // the page's icon
};

std::string PageHtml(const PageContent& content);

// Standard base64 (with padding), as data: URIs and atob() take it.
std::string Base64(const std::vector<uint8_t>& bytes);

// `text` with &, <, >, " and ' as character references.
std::string EscapeHtml(const std::string& text);

}  // namespace page
