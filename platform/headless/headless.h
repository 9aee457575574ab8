// The headless back-end: the whole window system with no display, for tests
// and the frame exporter.
//
// A virtual screen (size and depth chosen before the run), a virtual clock
// that stands still while the program works (or moves on by a set cost per
// frame) and jumps to the next due timer or scripted event when it waits,
// offscreen GL contexts (EGL on Mesa's software device) drawing into a
// buffer of each window's client size, and scripted input. Everything runs
// on the caller's thread; the same configuration and script give the same
// frames, bit for bit.
//
// Typical use:
//   headless::Config config;
//   config.screenHeight = 768;
//   headless::Reset(config);
//   headless::At(2000, [] { headless::TypeChar(27, headless::FindWindowByClass("OpenGL")); });
//   headless::OnSwap([](const headless::Frame& f) { ... });
//   headless::RunResult r = headless::RunWinMain(WinMain);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace headless {

struct Config {
  int screenWidth = 1280;
  int screenHeight = 1024;
  int screenDepth = 32;  // 8 (palette), 15, 16, 24 or 32
  // What SW_SHOWDEFAULT stands for: the show command the process got.
  int startupShowCommand = SW_SHOWNORMAL;
  // Injected failures.
  bool failChoosePixelFormat = false;  // ChoosePixelFormat returns 0
  bool failSetPixelFormat = false;     // SetPixelFormat returns FALSE
  bool failCreateContext = false;      // wglCreateContext returns null
  // Virtual time each SwapBuffers takes (a slow machine, or a big window
  // drawn in software); 0: the clock stands still while the program works.
  int64_t frameCostMs = 0;
  // A run ends when this much virtual time passes with no frame drawn, no
  // input given and no scripted event still to come.
  int64_t idleLimitMs = 60000;
  // Message boxes are answered this long (virtual time) after they open, by
  // a click on the button `messageBoxAnswer` (0: the box's default button).
  int64_t messageBoxDelayMs = 500;
  int messageBoxAnswer = 0;
};

// A presented picture: what the screen shows in the window's client area
// after a SwapBuffers.
struct Frame {
  HWND window = nullptr;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes per pixel, top row first
  int64_t timeMs = 0;        // virtual time of the swap
  int index = 0;             // 0 for the window's first swap
};

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT type = 0;
  int64_t timeMs = 0;  // when it opened
  int answer = 0;      // the button that closed it (0 while open)
};

enum class EndReason {
  kReturned,         // the entry function returned (exitCode holds its result)
  kSwapLimit,        // StopAfterSwaps reached
  kTimeLimit,        // StopAtTime reached
  kCondition,        // a StopWhen condition held
  kScriptExhausted,  // the program waits with nothing due and no scripted event left
  kIdle,             // idleLimitMs of virtual time with no frame and no input
  kGlFailed,         // a context could not draw into its window (the message says why)
};

struct RunResult {
  EndReason reason = EndReason::kReturned;
  int exitCode = 0;      // only for kReturned
  std::string message;   // one line saying why the run ended
  int64_t timeMs = 0;    // virtual time at the end
  int swaps = 0;         // SwapBuffers calls during the whole run
};

// Drops every window, class, timer, message, context and object of the
// layer, and the previous script, observers and stops, and starts a fresh
// headless screen at virtual time 0.
void Reset(const Config& config = Config());
const Config& CurrentConfig();

// ---------------------------------------------------------------- the script

using Action = std::function<void()>;

// Runs `action` when the virtual clock reaches `timeMs` (the program is
// waiting then; the clock jumps there if nothing is due before).
void At(int64_t timeMs, Action action);
// Runs `action` once, the first time `condition` holds when the program
// waits for its next message.
void When(std::function<bool()> condition, Action action);

// Input, as a user gives it. Call them from script actions (or between
// steps of a test that drives GetMessageA itself).
void TypeChar(int character, HWND target = nullptr);  // null: the focus window
void PressKey(WPARAM virtualKey, int character, HWND target = nullptr);
bool ClickControl(HWND dialog, int id);  // a click at the control's centre; false if no such control
void ClickAt(int x, int y);              // screen coordinates
void PressCloseBox(HWND window);
void DragFrameTo(HWND window, int width, int height);  // a new outer size
void DragTo(HWND window, int x, int y);                // a new position
void FrameButton(HWND window, WPARAM command);         // SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE
void ActivateWindow(HWND window);
void GivePaletteFocus(HWND window);  // palette screens only
void ChangePaletteElsewhere();       // palette screens only
void AnswerMessageBox(int buttonId); // the topmost open box, now

// ---------------------------------------------------------------- observers and stops

void OnSwap(std::function<void(const Frame&)> observer);
void OnMessageBox(std::function<void(const MessageBoxRecord&)> observer);

void StopAfterSwaps(int count);  // total over all windows
void StopAtTime(int64_t timeMs);
// Checked after every swap and whenever the program waits.
void StopWhen(std::function<bool()> condition);

// ---------------------------------------------------------------- running

// Runs `entry` (the program's WinMain, or a test's own) until it returns or
// the run is ended; a run ended early unwinds out of the program's frames.
// The layer's state stays as it was for the queries below until the next
// Reset. Outside Run, a run end prints its message and exits with status 3.
RunResult Run(const std::function<int()>& entry);
RunResult RunWinMain(int(WINAPI* winMain)(HINSTANCE, HINSTANCE, LPSTR, int));
// Why no GL context can be made on this machine, in one line; empty when
// the back-end can draw.
const std::string& GlUnavailable();
const char* EndReasonName(EndReason reason);

// ---------------------------------------------------------------- queries

int64_t NowMs();
int WaitCount();  // how many times the program blocked waiting for a message
int TotalSwaps();
int SwapCount(HWND window);
const Frame* LastFrame(HWND window);  // null before the window's first swap
// What the screen shows in the window's client area now (RGB, top row first):
// for a dialog or message box, its picture as the layer's painter drew it;
// for other windows the last frame, with any background erase drawn over it.
// Both are presented at the screen's depth.
std::vector<uint8_t> ScreenPicture(HWND window, int* width, int* height);
std::vector<HWND> Windows();  // top-level windows in Z order, each followed by its controls
HWND FindWindowByClass(const char* className);
HWND FindWindowByTitle(const char* title);
bool IsShown(HWND window);
RECT WindowRect(HWND window);  // screen coordinates
RECT ClientRect(HWND window);  // screen coordinates
const std::vector<MessageBoxRecord>& MessageBoxes();

}  // namespace headless
