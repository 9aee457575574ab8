// Dialogs from the tests' own templates: the header, the controls in order,
// their geometry in pixels, initialisation, clicks, closing and look-up.
#include <iterator>

#include "platform/core/window_queries.h"
#include "tests/platform/core/core_test_support.h"

namespace layer_test {
namespace {

class Dialogs : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    owner_ = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 400, 400);  // client at (14, 43)
    ASSERT_NE(owner_, nullptr);
  }
  HWND CreatePanel(LPCSTR name, HWND owner, LPARAM param = 0) {
    return CreateDialogParamA(GetModuleHandleA(nullptr), name, owner, LoggingDialogProc, param);
  }
  // A window's rectangle relative to the dialog's client area.
  static RECT InDialog(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
  }
  std::vector<Logged> Commands(HWND dialog) {
    std::vector<Logged> out;
    for (const Logged& l : gLog) {
      if (l.hwnd == dialog && l.msg == WM_COMMAND) out.push_back(l);
    }
    return out;
  }
  HWND owner_ = nullptr;
};

TEST_F(Dialogs, InitDialogComesBeforeCreateReturnsAndBeforeTheDialogShows) {
  bool visibleDuringInit = true;
  HWND controlDuringInit = nullptr;
  gDialogHook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_INITDIALOG) {
      visibleDuringInit = IsWindowVisible(hwnd) != FALSE;
      controlDuringInit = GetDlgItem(hwnd, kIdOne);
    }
    return false;
  };
  HWND dialog = CreatePanel("TESTPANEL", owner_, 1234);
  ASSERT_NE(dialog, nullptr);
  std::vector<Logged> inits;
  for (const Logged& l : gLog) {
    if (l.msg == WM_INITDIALOG) inits.push_back(l);
  }
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].hwnd, dialog);
  EXPECT_EQ(inits[0].lParam, 1234);
  EXPECT_FALSE(visibleDuringInit);
  EXPECT_NE(controlDuringInit, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog));  // WS_VISIBLE in the template
  EXPECT_EQ(GetFocus() == GetDlgItem(dialog, kIdOne), false);  // FALSE from WM_INITDIALOG: no focus set
}

TEST_F(Dialogs, TheTemplateGivesTheHeaderAndTheControlsInOrder) {
  HWND dialog = CreatePanel("TESTPANEL", owner_);
  ASSERT_NE(dialog, nullptr);
  layer::WindowInfo info;
  ASSERT_TRUE(layer::GetWindowInfo(dialog, &info));
  EXPECT_EQ(info.title, "PANEL");
  EXPECT_EQ(info.owner, owner_);
  EXPECT_EQ(info.kind, layer::WindowKind::kDialog);
  const DWORD header = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  EXPECT_EQ(info.style & header, header);
  EXPECT_EQ(GetParent(dialog), owner_);

  struct Expected {
    int id;
    const char* className;
    const char* title;
    bool visible;
    RECT rect;  // pixels, in the dialog's client area; Arial 11 pt gives base units 9 x 17
  };
  const Expected expected[] = {
      {kIdOne, "BUTTON", "ONE", true, {23, 51, 284, 85}},
      {kIdTwo, "BUTTON", "TWO", true, {23, 13, 282, 47}},  // 115 units: 259 pixels wherever it sits
      {0xFFFF, "STATIC", "", true, {263, 159, 263 + kTestIconSide, 159 + kTestIconSide}},  // the icon's own size
      {kIdHiddenOverOne, "BUTTON", "HIDDEN", false, {45, 47, 63, 68}},
      {kIdDisabled, "BUTTON", "OFF", true, {135, 170, 225, 196}},
      {kIdHiddenAlone, "BUTTON", "GHOST", false, {227, 174, 254, 195}},
      {0xFFFF, "STATIC", "Label", true, {2, 98, 308, 143}},
  };
  std::vector<HWND> controls = layer::ChildWindows(dialog);
  ASSERT_EQ(controls.size(), std::size(expected));
  for (size_t i = 0; i < controls.size(); ++i) {
    const Expected& e = expected[i];
    ASSERT_TRUE(layer::GetWindowInfo(controls[i], &info));
    EXPECT_EQ(info.id, e.id) << i;
    EXPECT_EQ(info.className, e.className) << i;
    EXPECT_EQ(info.title, e.title) << i;
    EXPECT_EQ(IsWindowVisible(controls[i]) != FALSE, e.visible) << i;
    EXPECT_EQ(GetParent(controls[i]), dialog) << i;
    RECT r = InDialog(dialog, controls[i]);
    EXPECT_EQ(r.left, e.rect.left) << i;
    EXPECT_EQ(r.top, e.rect.top) << i;
    EXPECT_EQ(r.right, e.rect.right) << i;
    EXPECT_EQ(r.bottom, e.rect.bottom) << i;
  }
  ASSERT_TRUE(layer::GetWindowInfo(controls[2], &info));
  ASSERT_NE(info.icon, nullptr);
  EXPECT_EQ(info.icon->width, kTestIconSide);
  EXPECT_EQ(info.icon->argb[0], 0xFF2040C0u);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kIdDisabled)));
}

TEST_F(Dialogs, ThePositionIsRelativeToTheOwnersClientAreaUnlessAbsolute) {
  struct Case {
    const char* name;
    bool withOwner;
    RECT client;  // screen coordinates
  };
  const Case cases[] = {
      // 150, 50 units from the owner's client area at (14, 43); 140 x 97 units.
      {"TESTPANEL", true, {14 + 338, 43 + 106, 14 + 338 + 315, 43 + 106 + 206}},
      {"TESTPANEL", false, {338, 106, 338 + 315, 106 + 206}},
      // DS_ABSALIGN, no font: the system font's base units 8 x 16.
      {"ABSPANEL", true, {20, 40, 20 + 80, 40 + 60}},
  };
  for (const Case& c : cases) {
    HWND dialog = CreatePanel(c.name, c.withOwner ? owner_ : nullptr);
    ASSERT_NE(dialog, nullptr) << c.name;
    RECT client = headless::ClientRect(dialog);
    EXPECT_EQ(client.left, c.client.left) << c.name << c.withOwner;
    EXPECT_EQ(client.top, c.client.top) << c.name << c.withOwner;
    EXPECT_EQ(client.right, c.client.right) << c.name << c.withOwner;
    EXPECT_EQ(client.bottom, c.client.bottom) << c.name << c.withOwner;
    RECT frame = headless::WindowRect(dialog);  // modal frame 3, caption 19
    EXPECT_EQ(client.left - frame.left, 3) << c.name;
    EXPECT_EQ(client.top - frame.top, 3 + 19) << c.name;
    DestroyWindow(dialog);
  }
  HWND hidden = CreatePanel("ABSPANEL", owner_);
  EXPECT_FALSE(IsWindowVisible(hidden));  // no WS_VISIBLE in that template
}

TEST_F(Dialogs, ClicksOnVisibleEnabledButtonsCommandTheDialog) {
  HWND dialog = CreatePanel("TESTPANEL", owner_);
  ASSERT_NE(dialog, nullptr);
  headless::At(100, [&] { EXPECT_TRUE(headless::ClickControl(dialog, kIdOne)); });
  headless::At(200, [&] { headless::ClickControl(dialog, kIdTwo); });
  // Hidden, over ONE: the click goes to ONE beneath it.
  headless::At(300, [&] { headless::ClickControl(dialog, kIdHiddenOverOne); });
  headless::At(400, [&] { headless::ClickControl(dialog, kIdDisabled); });
  headless::At(500, [&] { headless::ClickControl(dialog, kIdHiddenAlone); });
  headless::At(600, [&] { headless::TypeChar('\r', dialog); });  // no dialog keyboard interface
  headless::At(700, [&] {
    ShowWindow(GetDlgItem(dialog, kIdHiddenAlone), SW_SHOW);
    headless::ClickControl(dialog, kIdHiddenAlone);
  });
  headless::RunResult r = RunMessageLoop();
  EXPECT_EQ(r.reason, headless::EndReason::kScriptExhausted) << r.message;
  // The click on the hidden GHOST went to the dialog beneath it.
  EXPECT_EQ(CountOf(dialog, WM_LBUTTONDOWN), 1);
  std::vector<Logged> commands = Commands(dialog);
  const int ids[] = {kIdOne, kIdTwo, kIdOne, kIdHiddenAlone};
  ASSERT_EQ(commands.size(), std::size(ids));
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(LOWORD(commands[i].wParam), ids[i]) << i;
    EXPECT_EQ(HIWORD(commands[i].wParam), BN_CLICKED) << i;
    EXPECT_EQ(reinterpret_cast<HWND>(commands[i].lParam), GetDlgItem(dialog, ids[i])) << i;
  }
}

TEST_F(Dialogs, CloseReachesTheDialogProcedureAndEndDialogOnlyHides) {
  HWND dialog = CreatePanel("TESTPANEL", owner_);
  ASSERT_NE(dialog, nullptr);
  gDialogHook = [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_CLOSE) EndDialog(hwnd, 0);
    return false;
  };
  UpdateWindow(owner_);
  const int paintsBefore = CountOf(owner_, WM_PAINT);
  headless::At(100, [&] { headless::PressCloseBox(dialog); });
  headless::RunResult r = RunMessageLoop();
  EXPECT_EQ(r.reason, headless::EndReason::kScriptExhausted) << r.message;
  EXPECT_EQ(CountOf(dialog, WM_CLOSE), 1);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_GT(CountOf(owner_, WM_PAINT), paintsBefore);  // the area it uncovered is painted again
  EXPECT_FALSE(EndDialog(owner_, 0));                   // not a dialog
  DestroyWindow(owner_);
  EXPECT_FALSE(IsWindow(dialog));  // destroyed with its owner
}

TEST_F(Dialogs, TemplatesAreFoundByNameWithoutRegardToCaseAndByLanguage) {
  struct Case {
    LPCSTR name;
    const char* caption;  // null: not found
  };
  const Case cases[] = {
      {"TestPanel", "PANEL"}, {"testpanel", "PANEL"}, {"LangPanel", "ENGLISH"},
      {"NoSuchPanel", nullptr}, {MAKEINTRESOURCEA(5), nullptr}, {"BROKEN", nullptr},
  };
  for (const Case& c : cases) {
    const size_t windowsBefore = headless::Windows().size();
    HWND dialog = CreatePanel(c.name, owner_);
    if (c.caption == nullptr) {
      EXPECT_EQ(dialog, nullptr);
      EXPECT_EQ(headless::Windows().size(), windowsBefore);
      continue;
    }
    ASSERT_NE(dialog, nullptr) << c.caption;
    char text[32] = {};
    GetWindowTextA(dialog, text, sizeof text);
    EXPECT_STREQ(text, c.caption);
    DestroyWindow(dialog);
  }
  // No module: the executable's own; another module has none of these.
  HWND fromExecutable = CreateDialogParamA(nullptr, "TESTPANEL", owner_, LoggingDialogProc, 0);
  EXPECT_NE(fromExecutable, nullptr);
  EXPECT_EQ(CreateDialogParamA(reinterpret_cast<HINSTANCE>(0x7000), "TESTPANEL", owner_, LoggingDialogProc, 0),
            nullptr);
}

}  // namespace
}  // namespace layer_test
