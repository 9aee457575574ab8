// Runs the whole program through WinMain on the headless back-end, in a
// forked child process, and brings back what was observed there.
//
// A child gives every run the program's module-level state as it is at
// process start (playback state, view state, handles, orbit tables), and lets
// a test watch runs that end the process with exit(). The child writes its
// observations into memory shared with the parent as they happen, so they
// survive an exit in the middle of the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace app_test {

// The program's state at one moment of a run.
struct Snapshot {
  std::string label;
  int64_t timeMs = 0;
  int frameIndex = 0;
  int paused = 0;
  int mainSwaps = 0;         // frames presented in the main window so far
  float zoom = 0, pan = 0;
  uint64_t lastFrameHash = 0;  // of the main window's last presented picture (0: none yet)
  RECT mainRect = {};        // screen coordinates
  RECT mainClient = {};
  RECT panelClient = {};     // screen coordinates
  bool mainShown = false;
  bool panelShown = false;
  bool haveContext = false;  // hRC not null
  bool mainActive = false;   // the main window is the active window
  long value = 0;            // what SnapValue recorded with it
};

// One SwapBuffers in any window.
struct SwapRecord {
  int64_t timeMs = 0;
  bool mainWindow = false;
  int frameIndex = 0;     // after the frame's advance
  bool contextCurrent = false;  // hRC not null and current when the frame was presented
  uint64_t hash = 0;
  int width = 0, height = 0;
};

struct BoxRecord {
  std::string text;
  std::string caption;
  unsigned type = 0;
  int64_t timeMs = 0;
  int swapsBefore = 0;  // frames presented before the box opened
  bool ownedByMainWindow = false;
};

struct KeptFrame {
  int frameIndex = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
};

// A control of a kept window: where it lies in the window's client area.
struct KeptControl {
  int id = 0;
  std::string title;  // the window text, in the ANSI code page
  DWORD style = 0;
  RECT window = {};  // the whole control
  RECT client = {};  // inside its frame
  bool visible = false;
};

// What the screen showed of a window's client area at one moment.
struct KeptPicture {
  std::string label;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
  std::vector<KeptControl> controls;  // top of the Z order first

  // The first control with this id and (when given) this title; null if none.
  const KeptControl* Control(int id, const char* title = nullptr) const;
};

struct ProgramOutcome {
  // How the child process ended.
  bool exited = false;
  int exitStatus = -1;
  int signal = 0;
  // How the headless run ended, when it did (not after an exit() inside it).
  bool runFinished = false;
  headless::EndReason reason = headless::EndReason::kReturned;
  int returned = -1;  // WinMain's result, for kReturned
  int64_t endMs = 0;
  int waits = 0;

  std::vector<Snapshot> snapshots;
  std::vector<SwapRecord> swaps;
  std::vector<BoxRecord> boxes;
  std::vector<KeptFrame> kept;
  std::vector<KeptPicture> pictures;
  std::vector<std::string> faults;  // broken invariants noticed in the child

  int MainSwaps() const;
  std::vector<int> MainFrameIndices() const;  // frameIndex after each main-window frame
  const Snapshot* Find(const std::string& label) const;
  const KeptPicture* FindPicture(const std::string& label) const;
};

struct RunOptions {
  headless::Config config;
  bool hashFrames = true;           // hash each presented picture (costs time on large screens)
  std::vector<int> keepFramesAt;    // keep the main window's pictures that set these frameIndex values
  // Runs the program as this instead of WinMain directly (e.g. to register
  // something first); null: WinMain.
  std::function<int()> entry;
};

// Starts a child, resets the headless screen there with options.config, runs
// `script` (which schedules actions with headless::At and the helpers below),
// then WinMain, and waits for the child.
ProgramOutcome RunProgram(const RunOptions& options, const std::function<void()>& script);
// The same with default options on the given screen.
ProgramOutcome RunProgram(const headless::Config& config, const std::function<void()>& script);

// The hash SwapRecord::hash and Snapshot::lastFrameHash hold for a picture
// (3 bytes a pixel, top row first); never 0.
uint64_t HashPicture(const std::vector<uint8_t>& rgb);

// ---- for scripts (they run inside the child) ----

// Records the program's state now under `label`.
void Snap(const std::string& label);
// The same, with a value of the script's own (e.g. a message's reply).
void SnapValue(const std::string& label, long value);
// Records a broken invariant.
void Fault(const std::string& what);
// Records the program's state at timeMs (the program is waiting then).
void SnapAt(int64_t timeMs, const std::string& label);
// Keeps what the screen shows of the window's client area now
// (headless::ScreenPicture), with its controls' places, under `label`.
void KeepPicture(HWND window, const std::string& label);

HWND MainWindow();  // the "OpenGL" window, or null
HWND Panel();       // the control panel, or null

}  // namespace app_test
