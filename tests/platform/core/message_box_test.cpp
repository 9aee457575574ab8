// The modal message box: its own loop keeps the program's windows running.
#include "tests/platform/core/core_test_support.h"

namespace layer_test {
namespace {

using MessageBoxes = LayerTest;

TEST_F(MessageBoxes, TheModalLoopKeepsDispatchingTicksWhileTheOwnerTakesNoInput) {
  headless::Config config;
  config.messageBoxDelayMs = 1000;  // answered by its default button a second after it opens
  Start(config);
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  SetTimer(hwnd, 1, 100, nullptr);
  std::vector<int64_t> ticks;
  bool ownerEnabledDuringBox = true;
  gHook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_TIMER) {
      ticks.push_back(headless::NowMs());
      ownerEnabledDuringBox = ownerEnabledDuringBox && IsWindowEnabled(h);
    }
    return false;
  };
  headless::At(550, [&] { headless::TypeChar('q', hwnd); });  // dropped: the box is modal
  int answer = 0;
  headless::RunResult r = headless::Run([&] {
    answer = MessageBoxA(hwnd, "Something failed\n", "Error", MB_ICONERROR);
    return 0;
  });
  EXPECT_EQ(r.reason, headless::EndReason::kReturned) << r.message;
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(r.timeMs, 1000);
  ASSERT_GE(ticks.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(ticks[i], static_cast<int64_t>(100 * (i + 1)));
  EXPECT_FALSE(ownerEnabledDuringBox);
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  EXPECT_EQ(CountOf(hwnd, WM_KEYDOWN), 0);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  const headless::MessageBoxRecord& box = headless::MessageBoxes()[0];
  EXPECT_EQ(box.text, "Something failed\n");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(box.owner, hwnd);
  EXPECT_EQ(box.timeMs, 0);
  EXPECT_EQ(box.answer, IDOK);
  EXPECT_EQ(headless::Windows().size(), 1u);  // the box is gone
}

// Under an open box the owner takes no commands from its frame but one: the
// window system may restore it (the box must be seen), but not minimise or
// close it.
TEST_F(MessageBoxes, TheOwnerTakesARestoreFromItsFrameButNotMinimiseOrClose) {
  headless::Config config;
  config.messageBoxDelayMs = 1000;
  Start(config);
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  bool minimisedByFrame = true, closed = true, minimisedByProgram = false, restored = false;
  headless::At(100, [&] { headless::FrameButton(hwnd, SC_MINIMIZE); });
  headless::At(150, [&] { minimisedByFrame = IsIconic(hwnd) != FALSE; });
  headless::At(200, [&] { headless::PressCloseBox(hwnd); });
  headless::At(250, [&] {
    closed = !IsWindow(hwnd) || CountOf(hwnd, WM_CLOSE) > 0;
    ShowWindow(hwnd, SW_MINIMIZE);  // the program itself may
    minimisedByProgram = IsIconic(hwnd) != FALSE;
  });
  headless::At(300, [&] { headless::FrameButton(hwnd, SC_RESTORE); });
  headless::At(350, [&] { restored = !IsIconic(hwnd) && IsWindowVisible(hwnd); });
  headless::RunResult r = headless::Run([&] {
    MessageBoxA(hwnd, "Something failed\n", "Error", MB_ICONERROR);
    return 0;
  });
  ASSERT_EQ(r.reason, headless::EndReason::kReturned) << r.message;
  EXPECT_FALSE(minimisedByFrame);
  EXPECT_FALSE(closed);
  ASSERT_TRUE(minimisedByProgram);
  EXPECT_TRUE(restored);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(CountOf(hwnd, WM_CLOSE), 0);
}

TEST_F(MessageBoxes, TheAnswerIsTheButtonPressed) {
  struct Case {
    UINT type;
    int press;
    int answer;
  };
  for (Case c : {Case{MB_OK, 0, IDOK}, Case{MB_OKCANCEL, IDCANCEL, IDCANCEL}, Case{MB_YESNO, IDNO, IDNO},
                 Case{MB_YESNO, 0, IDYES}}) {
    headless::Config config;
    config.messageBoxAnswer = c.press;
    Start(config);
    int answer = 0;
    headless::Run([&] {
      answer = MessageBoxA(nullptr, "?", "Question", c.type);
      return 0;
    });
    EXPECT_EQ(answer, c.answer) << c.type << " " << c.press;
  }
}

}  // namespace
}  // namespace layer_test
