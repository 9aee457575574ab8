// kelvane-export frames: the program itself, run undisturbed on the headless
// back-end, with chosen frames of its main window, or the control panel as it
// shows at those frames, written as PNG files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/playback_state.h"
#include "orbit/orbit.h"
#include "platform/core/window_queries.h"
#include "platform/headless/headless.h"
#include "tools/export.h"
#include "tools/interrupt.h"
#include "tools/one_line.h"
#include "tools/png_writer.h"

namespace {

// Frame N is the one that sets frameIndex to N: 1 is drawn by the initial
// paint, 599 by the last tick that draws.
constexpr int kFirstFrame = 1;
constexpr int kLastFrame = kTableSize - 1;

constexpr int kDefaultScreenWidth = 1280;
constexpr int kDefaultScreenHeight = 1024;
// Below this the main window has hardly any client area left to draw in.
constexpr int kMinScreenSide = 64;
constexpr int kMaxScreenSide = 4096;

// More frames than this and the user hears how far the export has come.
constexpr int kQuietFrameCount = 5;
constexpr int kProgressEvery = 50;

// Which window's picture each frame writes.
enum class Window { kMain, kPanel };

struct FramesRequest {
  std::vector<bool> wanted = std::vector<bool>(kLastFrame + 1, false);
  int count = 0;
  int screenWidth = kDefaultScreenWidth;
  int screenHeight = kDefaultScreenHeight;
  Window window = Window::kMain;
  std::string folder;
};

// A plain decimal number without sign, at most six digits.
bool ParseNumber(const std::string& text, int* value) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

int ValueError(const std::string& message) {
  std::fprintf(stderr, "kelvane-export: %s\n", message.c_str());
  return kExitUsage;
}

int ParseFrames(const std::string& list, FramesRequest* request) {
  if (list == "all") {
    for (int n = kFirstFrame; n <= kLastFrame; ++n) request->wanted[static_cast<size_t>(n)] = true;
    request->count = kLastFrame - kFirstFrame + 1;
    return kExitOk;
  }
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int n = 0;
    if (!ParseNumber(item, &n) || n < kFirstFrame || n > kLastFrame) {
      return ValueError("bad frame number '" + item + "' for --at: frames are " +
                        std::to_string(kFirstFrame) + " to " + std::to_string(kLastFrame) +
                        ", or 'all'");
    }
    if (!request->wanted[static_cast<size_t>(n)]) {
      request->wanted[static_cast<size_t>(n)] = true;
      ++request->count;
    }
    if (comma == std::string::npos) return kExitOk;
    start = comma + 1;
  }
}

int ParseScreen(const std::string& text, FramesRequest* request) {
  const size_t x = text.find('x');
  int width = 0;
  int height = 0;
  if (x == std::string::npos || !ParseNumber(text.substr(0, x), &width) ||
      !ParseNumber(text.substr(x + 1), &height) || width < kMinScreenSide || height < kMinScreenSide ||
      width > kMaxScreenSide || height > kMaxScreenSide) {
    return ValueError("bad screen size '" + text + "' for --screen: WxH, each side " +
                      std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide) +
                      " pixels");
  }
  request->screenWidth = width;
  request->screenHeight = height;
  return kExitOk;
}

int ParseWindow(const std::string& text, FramesRequest* request) {
  if (text == "main") {
    request->window = Window::kMain;
  } else if (text == "panel") {
    request->window = Window::kPanel;
  } else {
    return ValueError("bad window '" + text + "' for --window: main or panel");
  }
  return kExitOk;
}

// The output folder: created if missing (only the last folder of the path),
// and it must be a folder that can be written into.
int PrepareFolder(const std::string& folder) {
  if (folder.empty()) return ValueError("bad folder '' for --out");
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    return ValueError("cannot create folder '" + folder + "': " + std::strerror(errno));
  }
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) {
    return ValueError("cannot use folder '" + folder + "': " + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) return ValueError("'" + folder + "' is not a folder");
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return ValueError("cannot write into folder '" + folder + "': " + std::strerror(errno));
  }
  return kExitOk;
}

// --name value or --name=value.
bool TakeOption(const ExportArguments& arguments, size_t* i, const char* name, std::string* value,
                bool* missingValue) {
  const std::string& argument = arguments[*i];
  const std::string prefix = std::string(name) + "=";
  if (argument.compare(0, prefix.size(), prefix) == 0) {
    *value = argument.substr(prefix.size());
    return true;
  }
  if (argument != name) return false;
  if (*i + 1 >= arguments.size()) {
    *missingValue = true;
    return true;
  }
  *value = arguments[++*i];
  return true;
}

int ParseArguments(const ExportArguments& arguments, FramesRequest* request) {
  std::string at, out, screen, window;
  bool haveAt = false, haveOut = false, haveScreen = false, haveWindow = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    struct Option {
      const char* name;
      std::string* value;
      bool* seen;
    } options[] = {{"--at", &at, &haveAt},
                   {"--out", &out, &haveOut},
                   {"--screen", &screen, &haveScreen},
                   {"--window", &window, &haveWindow}};
    bool matched = false;
    for (Option& option : options) {
      bool missingValue = false;
      if (!TakeOption(arguments, &i, option.name, option.value, &missingValue)) continue;
      if (missingValue) return ReportUsageError(std::string("option '") + option.name + "' needs a value");
      if (*option.seen) return ReportUsageError(std::string("option '") + option.name + "' given twice");
      *option.seen = true;
      matched = true;
      break;
    }
    if (matched) continue;
    const std::string& argument = arguments[i];
    if (!argument.empty() && argument[0] == '-') {
      return ReportUsageError("unknown option '" + argument + "' for 'frames'");
    }
    return ReportUsageError("unexpected argument '" + argument + "' for 'frames'");
  }
  if (!haveAt) return ReportUsageError("'frames' needs --at N[,N...] or --at all");
  if (!haveOut) return ReportUsageError("'frames' needs --out DIR");
  request->folder = out;
  if (const int status = ParseFrames(at, request); status != kExitOk) return status;
  if (haveScreen) {
    if (const int status = ParseScreen(screen, request); status != kExitOk) return status;
  }
  if (haveWindow) {
    if (const int status = ParseWindow(window, request); status != kExitOk) return status;
  }
  return kExitOk;
}

std::string PicturePath(const FramesRequest& request, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%s-%03d.png", request.window == Window::kPanel ? "panel" : "frame", n);
  return request.folder + "/" + name;
}

// The control panel: the program's dialog.
HWND FindPanel() {
  for (HWND h : headless::Windows()) {
    layer::WindowInfo info;
    if (layer::GetWindowInfo(h, &info) && info.parent == nullptr && info.kind == layer::WindowKind::kDialog) return h;
  }
  return nullptr;
}

// What the run has done so far, for the swap observer and the stop test.
struct ExportProgress {
  const FramesRequest* request = nullptr;
  HWND mainWindow = nullptr;
  std::vector<bool> written;
  int writtenCount = 0;
  std::vector<int> panelDue;  // frames shown whose panel picture is still to be written
  bool failed = false;
};

void Fail(ExportProgress& progress, const std::string& message) {
  std::fprintf(stderr, "kelvane-export: %s\n", OneLine(message).c_str());
  progress.failed = true;
}

// What an interrupt says once `count` pictures are in place.
std::string InterruptReport(const ExportProgress& progress, int count) {
  return "kelvane-export: interrupted: " + std::to_string(count) + " of " + std::to_string(progress.request->count) +
         " frames written to " + progress.request->folder;
}

// Writes frame n's picture; an interrupt from then on counts it.
bool WritePicture(ExportProgress& progress, int n, int width, int height, const std::vector<uint8_t>& rgb) {
  std::string error;
  if (WriteRgbPng(PicturePath(*progress.request, n), width, height, rgb, &error,
                  InterruptReport(progress, progress.writtenCount + 1))) {
    return true;
  }
  Fail(progress, error);
  return false;
}

void NoteWritten(ExportProgress& progress, int n) {
  progress.written[static_cast<size_t>(n)] = true;
  ++progress.writtenCount;
  const int total = progress.request->count;
  if (total > kQuietFrameCount && (progress.writtenCount % kProgressEvery == 0 || progress.writtenCount == total)) {
    std::fprintf(stderr, "kelvane-export: %d of %d frames written to %s\n", progress.writtenCount, total,
                 progress.request->folder.c_str());
  }
}

// The panel as the screen shows it now, for every frame waiting for it.
void WritePanelPictures(ExportProgress& progress) {
  const std::vector<int> due = std::move(progress.panelDue);
  progress.panelDue.clear();
  for (int n : due) {
    if (progress.failed) return;
    const HWND panel = FindPanel();
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb =
        panel != nullptr && headless::IsShown(panel) ? headless::ScreenPicture(panel, &width, &height)
                                                     : std::vector<uint8_t>();
    if (rgb.empty()) return Fail(progress, "the control panel is not on the screen at frame " + std::to_string(n));
    if (!WritePicture(progress, n, width, height, rgb)) return;
    NoteWritten(progress, n);
  }
}

void OnFrame(ExportProgress& progress, const headless::Frame& frame) {
  if (progress.failed) return;
  if (progress.mainWindow == nullptr) progress.mainWindow = headless::FindWindowByClass("OpenGL");
  if (frame.window != progress.mainWindow) return;
  const int n = frameIndex;  // set by the frame just presented
  if (n < kFirstFrame || n > kLastFrame) return;
  const size_t k = static_cast<size_t>(n);
  if (!progress.request->wanted[k] || progress.written[k]) return;

  if (progress.request->window == Window::kPanel) {
    // The panel is taken once the program has drawn everything that follows
    // the frame and waits for its next tick: what the screen shows while the
    // frame is up (the panel itself appears only after frame 1).
    if (std::find(progress.panelDue.begin(), progress.panelDue.end(), n) != progress.panelDue.end()) return;
    if (progress.panelDue.empty()) {
      headless::When([] { return true; }, [&progress] { WritePanelPictures(progress); });
    }
    progress.panelDue.push_back(n);
    return;
  }
  if (!WritePicture(progress, n, frame.width, frame.height, frame.rgb)) return;
  NoteWritten(progress, n);
}

int FirstMissingFrame(const ExportProgress& progress) {
  for (int n = kFirstFrame; n <= kLastFrame; ++n) {
    const size_t k = static_cast<size_t>(n);
    if (progress.request->wanted[k] && !progress.written[k]) return n;
  }
  return 0;
}

}  // namespace

int RunFramesCommand(const ExportArguments& arguments) {
  FramesRequest request;
  if (const int status = ParseArguments(arguments, &request); status != kExitOk) return status;
  if (const int status = PrepareFolder(request.folder); status != kExitOk) return status;

  headless::Config config;
  config.screenWidth = request.screenWidth;
  config.screenHeight = request.screenHeight;
  headless::Reset(config);

  ExportProgress progress;
  progress.request = &request;
  progress.written.assign(request.wanted.size(), false);
  interrupt::SetReport(InterruptReport(progress, 0));
  headless::OnSwap([&progress](const headless::Frame& frame) { OnFrame(progress, frame); });
  // Undisturbed until the last frame asked for has been written.
  headless::StopWhen([&progress] { return progress.failed || progress.writtenCount == progress.request->count; });

  const headless::RunResult result = headless::RunWinMain(WinMain);
  if (progress.failed) return kExitWriteFailed;
  if (const int missing = FirstMissingFrame(progress); missing != 0) {
    std::fprintf(stderr, "kelvane-export: the program ended before frame %d (%s)\n", missing,
                 result.message.c_str());
    return kExitWriteFailed;
  }
  return kExitOk;
}
