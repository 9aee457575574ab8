// The test's hands and eyes on an X display: finds top-level windows by
// title, reads what the screen shows, and clicks and types with real X input
// events (XTest), as a user would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace windows_test {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes per pixel, top row first
  bool operator==(const Picture& other) const {
    return width == other.width && height == other.height && rgb == other.rgb;
  }
  bool operator!=(const Picture& other) const { return !(*this == other); }
  bool IsUniform() const;  // every pixel the same colour (or no pixels)
};

class XScreen {
 public:
  XScreen() = default;
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;
  ~XScreen();

  bool Open(const std::string& display, std::string* error);

  // A mapped top-level window with this title: its X id, or 0.
  unsigned long FindWindow(const std::string& title);
  // The window's area on the screen (empty if it is gone).
  ScreenRect RectOf(unsigned long window);

  // What the screen shows in `area`.
  Picture Capture(const ScreenRect& area);
  // The window's own contents, whatever covers it on the screen.
  Picture CaptureWindow(unsigned long window);

  // A click of the first button at a screen position.
  void Click(int x, int y);
  // A press and release of the Esc key, to whichever window has the focus.
  void PressEscape();

 private:
  Picture ReadImage(unsigned long drawable, const ScreenRect& area);

  _XDisplay* display_ = nullptr;
};

}  // namespace windows_test
