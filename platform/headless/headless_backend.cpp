// The headless back-end: virtual clock and wait, offscreen GL buffers and
// contexts, presenting, and the answers to message boxes.
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/window_queries.h"
#include "platform/formats/pixel_formats.h"
#include "platform/formats/screen_present.h"

namespace headless {

namespace {

// The process status when a run ends outside Run.
constexpr int kRunEndedExitStatus = 3;

}  // namespace

// Releases the GL binding so that a back-end replaced by Reset leaves no context current.
HeadlessBackend::~HeadlessBackend() {
  if (current_ != nullptr) layer::OffscreenGL::ReleaseCurrent();
  current_ = nullptr;
}

// End never returns: inside Run it throws to Run's catch, and otherwise it exits the process.
void HeadlessBackend::End(EndReason reason, const std::string& message) {
  if (running_) throw RunEnd{reason, message};
  std::fprintf(stderr, "headless run ended: %s\n", message.c_str());
  std::exit(kRunEndedExitStatus);
}

// The swap limit is checked first, then each stop condition in order; the first that holds ends
// the run.
void HeadlessBackend::CheckStops() {
  if (stopAfterSwaps_ >= 0 && totalSwaps_ >= stopAfterSwaps_)
    End(EndReason::kSwapLimit, "stopped after " + std::to_string(totalSwaps_) + " frames");
  for (auto& condition : stopConditions_) {
    if (condition()) End(EndReason::kCondition, "stopped: the stop condition holds");
  }
}

// Stops are checked first. A When conditional that holds then fires and returns without moving the
// clock, so the program handles its input before waiting again. Otherwise the clock jumps to the
// earlier of the deadline (negative: no timer) and the earliest scripted item. For example, a
// deadline of 1500 with a script item at 2000 targets 1500. A deadline of -1 with an item at 2000
// targets 2000. With neither, the script is exhausted.
void HeadlessBackend::Wait(int64_t deadlineMs) {
  ++waits_;
  CheckStops();
  for (auto it = conditionals_.begin(); it != conditionals_.end(); ++it) {
    if (!it->condition()) continue;
    // The action is moved out and its entry erased before it runs, because the action may add
    // conditionals and invalidate the iterator.
    Action action = std::move(it->action);
    conditionals_.erase(it);
    action();
    NoteInput();
    return;
  }
  int64_t next = -1;
  for (const ScriptItem& item : script_) {
    if (next < 0 || item.timeMs < next) next = item.timeMs;
  }
  int64_t target = deadlineMs;
  if (next >= 0 && (target < 0 || next < target)) target = next;
  if (target < 0) {
    End(EndReason::kScriptExhausted,
        "the program waits for input with no timer due, and the script has nothing left to give");
  }
  // The clock never runs backwards, even for a deadline already past.
  target = std::max(target, now_);
  // For example, with now_ at 900, a stop at 1000 and a target of 1200, the clock ends at 1000. A
  // target equal to the stop time still runs.
  if (stopAtMs_ >= 0 && target > stopAtMs_) {
    now_ = std::max(now_, stopAtMs_);
    End(EndReason::kTimeLimit, "stopped at " + std::to_string(stopAtMs_) + " ms of virtual time");
  }
  // Idleness ends a run only when no scripted item is left, so timers alone cannot keep it going.
  // For example, with activity last at 5000, a limit of 60000 and a target of 70000, the clock is
  // set to 65000 and the run ends.
  if (script_.empty() && target - lastActivityMs_ > config_.idleLimitMs) {
    now_ = std::max(now_, lastActivityMs_ + config_.idleLimitMs);
    End(EndReason::kIdle, "no frame drawn and no input for " + std::to_string(config_.idleLimitMs / 1000) +
                              " s of virtual time");
  }
  now_ = target;
  RunDueScript();
}

void HeadlessBackend::Poll() {
  // Scripted input whose time has come while the program worked (frames
  // that take time) is pending input: it goes ahead of paints and ticks.
  RunDueScript();
}

// Each pass rescans for the smallest (time, order) pair due by now_. It must rescan because an
// action may push new items, possibly due already, which invalidates iterators. Each action counts
// as input.
void HeadlessBackend::RunDueScript() {
  // Everything due by now, earliest first; an action may add more.
  for (;;) {
    auto due = script_.end();
    for (auto it = script_.begin(); it != script_.end(); ++it) {
      if (it->timeMs > now_) continue;
      if (due == script_.end() || it->timeMs < due->timeMs ||
          (it->timeMs == due->timeMs && it->order < due->order))
        due = it;
    }
    if (due == script_.end()) break;
    Action action = std::move(due->action);
    script_.erase(due);
    action();
    NoteInput();
  }
}

// Only a size change matters: both the GL buffer and the shown picture follow the new client size.
void HeadlessBackend::WindowChanged(HWND hwnd, unsigned changes) {
  if (changes & layer::kChangedSize) {
    ResizeBuffer(hwnd);
    ResizeScreen(hwnd);
  }
}

void HeadlessBackend::WindowDestroyed(HWND hwnd) {
  // A context still bound keeps the buffer alive until it is released.
  buffers_.erase(hwnd);
  canvases_.Drop(hwnd);
}

// A minimized window keeps its old buffer. Sizes are clamped to at least 1, so an empty client
// still has one pixel. An unchanged size keeps the contents. A new size clears the buffer to zeros
// and rebinds the current context, so the GL surface matches.
void HeadlessBackend::ResizeBuffer(HWND hwnd) {
  auto it = buffers_.find(hwnd);
  if (it == buffers_.end()) return;
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(hwnd, &info) || info.minimized) return;
  const int width = std::max(1, static_cast<int>(info.clientRect.right - info.clientRect.left));
  const int height = std::max(1, static_cast<int>(info.clientRect.bottom - info.clientRect.top));
  OffscreenBuffer& s = *it->second;
  if (s.width == width && s.height == height) return;
  s.width = width;
  s.height = height;
  s.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  if (current_ != nullptr && current_->bound == it->second) Bind(current_, it->second);
}

// Keeps the top-left overlap of the old picture and fills the rest with zeros. For example, going
// from 4x3 to 2x5 copies 2 pixels of each of rows 0 to 2, and leaves rows 3 and 4 black. Sizes are
// not clamped here.
void HeadlessBackend::ResizeScreen(HWND hwnd) {
  auto it = screens_.find(hwnd);
  if (it == screens_.end()) return;
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(hwnd, &info) || info.minimized) return;
  const int width = info.clientRect.right - info.clientRect.left;
  const int height = info.clientRect.bottom - info.clientRect.top;
  Picture& old = it->second;
  Picture resized;
  resized.width = width;
  resized.height = height;
  resized.rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  for (int y = 0; y < std::min(height, old.height); ++y) {
    std::copy_n(old.rgb.begin() + static_cast<std::ptrdiff_t>(y) * old.width * 3, std::min(width, old.width) * 3,
                resized.rgb.begin() + static_cast<std::ptrdiff_t>(y) * width * 3);
  }
  old = std::move(resized);
}

// The canvases report the top-level window whose canvas changed, and the changed rectangle within
// it.
void HeadlessBackend::PaintWindow(HWND hwnd, const RECT& clientArea) {
  HWND root = nullptr;
  RECT changed;
  if (canvases_.Paint(hwnd, clientArea, &root, &changed)) ShowCanvas(root, changed);
}

// What the screen shows of a layer-drawn window: its canvas, presented at the
// screen's depth like a frame. The window realises no palette of its own, so
// on a palette screen it shows in the default palette's colours.
void HeadlessBackend::ShowCanvas(HWND root, const RECT& changed) {
  int width = 0, height = 0;
  // A size change replaces the whole picture with black before the changed rows are drawn.
  if (!canvases_.CanvasSize(root, &width, &height)) return;
  Picture& p = screens_[root];
  if (p.width != width || p.height != height) {
    p = Picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0)};
  }
  // The changed rectangle is clipped to the canvas. Each row is read as RGBA, then presented into
  // the picture at the screen's depth with no palette.
  const int left = std::max(0, static_cast<int>(changed.left));
  const int right = std::min(width, static_cast<int>(changed.right));
  if (right <= left) return;
  std::vector<uint8_t> rgba(static_cast<size_t>(right - left) * 4);
  for (int y = std::max(0, static_cast<int>(changed.top)); y < std::min(height, static_cast<int>(changed.bottom));
       ++y) {
    canvases_.ReadRow(root, left, y, right - left, rgba.data());
    layer::PresentRow(rgba.data(), static_cast<size_t>(right - left), config_.screenDepth, nullptr, 0,
               &p.rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(left)) * 3]);
  }
}

// Windows with a canvas are filled there and then shown. Any other window's picture is filled
// directly, clipped to its client size, and is first replaced by black if its size differs.
void HeadlessBackend::FillClient(HWND hwnd, const RECT& area, COLORREF colour) {
  HWND root = nullptr;
  RECT changed;
  if (canvases_.Fill(hwnd, area, colour, &root, &changed)) {
    ShowCanvas(root, changed);
    return;
  }
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(hwnd, &info)) return;
  const int width = info.clientRect.right - info.clientRect.left;
  const int height = info.clientRect.bottom - info.clientRect.top;
  Picture& p = screens_[hwnd];
  if (p.width != width || p.height != height) {
    screens_[hwnd] = Picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height) * 3, 0)};
  }
  for (int y = std::max(0, static_cast<int>(area.top)); y < std::min(height, static_cast<int>(area.bottom)); ++y) {
    for (int x = std::max(0, static_cast<int>(area.left)); x < std::min(width, static_cast<int>(area.right)); ++x) {
      uint8_t* px = &p.rgb[static_cast<size_t>(y * width + x) * 3];
      px[0] = GetRValue(colour);
      px[1] = GetGValue(colour);
      px[2] = GetBValue(colour);
    }
  }
}

// The record is stored with answer 0, and its index is kept for MessageBoxClosed. The answer goes
// through script_ at now_ plus the delay, so it is ordered with At items. The configured button is
// clicked if it exists; otherwise the default button is. A box already closed by then is left
// alone.
void HeadlessBackend::MessageBoxOpened(const layer::MessageBoxInfo& info) {
  MessageBoxRecord record;
  record.owner = info.owner;
  record.text = info.text;
  record.caption = info.caption;
  record.type = info.type;
  record.timeMs = now_;
  boxes_.push_back(record);
  openBoxes_[info.box] = boxes_.size() - 1;
  for (auto& observer : boxObservers_) observer(record);
  const int answer = config_.messageBoxAnswer != 0 ? config_.messageBoxAnswer : info.defaultButton;
  const int fallback = info.defaultButton;
  HWND box = info.box;
  script_.push_back(ScriptItem{now_ + config_.messageBoxDelayMs, nextOrder_++, [box, answer, fallback] {
                                 if (!IsWindow(box)) return;
                                 if (!ClickControl(box, answer)) ClickControl(box, fallback);
                               }});
}

// Boxes not recorded as open are ignored.
void HeadlessBackend::MessageBoxClosed(HWND box, int result) {
  auto it = openBoxes_.find(box);
  if (it == openBoxes_.end()) return;
  boxes_[it->second].answer = result;
  openBoxes_.erase(it);
}

std::vector<PIXELFORMATDESCRIPTOR> HeadlessBackend::PixelFormats() {
  return layer::PixelFormatsForScreen(config_.screenDepth);
}

int HeadlessBackend::ChoosePixelFormat(const PIXELFORMATDESCRIPTOR& request) {
  if (config_.failChoosePixelFormat) return 0;
  return Backend::ChoosePixelFormat(request);
}

// Each call makes a fresh buffer, replacing any earlier one for the window; a context still bound
// keeps the old one. The index is ignored. If window info is unavailable, the width stays 0 and
// the pixel vector is empty.
bool HeadlessBackend::SetPixelFormat(HWND hwnd, int /*index*/, const PIXELFORMATDESCRIPTOR& format) {
  if (config_.failSetPixelFormat) return false;
  auto buffer = std::make_shared<OffscreenBuffer>();
  buffer->format = format;
  buffer->width = 0;  // sized just below
  buffers_[hwnd] = buffer;
  layer::WindowInfo info;
  if (layer::GetWindowInfo(hwnd, &info)) {
    buffer->width = std::max(1, static_cast<int>(info.clientRect.right - info.clientRect.left));
    buffer->height = std::max(1, static_cast<int>(info.clientRect.bottom - info.clientRect.top));
  }
  buffer->rgba.assign(static_cast<size_t>(buffer->width) * static_cast<size_t>(buffer->height) * 4, 0);
  return true;
}

// A context needs an RGBA format and a buffer from an earlier SetPixelFormat on the window. Any
// failure returns null.
std::unique_ptr<layer::BackendContext> HeadlessBackend::CreateContext(HWND hwnd, const PIXELFORMATDESCRIPTOR& format) {
  if (config_.failCreateContext) return nullptr;
  if (format.iPixelType != PFD_TYPE_RGBA) return nullptr;  // no colour-index rendering offscreen
  if (buffers_.find(hwnd) == buffers_.end()) return nullptr;
  auto context = std::make_unique<OffscreenContext>();
  context->gl = layer::OffscreenGL::Create(format);
  if (context->gl == nullptr) return nullptr;
  return context;
}

// The context is sized to the buffer. A failure ends the run with GL's own description of the
// problem. Recording bound tells SwapBuffers whose pixels this context draws.
void HeadlessBackend::Bind(OffscreenContext* context, const std::shared_ptr<OffscreenBuffer>& buffer) {
  if (!context->gl->MakeCurrent(buffer->width, buffer->height)) End(EndReason::kGlFailed, context->gl->Problem());
  context->bound = buffer;
  current_ = context;
}

// A null context releases the current one and always succeeds. Otherwise the window needs a
// buffer. Since Bind ends the run on failure, the result is true whenever it returns.
bool HeadlessBackend::MakeCurrent(HWND hwnd, layer::BackendContext* context) {
  if (context == nullptr) {
    if (current_ != nullptr) {
      layer::OffscreenGL::ReleaseCurrent();
      current_->bound.reset();
    }
    current_ = nullptr;
    return true;
  }
  auto it = buffers_.find(hwnd);
  if (it == buffers_.end()) return false;
  auto* offscreen = static_cast<OffscreenContext*>(context);
  Bind(offscreen, it->second);
  return current_ == offscreen;
}

// Only the current context needs releasing; the bound buffer goes away with the context.
void HeadlessBackend::ContextDeleted(layer::BackendContext* context) {
  if (context != nullptr && current_ == context) {
    layer::OffscreenGL::ReleaseCurrent();
    current_ = nullptr;
  }
}

// Pixels are read back only when the current context draws into this window's buffer; otherwise
// the frame shows the buffer as last read, or zeros. Rows are flipped: with a height of 3, output
// row 0 comes from buffer row 2.
bool HeadlessBackend::SwapBuffers(HWND hwnd, const PALETTEENTRY* palette, int paletteSize) {
  auto it = buffers_.find(hwnd);
  if (it == buffers_.end()) return false;
  OffscreenBuffer& s = *it->second;
  if (current_ != nullptr && current_->bound == it->second) current_->gl->ReadPixels(s.rgba.data());
  Frame frame;
  frame.window = hwnd;
  frame.width = s.width;
  frame.height = s.height;
  frame.rgb.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 3);
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* src = &s.rgba[static_cast<size_t>(s.height - 1 - y) * static_cast<size_t>(s.width) * 4];
    uint8_t* dst = &frame.rgb[static_cast<size_t>(y) * static_cast<size_t>(s.width) * 3];
    layer::PresentRow(src, static_cast<size_t>(s.width), config_.screenDepth, palette, paletteSize, dst);
  }
  // The clock moves by the frame cost before the frame is stamped. The post-increment makes the
  // window's first index 0.
  now_ += config_.frameCostMs;
  frame.timeMs = now_;
  frame.index = swapCounts_[hwnd]++;
  ++totalSwaps_;
  lastActivityMs_ = now_;
  screens_[hwnd] = Picture{frame.width, frame.height, frame.rgb};
  lastFrames_[hwnd] = frame;
  // Observers see the stored frame before CheckStops, so the frame that reaches a swap limit is
  // still observed.
  for (auto& observer : swapObservers_) observer(lastFrames_[hwnd]);
  CheckStops();
  return true;
}

}  // namespace headless
