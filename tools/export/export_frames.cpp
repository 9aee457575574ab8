// kelvane-export frames: the program itself, run undisturbed on the headless
// back-end, with chosen frames of its main window, or the control panel as it
// shows at those frames, written as PNG files.
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "playback/playback_state.h"
#include "orbit/orbit.h"
#include "platform/core/window_queries.h"
#include "platform/headless/headless.h"
#include "tools/export/export.h"
#include "tools/export/export_cli.h"
#include "tools/export/frames_request.h"
#include "tools/export/interrupt.h"
#include "tools/export/png_writer.h"
#include "tools/export/program_screen.h"

namespace kelvane_export {

namespace {

// The output folder: created if missing (only the last folder of the path),
// and it must be a folder that can be written into.
int PrepareFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    return ReportValueError("cannot create folder '" + folder + "': " + std::strerror(errno));
  }
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) {
    return ReportValueError("cannot use folder '" + folder + "': " + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) return ReportValueError("'" + folder + "' is not a folder");
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return ReportValueError("cannot write into folder '" + folder + "': " + std::strerror(errno));
  }
  return kExitOk;
}

std::string PicturePath(const FramesRequest& request, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%s-%03d.png", request.window == FramesWindow::kPanel ? "panel" : "frame", n);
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
  PrintLine(message);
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
  if (ProgressDue(progress.writtenCount, total)) {
    PrintLine(std::to_string(progress.writtenCount) + " of " + std::to_string(total) + " frames written to " +
              progress.request->folder);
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

  if (progress.request->window == FramesWindow::kPanel) {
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

// The values as given; each was checked while the command line was parsed.
struct FramesArguments {
  std::string at, out, screen, window;
};

int RunFrames(const FramesArguments& arguments) {
  FramesRequest request;
  ReadFrameList(arguments.at, &request);
  if (!arguments.screen.empty()) ReadScreenSize(arguments.screen, &request.screen);
  if (!arguments.window.empty()) ReadWindowName(arguments.window, &request);
  request.folder = arguments.out;
  // Nothing is made when no frame could be drawn.
  if (const int status = CheckProgramCanDraw(); status != kExitOk) return status;
  if (const int status = PrepareFolder(request.folder); status != kExitOk) return status;

  ResetProgramScreen(request.screen);

  ExportProgress progress;
  progress.request = &request;
  progress.written.assign(request.wanted.size(), false);
  interrupt::SetReport(InterruptReport(progress, 0));
  headless::OnSwap([&progress](const headless::Frame& frame) { OnFrame(progress, frame); });
  // Undisturbed until the last frame asked for has been written.
  headless::StopWhen([&progress] { return progress.failed || progress.writtenCount == progress.request->count; });

  const headless::RunResult result = headless::RunWinMain(WinMain);
  if (progress.failed) return kExitWriteFailed;
  if (const int missing = FirstMissingFrame(progress); missing != 0) return ReportEndedBefore(missing, result.message);
  return kExitOk;
}

}  // namespace

ExportCommand AddFramesCommand(CLI::App& tool) {
  CLI::App* app = tool.add_subcommand(
      "frames",
      "frames of the running program as PNG pictures\n\n"
      "  Runs Kelvane itself, undisturbed from start-up, on a virtual screen of\n"
      "  W x H pixels (default 1280x1024) with no display, and writes the chosen\n"
      "  frames of its main window as DIR/frame-NNN.png (N with three digits).\n"
      "  Frame N is the picture presented by the frame that moved the playback to\n"
      "  entry N: the trace of entries 0 to N-1 and the body, construction lines\n"
      "  and read-outs of entry N. Frame 1 is drawn by the first paint, 599 is\n"
      "  the last.\n");
  auto arguments = std::make_shared<FramesArguments>();
  app->add_option("--at", arguments->at,
                  "the frames to write, each 1 to 599 (leading zeros\n"
                  "allowed); --at all: every one")
      ->option_text("N[,N...]")
      ->required()
      ->check(ValueIsNotAnOption())
      ->check(Checked(ReadFrameList, "frame numbers"));
  app->add_option("--out", arguments->out,
                  "the folder to write into; created if missing (its\n"
                  "parent must exist)")
      ->option_text("DIR")
      ->required()
      ->check(ValueIsNotAnOption())
      ->check(CLI::Validator([](std::string& text) { return text.empty() ? "bad folder '': no name" : ""; },
                             "folder"));
  AddScreenOption(*app, &arguments->screen);
  app->add_option("--window", arguments->window,
                  "main (the default): the main window's client area,\n"
                  "as DIR/frame-NNN.png; panel: the control panel's\n"
                  "client area as the screen shows it while frame N is\n"
                  "up, as DIR/panel-NNN.png (the panel opens after\n"
                  "frame 1 is drawn: its frame 1 is the panel as it\n"
                  "first appears)")
      ->option_text("main|panel")
      ->check(ValueIsNotAnOption())
      ->check(Checked(ReadWindowName, "window"));
  app->footer(
      "  Each picture is 8-bit RGB, top row first; the main window and the\n"
      "  control panel are windows of their own, each without the other. When\n"
      "  more than five frames are asked for, progress goes to standard error.\n"
      "  Files appear only complete: each is written as an unnamed file in DIR\n"
      "  (under a hidden temporary name where the file system has none) and\n"
      "  named when done. Interrupted (Ctrl-C, SIGTERM), the export removes the\n"
      "  file it was writing, says in one line how many frames were written,\n"
      "  and exits with 130 (SIGINT) or 143 (SIGTERM). A bad frame number,\n"
      "  screen size, window or folder is a usage error.\n");
  return {app, [arguments] { return RunFrames(*arguments); }};
}

}  // namespace kelvane_export
