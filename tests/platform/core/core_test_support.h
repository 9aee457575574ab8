// Small window procedures of the tests' own that log every message they get,
// and a fixture that starts each test on a fresh headless screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "tests/platform/window_request.h"

namespace layer_test {

// Ids of the test panel's controls (test_resources.cpp).
constexpr int kIdOne = 1;
constexpr int kIdTwo = 2;
constexpr int kIdHiddenOverOne = 3;  // hidden, over the upper left corner of ONE
constexpr int kIdDisabled = 4;
constexpr int kIdHiddenAlone = 5;    // hidden, over nothing
constexpr WORD kTestIconId = 7;
constexpr int kTestIconSide = 24;

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Every message LoggingProc and LoggingDialogProc receive, in order.
extern std::vector<Logged> gLog;

// Answers a message before the default handling; returns true when it did,
// with the result in *result. LoggingProc passes the rest to DefWindowProcA.
using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
extern Hook gHook;
LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A dialog procedure that logs and returns FALSE, except what gDialogHook answers.
extern Hook gDialogHook;
INT_PTR CALLBACK LoggingDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers a class whose procedure is LoggingProc.
void RegisterLoggingClass(const char* name, UINT style = 0, HBRUSH background = nullptr);
// An overlapped window of the class "Logged" (registered by the fixture).
HWND CreateLogged(DWORD style, int x, int y, int width, int height, HWND parent = nullptr,
                  const char* className = "Logged");

// The messages a window got, in order, only those listed in `interesting`
// (all of them when it is empty).
std::vector<UINT> MessagesOf(HWND hwnd, const std::vector<UINT>& interesting = {});
int CountOf(HWND hwnd, UINT msg);

// Runs a plain message loop (GetMessageA, TranslateMessage, DispatchMessageA)
// inside a headless run until the quit message or the end of the run.
headless::RunResult RunMessageLoop(const std::function<void()>& before = nullptr);

// Sets the closest format to WindowRequest() on the window's device context
// and makes a new rendering context current on it; null on any failure.
HGLRC StartGL(HWND hwnd, HDC* hdc);
// Clears the current context to a colour (0-255 per channel) and swaps.
void DrawSolid(HDC hdc, int r, int g, int b);

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(headless::Config()); }
  void TearDown() override;
  // Starts again on a screen of the given configuration.
  void Start(const headless::Config& config);
};

}  // namespace layer_test
