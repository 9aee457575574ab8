// The frames of a run of the program: their numbers, the virtual screen they
// are drawn on, and the readers of the values that choose them. What
// `kelvane-export frames` is asked for; the animation and page commands take
// their frames and screens the same way.
#pragma once

#include <string>
#include <vector>

#include "orbit/orbit.h"

namespace kelvane_export {

// Frame N is the one that sets frameIndex to N: 1 is drawn by the initial
// paint, 599 by the last tick that draws.
constexpr int kFirstFrame = 1;
constexpr int kLastFrame = kTableSize - 1;
// The program's clock: one frame every 100 ms.
constexpr int kFramePeriodMs = 100;

constexpr int kDefaultScreenWidth = 1280;
constexpr int kDefaultScreenHeight = 1024;
// Below this the main window has hardly any client area left to draw in.
constexpr int kMinScreenSide = 64;
constexpr int kMaxScreenSide = 4096;

// The virtual screen the program runs on, in pixels.
struct ScreenSize {
  int width = kDefaultScreenWidth;
  int height = kDefaultScreenHeight;
};

// Which window's picture each frame writes.
enum class FramesWindow { kMain, kPanel };

struct FramesRequest {
  std::vector<bool> wanted = std::vector<bool>(kLastFrame + 1, false);
  int count = 0;
  ScreenSize screen;
  FramesWindow window = FramesWindow::kMain;
  std::string folder;
};

// Each reads one option's value into its second argument: an empty string when it is
// good, else what is wrong with it (one line, quoting the value).
// "N[,N...]" of frame numbers (decimal digits; leading zeros are allowed and
// do not count), or "all".
std::string ReadFrameList(const std::string& text, FramesRequest* request);
// "WxH", each side kMinScreenSide to kMaxScreenSide.
std::string ReadScreenSize(const std::string& text, ScreenSize* screen);
// One frame number (as in a list).
std::string ReadFrameNumber(const std::string& text, int* frame);
// A step between frames: 1 to kLastFrame - kFirstFrame.
std::string ReadFrameStep(const std::string& text, int* step);
// "main" or "panel".
std::string ReadWindowName(const std::string& text, FramesRequest* request);

}  // namespace kelvane_export
