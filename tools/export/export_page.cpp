// kelvane-export page: the program itself, run undisturbed on the headless
// back-end, with every frame of its main window, the read-outs of every
// frame and its control panel written as one self-contained web page.
#include "tools/export/export_page.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "playback/playback_state.h"
#include "platform/core/window_queries.h"
#include "platform/formats/code_page.h"
#include "platform/headless/headless.h"
#include "platform/painter/edges.h"
#include "playback/playback_state.h"
#include "render/digits.h"
#include "render/readouts.h"
#include "resources/resource_ids.h"
#include "tools/export/export.h"
#include "tools/export/output_target.h"
#include "tools/export/page/frame_pack.h"
#include "tools/export/page/page_html.h"
#include "tools/export/page/png_memory.h"
#include "tools/export/program_screen.h"

namespace kelvane_export {

namespace {

// With frames 1 to 599 this is 599: the number of frames the page holds.
constexpr int kFrameCount = kLastFrame - kFirstFrame + 1;
// Dialog fonts are sized for a 96 dots-per-inch screen.
constexpr int kScreenDotsPerInch = 96;
// Used to turn the dialog font's points into page pixels.
constexpr int kPointsPerInch = 72;
// The low four bits of a button's style hold its type, such as BS_DEFPUSHBUTTON.
constexpr DWORD kButtonTypeMask = 0x0F;
// The low five bits of a static control's style hold its type, such as SS_ICON.
constexpr DWORD kStaticTypeMask = 0x1F;

// COLORREF keeps red in its low byte; the page wants 0xRRGGBB. For example, red 0x12, green 0x34
// and blue 0x56 become 0x123456.
uint32_t Rgb(COLORREF colour) {
  return (uint32_t{GetRValue(colour)} << 16) | (uint32_t{GetGValue(colour)} << 8) | GetBValue(colour);
}

// Shared by the swap callback and the stop test for the length of one run.
struct Capture {
  const PageRequest* request = nullptr;
  HWND mainWindow = nullptr;
  std::unique_ptr<page::FramePacker> packer;
  int width = 0, height = 0;
  int taken = 0;  // frames 1 to `taken` are packed
  bool failed = false;

  // Stops the run after a failure as well as after the last frame, so a size change ends the
  // program without waiting for the remaining frames.
  bool Done() const { return failed || taken == kFrameCount; }
};

// Called on each buffer swap of any window. A swap is packed only when it comes from the main
// window and frameIndex is the next frame still missing; all other swaps are ignored.
void OnFrame(Capture& capture, const headless::Frame& frame) {
  if (capture.Done()) return;
  // The lookup is repeated on each swap until a window of class "OpenGL" exists.
  if (capture.mainWindow == nullptr) capture.mainWindow = headless::FindWindowByClass("OpenGL");
  // Frame N is the one that moved the playback to entry N; undisturbed, the
  // program draws each once, in order.
  if (frame.window != capture.mainWindow || frameIndex != kFirstFrame + capture.taken) return;
  // The first packed frame fixes the size of the page and of the packer. Each later frame must
  // match it, because the packer was built for that size.
  if (capture.taken == 0) {
    capture.width = frame.width;
    capture.height = frame.height;
    capture.packer = std::make_unique<page::FramePacker>(frame.width, frame.height);
  } else if (frame.width != capture.width || frame.height != capture.height) {
    PrintLine("frame " + std::to_string(frameIndex) + " changed size");
    capture.failed = true;
    return;
  }
  capture.packer->Add(frame.rgb.data());
  ++capture.taken;
  // Progress goes to standard error through PrintLine, naming the page being made.
  if (ProgressDue(capture.taken, kFrameCount)) {
    PrintLine(std::to_string(capture.taken) + " of " + std::to_string(kFrameCount) + " frames taken for " +
              capture.request->path);
  }
}

// The first top-level window that the layer reports as a dialog, or nullptr when there is none.
HWND FindDialog() {
  for (HWND h : layer::TopLevelWindows()) {
    layer::WindowInfo info;
    if (layer::GetWindowInfo(h, &info) && info.kind == layer::WindowKind::kDialog) return h;
  }
  return nullptr;
}

// Returns an empty vector when there is no icon; callers treat empty as "no image".
std::vector<uint8_t> IconPng(const layer::IconImage* icon) {
  return icon != nullptr ? page::RgbaPng(icon->width, icon->height, icon->argb) : std::vector<uint8_t>();
}

// The panel as the dialog manager laid it out: its visible controls, in
// pixels of its client area, top to bottom and left to right.
bool ReadPanel(page::Panel* panel, std::string* error) {
  const HWND dialog = FindDialog();
  layer::WindowInfo info;
  if (dialog == nullptr || !layer::GetWindowInfo(dialog, &info)) {
    *error = "the program showed no control panel";
    return false;
  }
  panel->caption = layer::Utf8FromAnsi(info.title);
  panel->width = info.clientRect.right - info.clientRect.left;
  panel->height = info.clientRect.bottom - info.clientRect.top;
  // Falls back to Arial when the dialog names no font.
  panel->fontFace = info.fontFace.empty() ? "Arial" : layer::Utf8FromAnsi(info.fontFace);
  // Rounds to the nearest pixel. For example, 8 points gives (8*96 + 36) / 72 = 804 / 72 = 11,
  // where the exact value is 10.67.
  panel->fontPixels = (info.fontPoints * kScreenDotsPerInch + kPointsPerInch / 2) / kPointsPerInch;
  // The face colour comes from the system colours; the edge and text colours come from the
  // painter's constants, so the page draws the panel's bevels with the painter's colours.
  panel->face = Rgb(layer::SystemColour(COLOR_BTNFACE));
  panel->highlight = Rgb(painter::kHighlight);
  panel->shadow = Rgb(painter::kShadow);
  panel->darkShadow = Rgb(painter::kDarkShadow);
  panel->frame = Rgb(painter::kWindowFrame);
  panel->text = Rgb(painter::kText);
  for (HWND child : layer::ChildWindows(dialog)) {
    layer::WindowInfo c;
    if (!layer::GetWindowInfo(child, &c) || !c.visible) continue;
    page::PanelControl control;
    // Offsets from the dialog's client-area origin, so the page can place each control inside the
    // panel it draws.
    control.x = c.windowRect.left - info.clientRect.left;
    control.y = c.windowRect.top - info.clientRect.top;
    control.width = c.windowRect.right - c.windowRect.left;
    control.height = c.windowRect.bottom - c.windowRect.top;
    control.text = layer::Utf8FromAnsi(c.title);
    control.border = (c.style & WS_BORDER) != 0;
    if (c.kind == layer::WindowKind::kButton) {
      if (c.id != IDC_PAUSE && c.id != IDC_REDRAW) continue;  // the page plays; it has no view to change
      control.kind = page::PanelControl::Kind::kButton;
      control.command = c.id == IDC_PAUSE ? "pause" : "redraw";
      // Only the type bits are compared; other style bits in the low byte's upper half are masked
      // off.
      control.isDefault = (c.style & kButtonTypeMask) == BS_DEFPUSHBUTTON;
    } else if (c.kind == layer::WindowKind::kStatic) {
      control.sunken = (c.style & SS_SUNKEN) != 0;
      if ((c.style & kStaticTypeMask) == SS_ICON) {
        control.kind = page::PanelControl::Kind::kIcon;
        control.iconPng = IconPng(c.icon);
        // An icon control with no image is dropped, so the page never gets an empty image.
        if (control.iconPng.empty()) continue;
        control.iconWidth = c.icon->width;
        control.iconHeight = c.icon->height;
      } else {
        control.kind = page::PanelControl::Kind::kText;
      }
    } else {
      continue;
    }
    panel->controls.push_back(control);
  }
  // Ties keep the order in which the dialog listed its children, because the sort is stable.
  std::stable_sort(panel->controls.begin(), panel->controls.end(),
                   [](const page::PanelControl& a, const page::PanelControl& b) {
                     return a.y != b.y ? a.y < b.y : a.x < b.x;
                   });
  // The page's play controls depend on both buttons, so a panel that lacks either one is refused.
  const bool hasPause = std::any_of(panel->controls.begin(), panel->controls.end(),
                                    [](const page::PanelControl& c) { return c.command == "pause"; });
  const bool hasRedraw = std::any_of(panel->controls.begin(), panel->controls.end(),
                                     [](const page::PanelControl& c) { return c.command == "redraw"; });
  if (!hasPause || !hasRedraw) {
    *error = "the control panel lacks its buttons";
    return false;
  }
  return true;
}

// As `kelvane-export readouts` writes a value: nine significant digits.
std::string ValueText(float value) {
  // Room for any double printed with %.9g, exponent included.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// One row per frame, from 1 to kLastFrame, so row N - 1 belongs to frame N. The values are formed
// the same way as in the readouts command.
std::vector<page::ReadoutRow> ReadoutRows() {
  std::vector<page::ReadoutRow> rows;
  for (int n = kFirstFrame; n <= kLastFrame; ++n) {
    float values[kReadoutCount];
    ReadoutValues(ComputeReadouts(n), values);
    page::ReadoutRow row;
    for (int k = 0; k < kReadoutCount; ++k) {
      // One extra char for the terminator, since the cells are then taken as a C string.
      char cells[kDigitCells + 1];
      DescribeReadout(values[k], cells);
      row.values[k] = ValueText(values[k]);
      row.shown[k] = cells;
    }
    rows.push_back(row);
  }
  return rows;
}

// Uses "Kelvane" when the window is missing, cannot be read or has no title.
std::string MainWindowTitle(HWND mainWindow) {
  layer::WindowInfo info;
  if (mainWindow == nullptr || !layer::GetWindowInfo(mainWindow, &info) || info.title.empty()) return "Kelvane";
  return layer::Utf8FromAnsi(info.title);
}

// Prefers the main window's class icon, then the first icon on the panel; the result is empty when
// neither exists.
std::vector<uint8_t> PageIcon(HWND mainWindow, const page::Panel& panel) {
  layer::WindowInfo info;
  if (mainWindow != nullptr && layer::GetWindowInfo(mainWindow, &info) && info.classIcon != nullptr) {
    return IconPng(info.classIcon);
  }
  for (const page::PanelControl& control : panel.controls) {
    if (!control.iconPng.empty()) return control.iconPng;
  }
  return {};
}

}  // namespace

// The output target is checked first, so a bad folder fails before the long run does.
int RunPage(const PageRequest& request) {
  if (const int status = PrepareOutputTarget(request.path); status != kExitOk) return status;
  if (const int status = CheckProgramCanDraw(); status != kExitOk) return status;

  ResetProgramScreen(request.screen);

  Capture capture;
  capture.request = &request;
  // Both callbacks use capture from this stack frame while RunWinMain runs here; the run ends when
  // capture.Done() turns true.
  headless::OnSwap([&capture](const headless::Frame& frame) { OnFrame(capture, frame); });
  headless::StopWhen([&capture] { return capture.Done(); });
  const headless::RunResult result = headless::RunWinMain(WinMain);
  // The reason for the failure was already printed by OnFrame.
  if (capture.failed) return kExitWriteFailed;
  // The program stopped early. The first frame still missing is reported, along with the run's
  // message.
  if (!capture.Done()) return ReportEndedBefore(kFirstFrame + capture.taken, result.message);

  // The run's windows stay for these queries until the next reset.
  page::PageContent content;
  std::string error;
  // The packer is finished only if the panel was read, because of the && short-circuit.
  if (!ReadPanel(&content.panel, &error) || !capture.packer->Finish(&content.packedFrames, &error)) {
    PrintLine("cannot write '" + request.path + "': " + error);
    return kExitWriteFailed;
  }
  content.title = MainWindowTitle(capture.mainWindow);
  content.width = capture.width;
  content.height = capture.height;
  content.frameCount = kFrameCount;
  content.periodMs = kFramePeriodMs;
  content.readouts = ReadoutRows();
  content.iconPng = PageIcon(capture.mainWindow, content.panel);

  const std::string html = page::PageHtml(content);
  // The whole page is built in memory first and handed to the target in one call.
  if (const int status = WriteOutputTarget(request.path, html.data(), html.size()); status != kExitOk) return status;
  PrintLine(std::to_string(kFrameCount) + " frames written to " + request.path + " (" + std::to_string(html.size()) +
            " bytes)");
  return kExitOk;
}

}  // namespace kelvane_export
