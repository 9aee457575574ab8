// Windows: the messages sent inside creation, destruction and size changes,
// the default window procedure, key translation, minimised windows and the
// frame metrics.
#include <algorithm>

#include "tests/platform/core/core_test_support.h"

namespace layer_test {
namespace {

using WindowMessages = LayerTest;

TEST_F(WindowMessages, CreationSendsCreateBeforeReturning) {
  int tag = 0;
  HWND seenInCreate = nullptr;
  const CREATESTRUCTA* cs = nullptr;
  CREATESTRUCTA copy = {};
  gHook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
    if (msg == WM_CREATE) {
      seenInCreate = hwnd;
      cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      copy = *cs;
    }
    return false;
  };
  HWND hwnd = CreateWindowExA(0, "Logged", "title", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                              GetModuleHandleA(nullptr), &tag);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(seenInCreate, hwnd);
  EXPECT_EQ(MessagesOf(hwnd, {WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_SIZE}),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  EXPECT_EQ(copy.lpCreateParams, &tag);
  EXPECT_EQ(copy.x, 10);
  EXPECT_EQ(copy.y, 20);
  EXPECT_EQ(copy.cx, 300);
  EXPECT_EQ(copy.cy, 200);
  EXPECT_STREQ(copy.lpszName, "title");
  EXPECT_FALSE(IsWindowVisible(hwnd));  // no WS_VISIBLE: shown only by ShowWindow
}

TEST_F(WindowMessages, CreateAnsweringMinusOneDestroysTheWindow) {
  HWND created = nullptr;
  gHook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (msg != WM_CREATE) return false;
    created = hwnd;
    *result = -1;
    return true;
  };
  EXPECT_EQ(CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100), nullptr);
  EXPECT_FALSE(IsWindow(created));
  EXPECT_EQ(CountOf(created, WM_DESTROY), 1);
}

TEST_F(WindowMessages, DestroyTakesOwnedWindowsFirstThenTheWindowThenItsChildren) {
  HWND main = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 400, 400);
  HWND panel = CreateLogged(WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 100, 100, main);
  HWND child = CreateLogged(WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, main);
  ASSERT_TRUE(main && panel && child);
  bool panelGoneFirst = false, childStillThere = false;
  gHook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (hwnd == main && msg == WM_DESTROY) {
      panelGoneFirst = !IsWindow(panel);
      childStillThere = IsWindow(child) != FALSE;
    }
    return false;
  };
  gLog.clear();
  EXPECT_TRUE(DestroyWindow(main));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged& l : gLog) {
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) order.emplace_back(l.hwnd, l.msg);
  }
  const std::vector<std::pair<HWND, UINT>> expected = {
      {panel, WM_DESTROY}, {panel, WM_NCDESTROY}, {main, WM_DESTROY},
      {child, WM_DESTROY}, {child, WM_NCDESTROY}, {main, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(panelGoneFirst);
  EXPECT_TRUE(childStillThere);
  for (HWND h : {main, panel, child}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(main));
}

TEST_F(WindowMessages, SizeIsSentOnlyWhenTheClientSizeChanges) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 300, 300);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  struct Step {
    const char* what;
    std::function<void()> action;
    int sizes;  // WM_SIZE messages expected
    WPARAM type;
    int width, height;  // client size in the last WM_SIZE
  };
  const Step steps[] = {
      {"show again", [&] { ShowWindow(hwnd, SW_SHOW); }, 0, 0, 0, 0},
      {"same size", [&] { SetWindowPos(hwnd, nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER); }, 0, 0, 0, 0},
      {"move only", [&] { SetWindowPos(hwnd, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, 0, 0, 0, 0},
      {"new size", [&] { SetWindowPos(hwnd, nullptr, 0, 0, 400, 350, SWP_NOMOVE); }, 1, SIZE_RESTORED, 392, 323},
      {"maximise", [&] { ShowWindow(hwnd, SW_SHOWMAXIMIZED); }, 1, SIZE_MAXIMIZED, 1280, 1024 - 19},
      {"maximise again", [&] { ShowWindow(hwnd, SW_MAXIMIZE); }, 0, 0, 0, 0},
      {"restore", [&] { ShowWindow(hwnd, SW_RESTORE); }, 1, SIZE_RESTORED, 392, 323},
      {"back-end drag", [&] { headless::DragFrameTo(hwnd, 500, 450); }, 1, SIZE_RESTORED, 492, 423},
      {"drag to the same size", [&] { headless::DragFrameTo(hwnd, 500, 450); }, 0, 0, 0, 0},
      {"minimise", [&] { ShowWindow(hwnd, SW_MINIMIZE); }, 1, SIZE_MINIMIZED, 0, 0},
  };
  for (const Step& s : steps) {
    gLog.clear();
    s.action();
    std::vector<Logged> sizes;
    for (const Logged& l : gLog) {
      if (l.hwnd == hwnd && l.msg == WM_SIZE) sizes.push_back(l);
    }
    ASSERT_EQ(static_cast<int>(sizes.size()), s.sizes) << s.what;
    if (sizes.empty()) continue;
    EXPECT_EQ(sizes.back().wParam, s.type) << s.what;
    EXPECT_EQ(LOWORD(sizes.back().lParam), s.width) << s.what;
    EXPECT_EQ(HIWORD(sizes.back().lParam), s.height) << s.what;
  }
}

TEST_F(WindowMessages, SetWindowPosFromInsideSizeDoesNotRecurse) {
  // The way a fixed-size window answers a size change: back to its size.
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  int depth = 0, deepest = 0;
  gHook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (msg != WM_SIZE) return false;
    deepest = std::max(deepest, ++depth);
    if (depth < 8) SetWindowPos(h, HWND_TOP, 0, 0, 300, 300, SWP_NOMOVE);
    --depth;
    *result = 0;
    return true;
  };
  for (auto resize : {std::function<void()>([&] { headless::DragFrameTo(hwnd, 500, 420); }),
                      std::function<void()>([&] { ShowWindow(hwnd, SW_MAXIMIZE); })}) {
    gLog.clear();
    deepest = 0;
    resize();
    EXPECT_EQ(CountOf(hwnd, WM_SIZE), 2);
    EXPECT_EQ(deepest, 2);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 300);
  }
}

TEST_F(WindowMessages, SetWindowPosOnAMinimisedWindowChangesItsRestoredSize) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  ShowWindow(hwnd, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(hwnd));
  gLog.clear();
  EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOP, 0, 0, 250, 200, SWP_NOMOVE));
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_EQ(CountOf(hwnd, WM_SIZE), 0);
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsIconic(hwnd));
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 250);
  EXPECT_EQ(r.bottom - r.top, 200);
}

TEST_F(WindowMessages, MinimisingAFixedSizeWindowLeavesItMinimised) {
  // A window that restores its size on every WM_SIZE, minimised.
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  gHook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_SIZE) SetWindowPos(h, HWND_TOP, 0, 0, 300, 300, SWP_NOMOVE);
    return false;
  };
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  ShowWindow(hwnd, SW_RESTORE);
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 300);
}

TEST_F(WindowMessages, DefaultProcedureDestroysOnCloseUnlessTheWindowAnswersIt) {
  HWND keeps = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  HWND closes = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  gHook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    *result = 0;
    return h == keeps && msg == WM_CLOSE;
  };
  SendMessageA(keeps, WM_CLOSE, 0, 0);
  SendMessageA(closes, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(keeps));
  EXPECT_FALSE(IsWindow(closes));
  EXPECT_EQ(CountOf(closes, WM_DESTROY), 1);
}

TEST_F(WindowMessages, TheCloseBoxClosesThroughTheQueue) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  gHook = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_DESTROY) PostQuitMessage(5);
    return false;
  };
  headless::At(100, [&] { headless::PressCloseBox(hwnd); });
  headless::RunResult r = RunMessageLoop();
  EXPECT_EQ(r.reason, headless::EndReason::kReturned) << r.message;
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(MessagesOf(hwnd, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
            (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
}

TEST_F(WindowMessages, TranslateMessageTurnsKeysIntoCharactersAndEscIntoTwentySeven) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  gHook = [&](HWND h, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
    *result = 0;
    if (msg == WM_CHAR && wParam == 27) {
      DestroyWindow(h);
      return true;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return false;
  };
  headless::At(100, [&] { headless::TypeChar('a', hwnd); });
  headless::At(200, [&] { headless::TypeChar(27); });  // to the focus window
  headless::RunResult r = RunMessageLoop();
  ASSERT_EQ(r.reason, headless::EndReason::kReturned) << r.message;
  std::vector<Logged> keys;
  for (const Logged& l : gLog) {
    if (l.hwnd == hwnd && (l.msg == WM_KEYDOWN || l.msg == WM_CHAR || l.msg == WM_KEYUP || l.msg == WM_DESTROY))
      keys.push_back(l);
  }
  ASSERT_EQ(keys.size(), 6u);
  const UINT expected[] = {WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_DESTROY};
  const WPARAM params[] = {'A', 'a', 'A', VK_ESCAPE, 27, 0};
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].msg, expected[i]) << i;
    EXPECT_EQ(keys[i].wParam, params[i]) << i;
  }
}

TEST_F(WindowMessages, WithoutTranslateMessageNoCharacterArrives) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  headless::At(100, [&] { headless::TypeChar(27, hwnd); });
  headless::Run([] {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
  });
  EXPECT_EQ(CountOf(hwnd, WM_KEYDOWN), 1);
  EXPECT_EQ(CountOf(hwnd, WM_CHAR), 0);
  EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(WindowMessages, EveryScreenGivesTheSameFrameAndCaptionSizes) {
  struct Screen {
    int width, height, depth;
  };
  for (Screen s : {Screen{1280, 1024, 32}, Screen{800, 600, 8}, Screen{640, 480, 16}}) {
    headless::Config config;
    config.screenWidth = s.width;
    config.screenHeight = s.height;
    config.screenDepth = s.depth;
    Start(config);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), s.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), s.height);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 3);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 10, 20, 614, 614);
    RECT client;
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 614 - 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(client.bottom, 614 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
    EXPECT_GT(client.right, client.bottom);  // a square window has a client a little wider than tall
    EXPECT_EQ(headless::ClientRect(hwnd).left, 10 + 4);
    EXPECT_EQ(headless::ClientRect(hwnd).top, 20 + 4 + 19);
    RECT outer = client;
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_EQ(outer.right - outer.left, 614);
    EXPECT_EQ(outer.bottom - outer.top, 614);
  }
}

}  // namespace
}  // namespace layer_test
