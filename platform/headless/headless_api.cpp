// The headless back-end's interface for tests and tools: configuration,
// script, observers, stops, runs and queries.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/core/window_queries.h"
#include "platform/core/input.h"
#include "platform/headless/headless_backend.h"

namespace layer {

// The layer's default back-end factory, which builds a headless back-end from a default Config.
// Passing 0 as setenv's overwrite flag keeps any LP_NUM_THREADS the environment already sets.
std::unique_ptr<Backend> CreatePlatformBackend() {
  setenv("LP_NUM_THREADS", "0", 0);
  return std::make_unique<headless::HeadlessBackend>(headless::Config());
}

}  // namespace layer

namespace headless {

namespace {

// Only the depths listed in Config are accepted. The idle limit must be positive so that an idle
// run can end. A delay of zero is allowed: the box is then answered at the virtual time it opens,
// on the next wait or poll.
bool ValidConfig(const Config& c) {
  const int d = c.screenDepth;
  return c.screenWidth > 0 && c.screenHeight > 0 && (d == 8 || d == 15 || d == 16 || d == 24 || d == 32) &&
         c.idleLimitMs > 0 && c.messageBoxDelayMs >= 0;
}

// Integer midpoint, truncated toward zero. For example, RECT{10, 20, 31, 41} gives (20, 30).
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

// The dynamic_cast makes every call below abort, rather than misuse another back-end, when the
// installed back-end is not headless. So Reset must come before any other call here.
HeadlessBackend& Active() {
  auto* backend = dynamic_cast<HeadlessBackend*>(layer::CurrentBackend());
  if (backend == nullptr) {
    std::fprintf(stderr, "headless: call headless::Reset before using the headless back-end\n");
    std::abort();
  }
  return *backend;
}

// A bad configuration aborts before anything is installed. The new back-end starts at now_ 0 with
// an empty script, no observers and no stops (-1).
void Reset(const Config& config) {
  if (!ValidConfig(config)) {
    std::fprintf(stderr, "headless: invalid screen configuration %dx%d at depth %d\n", config.screenWidth,
                 config.screenHeight, config.screenDepth);
    std::abort();
  }
  // One rasteriser thread: the same pixels on every machine, no threads to wait for.
  setenv("LP_NUM_THREADS", "0", 0);
  layer::InstallBackend(std::make_unique<HeadlessBackend>(config));
  // This is set after installing, so that SW_SHOWDEFAULT in the run maps to the configured
  // command.
  layer::SetStartupShowCommand(config.startupShowCommand);
}

const Config& CurrentConfig() { return Active().config_; }

void At(int64_t timeMs, Action action) {
  HeadlessBackend& b = Active();
  // nextOrder_ breaks ties between items due at the same time. The message-box answers share this
  // counter, so they and At items run in the order they were added.
  b.script_.push_back(ScriptItem{timeMs, b.nextOrder_++, std::move(action)});
}

// Conditions are tested only in Wait, and at most one conditional fires per wait.
void When(std::function<bool()> condition, Action action) {
  Active().conditionals_.push_back(Conditional{std::move(condition), std::move(action)});
}

void TypeChar(int character, HWND target) { PressKey(layer::VirtualKeyForCharacter(character), character, target); }

void PressKey(WPARAM virtualKey, int character, HWND target) {
  // Marking activity resets the idle clock that Wait measures from.
  Active().NoteInput();
  layer::InputKey(target, virtualKey, character);
}

// The click goes to the centre of the control's window rect, in screen coordinates, as a press
// followed by a release at the same point.
bool ClickControl(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  RECT r;
  if (control == nullptr || !GetWindowRect(control, &r)) return false;
  POINT p = Centre(r);
  ClickAt(p.x, p.y);
  return true;
}

void ClickAt(int x, int y) {
  Active().NoteInput();
  layer::InputMouseButton(POINT{x, y}, true);
  layer::InputMouseButton(POINT{x, y}, false);
}

void PressCloseBox(HWND window) {
  Active().NoteInput();
  layer::InputSysCommand(window, SC_CLOSE);
}

void DragFrameTo(HWND window, int width, int height) {
  Active().NoteInput();
  layer::InputNativeResize(window, width, height);
}

void DragTo(HWND window, int x, int y) {
  Active().NoteInput();
  layer::InputNativeMove(window, x, y);
}

void FrameButton(HWND window, WPARAM command) {
  Active().NoteInput();
  layer::InputSysCommand(window, command);
}

void ActivateWindow(HWND window) {
  Active().NoteInput();
  layer::InputActivate(window);
}

void GivePaletteFocus(HWND window) {
  Active().NoteInput();
  layer::InputPaletteFocus(window);
}

void ChangePaletteElsewhere() {
  Active().NoteInput();
  layer::InputPaletteChangedElsewhere();
}

// boxes_ indices grow with each box opened, so the largest index among the open boxes is the
// newest one. With no box open, nothing happens.
void AnswerMessageBox(int buttonId) {
  HeadlessBackend& b = Active();
  HWND top = nullptr;
  size_t newest = 0;
  for (auto& entry : b.openBoxes_) {
    if (top == nullptr || entry.second >= newest) {
      top = entry.first;
      newest = entry.second;
    }
  }
  if (top != nullptr) ClickControl(top, buttonId);
}

void OnSwap(std::function<void(const Frame&)> observer) { Active().swapObservers_.push_back(std::move(observer)); }

void OnMessageBox(std::function<void(const MessageBoxRecord&)> observer) {
  Active().boxObservers_.push_back(std::move(observer));
}

// A stop value of -1 means no stop. The count compares against totalSwaps_, which includes swaps
// made before this call.
void StopAfterSwaps(int count) { Active().stopAfterSwaps_ = count; }
void StopAtTime(int64_t timeMs) { Active().stopAtMs_ = timeMs; }
void StopWhen(std::function<bool()> condition) { Active().stopConditions_.push_back(std::move(condition)); }

// Setting running_ makes End throw RunEnd to here instead of exiting. Resetting lastActivityMs_
// makes idle time count from the start of the run.
RunResult Run(const std::function<int()>& entry) {
  HeadlessBackend& b = Active();
  RunResult result;
  b.running_ = true;
  b.lastActivityMs_ = b.now_;
  try {
    result.exitCode = entry();
    result.reason = EndReason::kReturned;
    result.message = "the program returned " + std::to_string(result.exitCode);
  } catch (const RunEnd& end) {
    result.reason = end.reason;
    result.message = end.message;
  }
  // The back-end may have been replaced by a Reset inside the entry.
  HeadlessBackend& after = Active();
  // Time and swap count are read from the back-end in place when the run ends.
  after.running_ = false;
  result.timeMs = after.now_;
  result.swaps = after.totalSwaps_;
  return result;
}

RunResult RunWinMain(int(WINAPI* winMain)(HINSTANCE, HINSTANCE, LPSTR, int)) {
  // A static mutable array, because WinMain takes a non-const LPSTR; the command line is empty.
  static char emptyCommandLine[1] = "";
  return Run([winMain] { return winMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWDEFAULT); });
}

const char* EndReasonName(EndReason reason) {
  switch (reason) {
    case EndReason::kReturned: return "returned";
    case EndReason::kSwapLimit: return "swap limit";
    case EndReason::kTimeLimit: return "time limit";
    case EndReason::kCondition: return "condition";
    case EndReason::kScriptExhausted: return "script exhausted";
    case EndReason::kIdle: return "idle";
    case EndReason::kGlFailed: return "GL failed";
  }
  // Reached only for values outside the enumerators.
  return "unknown";
}

const std::string& GlUnavailable() { return layer::OffscreenGL::Unavailable(); }

int64_t NowMs() { return Active().now_; }
int WaitCount() { return Active().waits_; }
int TotalSwaps() { return Active().totalSwaps_; }

// A window that never swapped gives 0, and no map entry is added.
int SwapCount(HWND window) {
  auto& counts = Active().swapCounts_;
  auto it = counts.find(window);
  return it == counts.end() ? 0 : it->second;
}

// The pointer refers into the back-end's map. A later swap of the window overwrites what it shows,
// and a Reset destroys it.
const Frame* LastFrame(HWND window) {
  auto& frames = Active().lastFrames_;
  auto it = frames.find(window);
  return it == frames.end() ? nullptr : &it->second;
}

// Returns a copy. A window with no picture yet gives an empty vector and sizes of 0.
std::vector<uint8_t> ScreenPicture(HWND window, int* width, int* height) {
  auto& screens = Active().screens_;
  auto it = screens.find(window);
  if (it == screens.end()) {
    *width = *height = 0;
    return {};
  }
  *width = it->second.width;
  *height = it->second.height;
  return it->second.rgb;
}

std::vector<HWND> Windows() { return layer::AllWindows(); }

// The class comparison ignores case, and the first match in AllWindows order wins. The title match
// below is exact.
HWND FindWindowByClass(const char* className) {
  for (HWND h : layer::AllWindows()) {
    layer::WindowInfo info;
    if (layer::GetWindowInfo(h, &info) && strcasecmp(info.className.c_str(), className) == 0) return h;
  }
  return nullptr;
}

HWND FindWindowByTitle(const char* title) {
  for (HWND h : layer::AllWindows()) {
    layer::WindowInfo info;
    if (layer::GetWindowInfo(h, &info) && info.title == title) return h;
  }
  return nullptr;
}

bool IsShown(HWND window) { return IsWindowVisible(window) != FALSE; }

// An unknown window gives an all-zero rectangle, here and in ClientRect.
RECT WindowRect(HWND window) {
  layer::WindowInfo info;
  return layer::GetWindowInfo(window, &info) ? info.windowRect : RECT{0, 0, 0, 0};
}

RECT ClientRect(HWND window) {
  layer::WindowInfo info;
  return layer::GetWindowInfo(window, &info) ? info.clientRect : RECT{0, 0, 0, 0};
}

const std::vector<MessageBoxRecord>& MessageBoxes() { return Active().boxes_; }

}  // namespace headless
