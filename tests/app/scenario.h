// Whole-program scenarios as tables: at a moment of virtual time something
// happens to the program (a user's action or a message), and right after it
// the program's state must be as the row says.
//
// The clock ticks every 100 ms from window creation at time 0; the initial
// paint draws the first frame at time 0, and a tick at time t draws the frame
// that sets frameIndex to t / 100 + 1. Steps at times ending in 50 come
// between two ticks, so a row reads: ticks so far, then the action.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/program_harness.h"

namespace app_test {

enum class Do {
  kNothing,
  // The panel, as a user works it.
  kRedraw,          // a click on "REDRAW"
  kPause,           // a click on "PAUSA - REST"
  kClosePanel,      // the panel's close box
  kPanelEscape,     // Esc, Enter and Tab typed into the panel
  kPanelEnter,
  kPanelTab,
  // The hidden buttons' commands, as the panel would send them.
  kZoomIn,   // "zoom +"
  kZoomOut,  // "zoom -"
  kPanMore,  // "trasla +"
  kPanLess,  // "trasla -"
  kUnknownCommand,
  // The main window.
  kPaint,             // part of the window uncovered: a paint
  kPaletteFocus,      // the window gets the palette focus (palette screens)
  kPaletteElsewhere,  // another client changes the screen's palette (palette screens)
  kOwnPaletteChange,  // a palette change announced with the window's own handle
  kQueryPaletteDirect,  // WM_QUERYNEWPALETTE sent straight to the window
  kEscape,
  kOtherChar,         // 'a'
  kCloseBox,
  kMaximise,          // the frame's maximise button
  kDragFrame,         // the frame dragged to another size
  // Test-only: replace the orbit table with a circle of 150 entries per
  // revolution starting at the program's own start, so that the orbit closes
  // at entries 150, 300 and 450 (and at no other entry above 100).
  kCircleOrbit,
};

const char* DoName(Do action);

// Carries out `action` now (call from a script action).
void Perform(Do action);

constexpr int kAny = -1000;  // a value the row does not check

struct Step {
  int64_t atMs;
  Do action;
  int frameIndex;  // expected right after the action
  int paused;
  int frames;      // frames presented in the main window so far
};

// Schedules every step (the action at atMs, the state recorded 1 ms later).
void ScheduleSteps(const std::vector<Step>& steps);

// Compares the recorded states with the rows; one failure per differing value.
void ExpectSteps(const ProgramOutcome& outcome, const std::vector<Step>& steps);

// The child ran to its end (whatever ended the run) and noticed no fault.
void ExpectNoFaults(const ProgramOutcome& outcome);

// A run ended by the program's own return with status 0 and no fault noticed.
void ExpectCleanReturn(const ProgramOutcome& outcome);

// The process ended with status 1 after one "Error" box with the error icon
// and exactly `text`, and nothing was ever drawn.
void ExpectErrorExit(const ProgramOutcome& outcome, const std::string& text);

// The label under which step i was recorded.
std::string StepLabel(size_t i);

// The headless screen of most scenarios: small, so that frames are cheap.
headless::Config SmallScreen();

}  // namespace app_test
