// The program on a private X server: starting it (optionally under a window
// manager) and finding its two windows, its panel's buttons, steady
// pictures, and what the same program shows on the headless back-end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/program_harness.h"
// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include "tests/platform/x11/x11_session.h"

namespace program_on_x {

constexpr int kStartMs = 20000;  // generous: CI machines are shared
const char* const kMainTitle = " Kelvane ";
const char* const kPanelTitle = "CONTROLES";

// Where the headless back-end puts the two windows on a 1280 x 1024 screen.
struct Layout {
  RECT mainClient = {}, panelClient = {};
};
Layout HeadlessLayout();

// The panel's picture as the headless back-end draws it, once it is up,
// on a 1280 x 1024 screen of the given depth.
app_test::KeptPicture HeadlessPanel(int depth);

// The frameIndex of the first frame of the undisturbed headless run (on a
// 1280 x 1024 screen of the given depth) whose picture is this one; 0 when
// no frame of the whole playback is.
int HeadlessFrameShowing(int depth, const std::vector<uint8_t>& rgb);

// The running program's two windows, once both are on screen.
struct Windows {
  Window main = 0, panel = 0;
  x11_test::Geometry mainGeometry, panelGeometry;
};
bool FindWindows(Display* display, Windows* out);

// A private X server (optionally with a window manager), the program on it
// and both its windows found.
struct Session {
  std::unique_ptr<x11_test::XServer> server;
  std::unique_ptr<x11_test::Program> program;
  Display* d = nullptr;
  Windows w;
  std::string failure;  // why Start failed
};
// (`launcher` as XServer takes it; `environment`: NAME=VALUE settings for
// the program, as Program takes them.)
bool Start(Session* s, const std::string& screen = "1280x1024x24", const std::vector<std::string>& options = {},
           bool windowManager = false, const std::vector<std::string>& launcher = {},
           const std::vector<std::string>& environment = {});

// The main window's picture once it stays the same for a while (the
// playback paused or ended).
std::vector<uint8_t> SteadyPicture(Display* display, Window window);

// A click at a point of the panel, given in panel client pixels.
void ClickPanel(Display* display, const Windows& w, int x, int y);

// Points inside the panel's two buttons, in its client area ("PAUSA - REST"
// above "REDRAW"), clear of the hidden buttons at REDRAW's upper left.
constexpr int kPauseX = 130, kPauseY = 25;   // PAUSA - REST: 10,6 115x16 dialog units
constexpr int kRedrawX = 130, kRedrawY = 64;  // REDRAW: 10,24 116x16 dialog units

// Moves the panel (from outside, as a user drags it) off the main window,
// whose whole picture can then be read back: the server keeps nothing of a
// window where another covers it.
void MovePanelAside(Display* display, Windows* w);

// A click on the main window and Esc; the exit status (-100 when it did not end).
int ExitOnEsc(Display* display, const Windows& w, x11_test::Program& program);

}  // namespace program_on_x
