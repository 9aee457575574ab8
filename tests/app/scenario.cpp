#include "tests/app/scenario.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbit/orbit.h"
#include "resources/resource_ids.h"

namespace app_test {

namespace {

void SendCommand(int id) {
  HWND panel = Panel();
  if (panel == nullptr) {
    Fault("no control panel to send a command to");
    return;
  }
  HWND control = GetDlgItem(panel, id);
  PostMessageA(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void Click(int id) {
  if (!headless::ClickControl(Panel(), id)) Fault(std::string("no control ") + std::to_string(id));
}

void LoadCircleOrbit() {
  const double pi = std::acos(-1.0);
  const double radius = trajectory[0].x;
  for (int k = 0; k < kTableSize; ++k) {
    const double angle = 2.0 * pi * k / 150.0;
    trajectory[k] = Vec2f{static_cast<float>(radius * std::cos(angle)),
                          static_cast<float>(radius * std::sin(angle))};
  }
}

bool Checked(int value) { return value != kAny; }

}  // namespace

const char* DoName(Do action) {
  switch (action) {
    case Do::kNothing: return "nothing";
    case Do::kRedraw: return "REDRAW";
    case Do::kPause: return "PAUSA - REST";
    case Do::kClosePanel: return "panel close box";
    case Do::kPanelEscape: return "Esc in the panel";
    case Do::kPanelEnter: return "Enter in the panel";
    case Do::kPanelTab: return "Tab in the panel";
    case Do::kZoomIn: return "zoom +";
    case Do::kZoomOut: return "zoom -";
    case Do::kPanMore: return "trasla +";
    case Do::kPanLess: return "trasla -";
    case Do::kUnknownCommand: return "unknown command";
    case Do::kPaint: return "paint";
    case Do::kPaletteFocus: return "palette focus";
    case Do::kPaletteElsewhere: return "palette changed elsewhere";
    case Do::kOwnPaletteChange: return "own palette change";
    case Do::kQueryPaletteDirect: return "WM_QUERYNEWPALETTE";
    case Do::kEscape: return "Esc";
    case Do::kOtherChar: return "'a'";
    case Do::kCloseBox: return "close box";
    case Do::kMaximise: return "maximise";
    case Do::kDragFrame: return "frame dragged";
    case Do::kCircleOrbit: return "circle orbit";
  }
  return "?";
}

void Perform(Do action) {
  HWND main = MainWindow();
  switch (action) {
    case Do::kNothing: break;
    case Do::kRedraw: Click(IDC_REDRAW); break;
    case Do::kPause: Click(IDC_PAUSE); break;
    case Do::kClosePanel: headless::PressCloseBox(Panel()); break;
    case Do::kPanelEscape: headless::TypeChar(27, Panel()); break;
    case Do::kPanelEnter: headless::TypeChar('\r', Panel()); break;
    case Do::kPanelTab: headless::TypeChar('\t', Panel()); break;
    case Do::kZoomIn: SendCommand(IDC_ZOOM_IN); break;
    case Do::kZoomOut: SendCommand(IDC_ZOOM_OUT); break;
    case Do::kPanMore: SendCommand(IDC_PAN_MORE); break;
    case Do::kPanLess: SendCommand(IDC_PAN_LESS); break;
    case Do::kUnknownCommand: SendCommand(1052); break;
    case Do::kPaint: InvalidateRect(main, nullptr, FALSE); break;
    case Do::kPaletteFocus: headless::GivePaletteFocus(main); break;
    case Do::kPaletteElsewhere: headless::ChangePaletteElsewhere(); break;
    case Do::kOwnPaletteChange:
      SendMessageA(main, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(main), 0);
      break;
    case Do::kQueryPaletteDirect: SendMessageA(main, WM_QUERYNEWPALETTE, 0, 0); break;
    case Do::kEscape: headless::TypeChar(27, main); break;
    case Do::kOtherChar: headless::TypeChar('a', main); break;
    case Do::kCloseBox: headless::PressCloseBox(main); break;
    case Do::kMaximise: headless::FrameButton(main, SC_MAXIMIZE); break;
    case Do::kDragFrame: headless::DragFrameTo(main, 150, 90); break;
    case Do::kCircleOrbit: LoadCircleOrbit(); break;
  }
}

std::string StepLabel(size_t i) { return "step " + std::to_string(i); }

void ScheduleSteps(const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Do action = steps[i].action;
    headless::At(steps[i].atMs, [action] { Perform(action); });
    SnapAt(steps[i].atMs + 1, StepLabel(i));
  }
}

void ExpectSteps(const ProgramOutcome& outcome, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (i > 0) {
      // A step's state is recorded 1 ms after its action, before the next one.
      ASSERT_GT(step.atMs, steps[i - 1].atMs + 1) << "steps must be in time order";
    }
    SCOPED_TRACE(StepLabel(i) + ": " + DoName(step.action) + " at " + std::to_string(step.atMs) + " ms");
    const Snapshot* s = outcome.Find(StepLabel(i));
    ASSERT_NE(s, nullptr) << "the program had ended before this step";
    if (Checked(step.frameIndex)) {
      EXPECT_EQ(s->frameIndex, step.frameIndex) << "frameIndex";
    }
    if (Checked(step.paused)) {
      EXPECT_EQ(s->paused, step.paused) << "paused";
    }
    if (Checked(step.frames)) {
      EXPECT_EQ(s->mainSwaps, step.frames) << "frames presented";
    }
  }
}

void ExpectNoFaults(const ProgramOutcome& outcome) {
  EXPECT_TRUE(outcome.exited) << "the child ended by signal " << outcome.signal;
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_TRUE(outcome.runFinished);
  EXPECT_TRUE(outcome.faults.empty()) << outcome.faults.front();
}

void ExpectCleanReturn(const ProgramOutcome& outcome) {
  ExpectNoFaults(outcome);
  EXPECT_EQ(outcome.reason, headless::EndReason::kReturned);
  EXPECT_EQ(outcome.returned, 0);
}

void ExpectErrorExit(const ProgramOutcome& outcome, const std::string& text) {
  EXPECT_TRUE(outcome.exited) << "the child ended by signal " << outcome.signal;
  EXPECT_EQ(outcome.exitStatus, 1);
  ASSERT_EQ(outcome.boxes.size(), 1u);
  EXPECT_EQ(outcome.boxes[0].text, text);
  EXPECT_EQ(outcome.boxes[0].caption, "Error");
  EXPECT_EQ(outcome.boxes[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
  EXPECT_TRUE(outcome.swaps.empty());
}

headless::Config SmallScreen() {
  headless::Config config;
  config.screenWidth = 320;
  config.screenHeight = 256;
  return config;
}

}  // namespace app_test
