// What `kelvane-export frames` is asked for, and the readers of its values.
#pragma once

#include <string>
#include <vector>

#include "orbit/orbit.h"

// Frame N is the one that sets frameIndex to N: 1 is drawn by the initial
// paint, 599 by the last tick that draws.
constexpr int kFirstFrame = 1;
constexpr int kLastFrame = kTableSize - 1;

constexpr int kDefaultScreenWidth = 1280;
constexpr int kDefaultScreenHeight = 1024;
// Below this the main window has hardly any client area left to draw in.
constexpr int kMinScreenSide = 64;
constexpr int kMaxScreenSide = 4096;

// Which window's picture each frame writes.
enum class FramesWindow { kMain, kPanel };

struct FramesRequest {
  std::vector<bool> wanted = std::vector<bool>(kLastFrame + 1, false);
  int count = 0;
  int screenWidth = kDefaultScreenWidth;
  int screenHeight = kDefaultScreenHeight;
  FramesWindow window = FramesWindow::kMain;
  std::string folder;
};

// Each reads one option's value into `request`: an empty string when it is
// good, else what is wrong with it (one line, quoting the value).
// "N[,N...]" of frame numbers (decimal digits; leading zeros are allowed and
// do not count), or "all".
std::string ReadFrameList(const std::string& text, FramesRequest* request);
// "WxH", each side kMinScreenSide to kMaxScreenSide.
std::string ReadScreenSize(const std::string& text, FramesRequest* request);
// One frame number (as in a list).
std::string ReadFrameNumber(const std::string& text, int* frame);
// A step between frames: 1 to kLastFrame - kFirstFrame.
std::string ReadFrameStep(const std::string& text, int* step);
// "main" or "panel".
std::string ReadWindowName(const std::string& text, FramesRequest* request);
