/*
 * Drives an X display through Xlib for the tests. Windows are found among the root window's
 * children by name and located by translating their origin to root coordinates. Pixels are read
 * back one by one into packed 8-bit RGB using the image's channel masks. Input is sent as XTest
 * pointer and key events, each one flushed with XSync and spaced by a short sleep. Open must
 * succeed before any other call, since every method uses the display it opens.
 */
#include "tests/windows/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace windows_test {

namespace {

// The 8-bit value of the channel under `mask` in `pixel`.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  // A zero mask yields 0 here, because the shift loop below would never end on it.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

// Ignores the errors of requests on windows that went away in between.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

}  // namespace

bool Picture::IsUniform() const {
  // Each pixel from the second on is compared with the first, so an empty or one-pixel picture
  // counts as uniform.
  for (size_t i = 3; i + 2 < rgb.size(); i += 3) {
    if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) return false;
  }
  return true;
}

XScreen::~XScreen() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

bool XScreen::Open(const std::string& display, std::string* error) {
  display_ = XOpenDisplay(display.c_str());
  if (display_ == nullptr) {
    *error = "cannot open the X display " + display;
    return false;
  }
  int event = 0, xtestError = 0, major = 0, minor = 0;
  // Click and PressEscape need XTest. On failure display_ stays open for the destructor to close.
  if (!XTestQueryExtension(display_, &event, &xtestError, &major, &minor)) {
    *error = "the X server has no XTEST extension";
    return false;
  }
  // A window can vanish between XQueryTree and a later request. Xlib's default handler would end
  // the process, so this one is installed for the whole process.
  XSetErrorHandler(IgnoreXErrors);
  return true;
}

unsigned long XScreen::FindWindow(const std::string& title) {
  Window root = DefaultRootWindow(display_), parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  // The first viewable child with exactly this name wins. A window that exists but is not yet
  // mapped gives 0, so callers poll.
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display_, children[i], &name) && name != nullptr) {
      XWindowAttributes attributes;
      if (title == name && XGetWindowAttributes(display_, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

ScreenRect XScreen::RectOf(unsigned long window) {
  XWindowAttributes attributes;
  Window child = 0;
  ScreenRect rect;
  // Window 0 or a vanished window gives an all-zero rect, which ReadImage turns into an empty
  // Picture.
  if (window == 0 || !XGetWindowAttributes(display_, window, &attributes) ||
      !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &rect.x, &rect.y, &child)) {
    return ScreenRect{};
  }
  rect.width = attributes.width;
  rect.height = attributes.height;
  return rect;
}

Picture XScreen::ReadImage(unsigned long drawable, const ScreenRect& area) {
  Picture picture;
  // An empty area returns width 0, which callers read as "no picture".
  if (area.width <= 0 || area.height <= 0) return picture;
  XImage* image = XGetImage(display_, drawable, area.x, area.y, static_cast<unsigned>(area.width),
                            static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  // XGetImage fails, for instance, when the area reaches outside the drawable; the picture stays
  // empty.
  if (image == nullptr) return picture;
  picture.width = area.width;
  picture.height = area.height;
  picture.rgb.reserve(static_cast<size_t>(area.width) * area.height * 3);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      picture.rgb.push_back(Channel(pixel, image->red_mask));
      picture.rgb.push_back(Channel(pixel, image->green_mask));
      picture.rgb.push_back(Channel(pixel, image->blue_mask));
    }
  }
  XDestroyImage(image);
  return picture;
}

// Reading the root window shows whatever is on top in that area, in screen coordinates.
Picture XScreen::Capture(const ScreenRect& area) { return ReadImage(DefaultRootWindow(display_), area); }

Picture XScreen::CaptureWindow(unsigned long window) {
  ScreenRect own = RectOf(window);
  // The window is read at its own origin, so its contents come back even where other windows cover
  // it.
  own.x = own.y = 0;
  return ReadImage(window, own);
}

void XScreen::Click(int x, int y) {
  // The pointer moves first so the press lands on the window under that spot. XSync delivers each
  // request before the pause.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
  Pause();
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XSync(display_, False);
  Pause();
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

void XScreen::PressEscape() {
  // The keycode is looked up from the keysym, so the server's keyboard mapping decides it.
  const KeyCode escape = XKeysymToKeycode(display_, XK_Escape);
  XTestFakeKeyEvent(display_, escape, True, CurrentTime);
  XSync(display_, False);
  Pause();
  XTestFakeKeyEvent(display_, escape, False, CurrentTime);
  XSync(display_, False);
}

}  // namespace windows_test
