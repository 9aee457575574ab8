// The headless back-end's own state, shared by its files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/offscreen/offscreen_gl.h"
#include "platform/painter/painter.h"

namespace headless {

// The end of a run, unwinding out of the program back to Run.
struct RunEnd {
  EndReason reason;
  std::string message;
};

// A window's picture as last drawn: RGBA, bottom row first, as OpenGL reads it.
struct OffscreenBuffer {
  int width = 1, height = 1;
  std::vector<uint8_t> rgba;
  PIXELFORMATDESCRIPTOR format = {};
};

struct OffscreenContext : layer::BackendContext {
  std::unique_ptr<layer::OffscreenGL> gl;
  std::shared_ptr<OffscreenBuffer> bound;  // kept alive while bound, even past its window
};

struct ScriptItem {
  int64_t timeMs;
  uint64_t order;  // items at the same time run in the order given
  Action action;
};

struct Conditional {
  std::function<bool()> condition;
  Action action;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

class HeadlessBackend : public layer::Backend {
 public:
  explicit HeadlessBackend(const Config& config) : config_(config) {}
  ~HeadlessBackend() override;

  int ScreenWidth() override { return config_.screenWidth; }
  int ScreenHeight() override { return config_.screenHeight; }
  int ScreenDepth() override { return config_.screenDepth; }
  int64_t NowMs() override { return now_; }
  void Wait(int64_t deadlineMs) override;
  void Poll() override;

  void WindowChanged(HWND hwnd, unsigned changes) override;
  void WindowDestroyed(HWND hwnd) override;
  void PaintWindow(HWND hwnd, const RECT& clientArea) override;
  void FillClient(HWND hwnd, const RECT& area, COLORREF colour) override;
  void MessageBoxOpened(const layer::MessageBoxInfo& info) override;
  void MessageBoxClosed(HWND box, int result) override;

  std::vector<PIXELFORMATDESCRIPTOR> PixelFormats() override;
  int ChoosePixelFormat(const PIXELFORMATDESCRIPTOR& request) override;
  bool SetPixelFormat(HWND hwnd, int index, const PIXELFORMATDESCRIPTOR& format) override;
  std::unique_ptr<layer::BackendContext> CreateContext(HWND hwnd, const PIXELFORMATDESCRIPTOR& format) override;
  bool MakeCurrent(HWND hwnd, layer::BackendContext* context) override;
  void ContextDeleted(layer::BackendContext* context) override;
  bool SwapBuffers(HWND hwnd, const PALETTEENTRY* palette, int paletteSize) override;

  // Ends the run (unwinds to Run, or exits outside one).
  [[noreturn]] void End(EndReason reason, const std::string& message);
  void CheckStops();
  void NoteInput() { lastActivityMs_ = now_; }

  Config config_;
  int64_t now_ = 0;
  int64_t lastActivityMs_ = 0;
  bool running_ = false;
  int waits_ = 0;
  int totalSwaps_ = 0;
  uint64_t nextOrder_ = 0;
  std::vector<ScriptItem> script_;
  std::vector<Conditional> conditionals_;
  std::vector<std::function<void(const Frame&)>> swapObservers_;
  std::vector<std::function<void(const MessageBoxRecord&)>> boxObservers_;
  int stopAfterSwaps_ = -1;
  int64_t stopAtMs_ = -1;
  std::vector<std::function<bool()>> stopConditions_;
  std::map<HWND, std::shared_ptr<OffscreenBuffer>> buffers_;
  std::map<HWND, Frame> lastFrames_;
  std::map<HWND, int> swapCounts_;
  std::map<HWND, Picture> screens_;
  painter::Canvases canvases_;  // the layer-drawn windows' pictures
  std::vector<MessageBoxRecord> boxes_;
  std::map<HWND, size_t> openBoxes_;  // box window -> index in boxes_
  OffscreenContext* current_ = nullptr;

 private:
  void Bind(OffscreenContext* context, const std::shared_ptr<OffscreenBuffer>& buffer);
  // Runs the scripted events due by now, earliest first.
  void RunDueScript();
  void ResizeBuffer(HWND hwnd);
  void ResizeScreen(HWND hwnd);
  void ShowCanvas(HWND root, const RECT& changed);
};

// The installed headless back-end; aborts with a message when the layer runs
// on another one.
HeadlessBackend& Active();

}  // namespace headless
