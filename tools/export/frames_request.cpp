/*
 * Reads the option values of the export commands into requests and screen sizes. Each reader
 * returns an empty string when the value is good, or a one-line message quoting it. ReadNumber is
 * the digit reader they share: it holds its result to one past the caller's limit, so an oversized
 * number is refused by the same range check as any other number. ReadFrameList fills
 * FramesRequest's wanted flags and count together, so the count always matches the flags it has
 * set.
 */
#include "tools/export/frames_request.h"

namespace kelvane_export {

namespace {

// A decimal number without sign. Leading zeros do not count towards its
// size; anything above `limit` reads as limit + 1, which every caller refuses.
bool ReadNumber(const std::string& text, int limit, int* value) {
  // An empty value (an empty list item, or nothing on one side of the 'x') is refused here.
  if (text.empty()) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Once v passes the limit, later digits are dropped, so the int never overflows. With a limit
    // of 599, "007" reads as 7, "1000" builds 1000 and ends as 600, and "99999" stops growing at
    // 999 and also ends as 600.
    if (v <= limit) v = v * 10 + (c - '0');
  }
  *value = v > limit ? limit + 1 : v;
  return true;
}

}  // namespace

std::string ReadFrameList(const std::string& text, FramesRequest* request) {
  // Clears any earlier selection, so a later list replaces it rather than adding to it.
  request->wanted.assign(request->wanted.size(), false);
  request->count = 0;
  if (text == "all") {
    // Only frames 1 to kLastFrame are set; the unused slot 0 stays false.
    for (int n = kFirstFrame; n <= kLastFrame; ++n) request->wanted[static_cast<size_t>(n)] = true;
    request->count = kLastFrame - kFirstFrame + 1;
    return std::string();
  }
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // The text up to the next comma, or to the end. An empty item, as in "1,,2" or "3,", fails
    // ReadFrameNumber below.
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int n = 0;
    if (!ReadFrameNumber(item, &n).empty()) {
      return "bad frame number '" + item + "': frames are " + std::to_string(kFirstFrame) + " to " +
             std::to_string(kLastFrame) + ", or 'all'";
    }
    // A repeated frame is counted once: "5,5" gives a count of 1.
    if (!request->wanted[static_cast<size_t>(n)]) {
      request->wanted[static_cast<size_t>(n)] = true;
      ++request->count;
    }
    if (comma == std::string::npos) return std::string();
    start = comma + 1;
  }
}

std::string ReadFrameNumber(const std::string& text, int* frame) {
  // A saturated value (limit + 1) fails the upper bound, so "1000" gets the same message as "600".
  if (!ReadNumber(text, kLastFrame, frame) || *frame < kFirstFrame || *frame > kLastFrame) {
    return "bad frame number '" + text + "': frames are " + std::to_string(kFirstFrame) + " to " +
           std::to_string(kLastFrame);
  }
  return std::string();
}

std::string ReadFrameStep(const std::string& text, int* step) {
  // The widest step that still lands on a frame: with frames 1 to 599 it is 598.
  constexpr int kMaxStep = kLastFrame - kFirstFrame;
  if (!ReadNumber(text, kMaxStep, step) || *step < 1 || *step > kMaxStep) {
    return "bad step '" + text + "': 1 to " + std::to_string(kMaxStep);
  }
  return std::string();
}

std::string ReadScreenSize(const std::string& text, ScreenSize* screen) {
  const size_t x = text.find('x');
  int width = 0;
  int height = 0;
  // The size needs an 'x'. Both sides are read with the upper side's limit, so "99999x10"
  // saturates and is refused.
  if (x == std::string::npos || !ReadNumber(text.substr(0, x), kMaxScreenSide, &width) ||
      !ReadNumber(text.substr(x + 1), kMaxScreenSide, &height) || width < kMinScreenSide ||
      height < kMinScreenSide || width > kMaxScreenSide || height > kMaxScreenSide) {
    return "bad screen size '" + text + "': WxH, each side " + std::to_string(kMinScreenSide) + " to " +
           std::to_string(kMaxScreenSide) + " pixels";
  }
  screen->width = width;
  screen->height = height;
  return std::string();
}

// Any other text, including a different letter case, is refused.
std::string ReadWindowName(const std::string& text, FramesRequest* request) {
  if (text == "main") {
    request->window = FramesWindow::kMain;
  } else if (text == "panel") {
    request->window = FramesWindow::kPanel;
  } else {
    return "bad window '" + text + "': main or panel";
  }
  return std::string();
}

}  // namespace kelvane_export
