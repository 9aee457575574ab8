// The dialog manager (dialogs from standard templates, EndDialog, the
// default dialog procedure), the button and static controls, and the modal
// message box.
#include <algorithm>
#include <iterator>
#include <sstream>

#include "platform/core/core.h"
#include "platform/formats/code_page.h"
#include "platform/formats/dialog_template.h"
#include "platform/formats/dialog_units.h"
#include "platform/formats/palette_present.h"

namespace layer {

namespace {

// Registered by RegisterBuiltinClasses; dialog templates that name no class and every message box
// use this class.
const char* const kDialogClass = "#32770";
const char* const kDesktopClass = "#32769";
const char* const kButtonClass = "BUTTON";
const char* const kStaticClass = "STATIC";
// Dialog units convert through these base units when the template carries no DS_SETFONT font.
const DialogBaseUnits kSystemFontBaseUnits = {8, 16};  // dialogs without DS_SETFONT
const DWORD kStaticTypeMask = 0x1F;
const DWORD kStaticNoPrefix = 0x80;  // SS_NOPREFIX: '&' is shown as it is

// Message boxes: layout in pixels.
const int kBoxMargin = 12;
const int kBoxButtonWidth = 75;
const int kBoxButtonHeight = 23;
const int kBoxButtonGap = 6;
const int kBoxIconSize = 32;
const char* const kBoxFace = "Arial";
const int kBoxPointSize = 9;

// The window is looked up again after BeginPaint so the back-end never paints a handle that has
// gone. EndPaint runs either way, balancing BeginPaint. Only the update rectangle is passed to the
// back-end.
void PaintBuiltin(HWND hwnd) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  if (FindWindow(hwnd) != nullptr) TheBackend().PaintWindow(hwnd, ps.rcPaint);
  EndPaint(hwnd, &ps);
}

// A control shows its text and whether it is enabled: a change of either is
// drawn again.
LRESULT ControlStateChange(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Default processing runs first, so the new text or enabled state is stored before the whole
  // client area is invalidated. Erase is not asked for, since both control procedures answer
  // WM_ERASEBKGND themselves.
  const LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
  if (Window* w = FindWindow(hwnd)) InvalidateClient(*w, nullptr, false);
  return result;
}

// A click is a press and a release: the button-down only marks the button pressed, and BN_CLICKED
// goes out on the release.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case WM_LBUTTONDOWN:
      w->pressed = true;
      InvalidateClient(*w, nullptr, false);
      NotifyBackend(hwnd, kChangedState);
      return 0;
    case WM_LBUTTONUP: {
      // A release whose press did not start on this button is ignored.
      if (!w->pressed) return 0;
      w->pressed = false;
      InvalidateClient(*w, nullptr, false);
      NotifyBackend(hwnd, kChangedState);
      // The coordinates are sign-extended, so a release left of or above the button is a negative
      // position that fails Contains. For example, 0xFFFB becomes -5 rather than 65531.
      POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (Contains(ClientRectOf(*w), p) && w->enabled && ReallyVisible(*w)) {
        // Sent synchronously to the parent, which may destroy the button. Nothing of w is read
        // after this call.
        CallWindow(w->parent, WM_COMMAND, MAKEWPARAM(w->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    }
    // Returning 1 reports the erase as done, so no class background is filled under the button
    // before it paints.
    case WM_ERASEBKGND: return 1;  // the button paints all of itself
    case WM_PAINT: PaintBuiltin(hwnd); return 0;
    case WM_SETTEXT:
    case WM_ENABLE: return ControlStateChange(hwnd, msg, wParam, lParam);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintBuiltin(hwnd); return 0;
    case WM_SETTEXT:
    case WM_ENABLE: return ControlStateChange(hwnd, msg, wParam, lParam);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

// The class procedure of the dialog class hands every message to DefDialogProc. That function
// gives the dialog procedure the first say.
LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDialogProc(hwnd, msg, wParam, lParam);
}

// The desktop window ignores every message.
LRESULT CALLBACK DesktopProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Walks the children in their stored Z order and returns the first with WS_TABSTOP that is itself
// visible and enabled. It returns null when none qualifies. Ancestors' visibility is not checked.
HWND FirstTabStop(const Window& dialog) {
  for (HWND child : dialog.children) {
    Window* c = FindWindow(child);
    if (c != nullptr && (c->style & WS_TABSTOP) && c->visible && c->enabled) return child;
  }
  return nullptr;
}

const WindowClass* ControlClass(const TemplateName& name) {
  if (name.isOrdinal) {
    if (name.ordinal == kClassOrdinalButton) return FindWindowClass(kButtonClass);
    if (name.ordinal == kClassOrdinalStatic) return FindWindowClass(kStaticClass);
    return nullptr;
  }
  return FindWindowClass(name.text.c_str());
}

// A template's position and size in pixels. Each field converts on its own,
// as the dialog manager converts them, so a size does not depend on where
// the dialog or control sits (converting the right edge instead can be a
// pixel off).
RECT PlacementToPixels(short x, short y, short cx, short cy, DialogBaseUnits base) {
  // The template's cx and cy travel in the right and bottom fields, so they convert as sizes. The
  // edges are then rebuilt as position plus size.
  const RECT p = DialogRectToPixels(RECT{x, y, cx, cy}, base);
  return RECT{p.left, p.top, p.left + p.right, p.top + p.bottom};
}

// The dialog's window rectangle: the template gives the client area, in
// dialog units, relative to the owner's client area (the screen with
// DS_ABSALIGN or no owner); the frame goes around it, and the whole is kept
// on the screen.
RECT DialogWindowRect(const DialogTemplate& t, DWORD style, DWORD exStyle, DialogBaseUnits base, HWND owner) {
  // The rectangle starts as the client area; AdjustWindowRectEx grows it by the frame, so left and
  // top may go negative before the owner offset.
  RECT r = PlacementToPixels(t.x, t.y, t.cx, t.cy, base);
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  if (!(t.style & DS_ABSALIGN)) {
    if (Window* o = FindWindow(owner)) {
      RECT client = ClientScreenRect(*o);
      r = Offset(r, client.left, client.top);
    }
  }
  // Only top-level dialogs are clamped. Right and bottom are pulled in first, then left and top
  // pushed out, so an oversize dialog ends at 0,0. On an 800-wide screen, left -50 and right 850
  // become -100..800, then 0..900.
  if (!(style & WS_CHILD)) {
    Backend& backend = TheBackend();
    if (r.right > backend.ScreenWidth()) r = Offset(r, backend.ScreenWidth() - r.right, 0);
    if (r.bottom > backend.ScreenHeight()) r = Offset(r, 0, backend.ScreenHeight() - r.bottom);
    if (r.left < 0) r = Offset(r, -r.left, 0);
    if (r.top < 0) r = Offset(r, 0, -r.top);
  }
  return r;
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc,
                              LPARAM param) {
  const DialogBaseUnits base =
      (t.style & DS_SETFONT) ? DialogBaseUnitsForFont(t.typeface, t.pointSize) : kSystemFontBaseUnits;
  const DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
  DWORD exStyle = t.exStyle;
  if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  const WindowClass* dialogClass =
      t.windowClass.text.empty() && !t.windowClass.isOrdinal ? FindWindowClass(kDialogClass)
                                                              : FindWindowClass(t.windowClass.text.c_str());
  if (dialogClass == nullptr) return nullptr;
  // A stale owner fails the call instead of producing an unowned dialog.
  if (owner != nullptr && FindWindow(owner) == nullptr) return nullptr;
  const RECT r = DialogWindowRect(t, style, exStyle, base, owner);
  // The template's UTF-16 texts become window texts in the ANSI code page,
  // as the A functions keep and return them.
  HWND dialog = CreateWindowInternal(exStyle, dialogClass, AnsiFromUtf8(t.caption).c_str(), style, r.left, r.top,
                                     Width(r), Height(r), owner, nullptr, instance, nullptr);
  if (dialog == nullptr) return nullptr;
  Window* d = FindWindow(dialog);
  // Marked as a dialog whatever its class, so EndDialog accepts it even when the template names
  // its own class.
  d->builtin = Builtin::kDialog;
  d->dialogInitParam = param;
  if (t.style & DS_SETFONT) {
    d->fontFace = AnsiFromUtf8(t.typeface);
    d->fontPoints = t.pointSize;
  }

  // Controls are created in template order. A control class that cannot be found destroys the
  // half-built dialog and fails the call.
  for (const DialogItemTemplate& item : t.items) {
    const WindowClass* cls = ControlClass(item.windowClass);
    if (cls == nullptr) {
      DestroyWindow(dialog);
      return nullptr;
    }
    // For an icon static the title names an icon resource, not text. That is why an ordinal title
    // leaves the window text empty.
    const bool iconStatic = cls->builtin == Builtin::kStatic && (item.style & kStaticTypeMask) == SS_ICON;
    const std::string title = item.title.isOrdinal ? std::string() : AnsiFromUtf8(item.title.text);
    const RECT c = PlacementToPixels(item.x, item.y, item.cx, item.cy, base);
    HWND control = CreateWindowInternal(item.exStyle, cls, title.c_str(), item.style | WS_CHILD, c.left, c.top,
                                        Width(c), Height(c), dialog,
                                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, nullptr);
    // Creating a control may run program code that destroys the dialog. Both handles are therefore
    // checked, and the dialog is destroyed only if it still exists.
    if (control == nullptr || FindWindow(dialog) == nullptr) {
      if (FindWindow(dialog) != nullptr) DestroyWindow(dialog);
      return nullptr;
    }
    if (iconStatic) {
      // The icon control takes the icon's own size.
      LPCSTR name = item.title.isOrdinal ? MAKEINTRESOURCEA(item.title.ordinal) : item.title.text.c_str();
      // The icon is loaded at the SM_CXICON size. The control then takes the loaded image's width
      // and height and keeps its position.
      HICON icon = LoadIconResource(instance, name, GetSystemMetrics(SM_CXICON));
      if (Window* cw = FindWindow(control)) {
        cw->icon = icon;
        if (Icon* image = FindIcon(icon)) {
          SetWindowPos(control, nullptr, 0, 0, image->image.width, image->image.height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
    }
  }
  // The dialog procedure is installed only once every control exists. Messages during creation
  // reach DefDialogProc with no dialog procedure and get default handling.
  if ((d = FindWindow(dialog)) == nullptr) return nullptr;
  d->dialogProc = proc;
  HWND focus = FirstTabStop(*d);
  // WM_INITDIALOG carries the first tab stop in wParam. A nonzero answer puts the core's focus on
  // it directly, and no focus messages are sent.
  if (CallWindow(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param) != 0 && focus != nullptr) {
    // Focus goes to the first tab stop only when the dialog procedure asks.
    if (FindWindow(focus) != nullptr) TheCore().focus = focus;
  }
  // The dialog procedure may have destroyed the dialog during WM_INITDIALOG; the call then returns
  // null.
  if (FindWindow(dialog) == nullptr) return nullptr;
  if (t.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
  // ShowWindow can also lead to the dialog's destruction, so it is checked once more.
  return FindWindow(dialog) != nullptr ? dialog : nullptr;
}

// The message box's own dialog procedure: any of its buttons answers it.
INT_PTR CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  // Any WM_COMMAND whose id names an existing child ends the box with that id.
  if (msg != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam);
  HWND button = GetDlgItem(hwnd, id);
  if (button == nullptr && id == IDCANCEL) {
    // A box without a Cancel button answers the close box with its only button.
    Window* w = FindWindow(hwnd);
    // A box with no children has no answer to give, so the command is left unhandled.
    if (w == nullptr || w->children.empty()) return FALSE;
    // There is no break, so the id of the last button in the children list wins. For a box with a
    // single OK button that id is IDOK.
    for (HWND child : w->children) {
      Window* c = FindWindow(child);
      if (c != nullptr && c->builtin == Builtin::kButton) id = c->id;
    }
  } else if (button == nullptr) {
    return FALSE;
  }
  // EndDialog only records the result and hides the box. RunModalLoop sees dialogEnded on its next
  // pass and returns.
  EndDialog(hwnd, id);
  return TRUE;
}

struct BoxButton {
  int id;
  const char* label;
};

// Only OK/Cancel and Yes/No are recognised; every other type gets a single OK. The first entry is
// the default button, so the list is never empty.
std::vector<BoxButton> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    default: return {{IDOK, "OK"}};
  }
}

// Splits on '\n'. A trailing newline adds no extra line, and a '\r' stays part of its line. Empty
// text still yields one empty line, so the box keeps one line of height. For example, "a\nbc"
// gives two lines whose longest is 2 characters.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  if (lines.empty()) lines.push_back("");
  return lines;
}

}  // namespace

// Dereferences core.backend directly, so a back-end must be installed first. Besides the four
// classes, it creates the desktop window and the default palette.
void RegisterBuiltinClasses() {
  Core& core = TheCore();
  WindowClass dialog;
  dialog.name = kDialogClass;
  dialog.proc = DialogWindowProc;
  // A background brush value of a system colour index plus one, the Win32 convention for a class
  // background, here the button face colour.
  dialog.background = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  dialog.builtin = Builtin::kDialog;
  AddClass(dialog);
  WindowClass button;
  button.name = kButtonClass;
  button.proc = ButtonProc;
  button.builtin = Builtin::kButton;
  AddClass(button);
  WindowClass label;
  label.name = kStaticClass;
  label.proc = StaticProc;
  label.builtin = Builtin::kStatic;
  AddClass(label);
  WindowClass desktopClass;
  desktopClass.name = kDesktopClass;
  desktopClass.proc = DesktopProc;
  desktopClass.builtin = Builtin::kDesktop;
  const WindowClass* desktop = AddClass(desktopClass);

  // The desktop window: the screen, behind every other window, never in the Z order.
  auto w = std::make_unique<Window>();
  // The desktop takes its handle from the shared counter but is built by hand. It is never added
  // to topLevel and receives no creation messages.
  w->handle = reinterpret_cast<HWND>(NewHandleValue());
  w->windowClass = desktop;
  w->proc = DesktopProc;
  w->builtin = Builtin::kDesktop;
  w->style = WS_POPUP | WS_VISIBLE;
  w->visible = true;
  w->rect = RECT{0, 0, core.backend->ScreenWidth(), core.backend->ScreenHeight()};
  core.desktop = w->handle;
  core.windows[reinterpret_cast<uintptr_t>(w->handle)] = std::move(w);

  // The default palette every device context starts with.
  auto palette = std::make_unique<Palette>();
  palette->handle = reinterpret_cast<HPALETTE>(NewHandleValue());
  // Stock, so DeleteObject keeps it, and it is what device contexts fall back to when their
  // palette is deleted.
  palette->stock = true;
  palette->entries.assign(std::begin(kDefaultPaletteColours), std::end(kDefaultPaletteColours));
  core.defaultPalette = palette->handle;
  core.palettes[reinterpret_cast<uintptr_t>(palette->handle)] = std::move(palette);
}

// The dialog procedure runs first. Any nonzero value it returns is passed back as the result as it
// is, and default handling is skipped. The window is looked up again afterwards because that
// procedure may have destroyed it.
LRESULT DefDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return 0;
  if (w->dialogProc != nullptr) {
    INT_PTR handled = w->dialogProc(hwnd, msg, wParam, lParam);
    if (handled != 0) return handled;
    if ((w = FindWindow(hwnd)) == nullptr) return 0;
  }
  switch (msg) {
    case WM_CLOSE: {
      // Closing a dialog is its Cancel command, unless Cancel is disabled.
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      if (cancel == nullptr || IsWindowEnabled(cancel)) {
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case WM_PAINT: PaintBuiltin(hwnd); return 0;
    // Returning 0 to WM_INITDIALOG means CreateDialogFromTemplate sets no focus.
    case WM_INITDIALOG:
    case WM_COMMAND: return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

// Before each message the box is checked. The loop ends with the recorded result once the box has
// ended, or with 0 if the box was destroyed some other way. messageBoxDepth counts the nested
// boxes running.
int RunModalLoop(HWND box) {
  Core& core = TheCore();
  ++core.messageBoxDepth;
  int result = 0;
  for (;;) {
    Window* w = FindWindow(box);
    if (w == nullptr) break;
    if (w->dialogEnded) {
      result = static_cast<int>(w->dialogResult);
      break;
    }
    MSG msg;
    // A quit message would end the caller's loop, so it is posted again for that loop and the box
    // is cancelled. The cancel goes straight to MessageBoxProc, past any dialog procedure chain.
    if (GetMessageA(&msg, nullptr, 0, 0) == 0) {
      // The quit message ends the box and goes on to the caller's own loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      MessageBoxProc(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      continue;
    }
    // The box's own keyboard interface: Enter presses the default button, Esc cancels.
    if (msg.message == WM_KEYDOWN && (msg.hwnd == box || GetParent(msg.hwnd) == box)) {
      if (msg.wParam == VK_RETURN) {
        // Enter chooses the first button found in the box's children list, whatever its button
        // style.
        HWND first = nullptr;
        for (HWND child : w->children) {
          Window* c = FindWindow(child);
          if (c != nullptr && c->builtin == Builtin::kButton) {
            first = child;
            break;
          }
        }
        if (Window* c = FindWindow(first)) MessageBoxProc(box, WM_COMMAND, MAKEWPARAM(c->id, BN_CLICKED), 0);
      } else if (msg.wParam == VK_ESCAPE) {
        MessageBoxProc(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      }
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  --core.messageBoxDepth;
  return result;
}

}  // namespace layer

using namespace layer;

// TheBackend is called for its abort when no back-end is installed. The dialog is modeless: the
// handle comes back at once and no loop runs.
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam) {
  TheBackend();
  if (instance == nullptr) instance = ModuleInstance();  // no module given: the executable's own
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!FindModuleResource(instance, RT_DIALOG, templateName, &data, &size)) return nullptr;
  DialogTemplate t;
  if (!ParseDialogTemplate(data, size, &t, nullptr)) return nullptr;
  return CreateDialogFromTemplate(instance, t, owner, dialogProc, initParam);
}

// Only windows marked as dialogs can be ended. Any other handle returns FALSE without effect.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  Window* w = FindWindow(dialog);
  if (w == nullptr || w->builtin != Builtin::kDialog) return FALSE;
  w->dialogEnded = true;
  w->dialogResult = result;
  // A modal box gives its owner back its input before it goes, so that the
  // owner is the window that becomes active.
  if (w->ownerDisabledByBox) {
    w->ownerDisabledByBox = false;
    if (FindWindow(w->owner) != nullptr) EnableWindow(w->owner, TRUE);
    // Looked up again after EnableWindow. The call still reports success if the dialog has gone by
    // then.
    if ((w = FindWindow(dialog)) == nullptr) return TRUE;
  }
  // A modeless dialog disappears; nothing destroys it until its owner goes.
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// Only direct children are searched, and only the low 16 bits of each id are compared, so an id of
// 0x10001 finds the control with id 1. With duplicate ids the first in the children list wins.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* w = FindWindow(dialog);
  if (w == nullptr) return nullptr;
  for (HWND child : w->children) {
    Window* c = FindWindow(child);
    if (c != nullptr && LOWORD(c->id) == LOWORD(id)) return child;
  }
  return nullptr;
}

// A stale owner fails with 0, and a null caption becomes "Error". The box is owned by the owner's
// top-level ancestor, not by the owner itself.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Backend& backend = TheBackend();
  if (owner != nullptr && FindWindow(owner) == nullptr) return 0;
  const std::string body = text != nullptr ? text : "";
  const std::string title = caption != nullptr ? caption : "Error";
  HWND root = RootOf(owner);

  // Layout: icon, text lines, a row of buttons; centred on the screen.
  const DialogBaseUnits base = DialogBaseUnitsForFont(kBoxFace, kBoxPointSize);
  const std::vector<std::string> lines = Lines(body);
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const bool icon = (type & MB_ICONMASK) != 0;
  const std::vector<BoxButton> buttons = ButtonsFor(type);
  const int textLeft = kBoxMargin + (icon ? kBoxIconSize + kBoxMargin : 0);
  // Text size is estimated from character counts, not measured. With base units of 6 by 13, a
  // longest line of 40 characters over 3 lines gives 240 by 39 pixels.
  const int textWidth = static_cast<int>(longest) * base.x;
  const int textHeight = static_cast<int>(lines.size()) * base.y;
  // Two buttons take 2 × (75 + 6) − 6 = 156 pixels, so the client is at least 156 + 24 = 180 wide.
  const int buttonsWidth = static_cast<int>(buttons.size()) * (kBoxButtonWidth + kBoxButtonGap) - kBoxButtonGap;
  const int clientWidth = std::max(textLeft + textWidth + kBoxMargin, buttonsWidth + 2 * kBoxMargin);
  const int bodyHeight = std::max(textHeight, icon ? kBoxIconSize : 0);
  // The margins and the button row add 59 pixels to the taller of the text and the icon.
  const int clientHeight = kBoxMargin + bodyHeight + kBoxMargin + kBoxButtonHeight + kBoxMargin;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  RECT r = {0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
  // The box is centred on the screen, not on its owner.
  const int x = (backend.ScreenWidth() - Width(r)) / 2;
  const int y = (backend.ScreenHeight() - Height(r)) / 2;

  HWND box = CreateWindowInternal(WS_EX_DLGMODALFRAME, FindWindowClass(kDialogClass), title.c_str(), style, x, y,
                                  Width(r), Height(r), root, nullptr, ModuleInstance(), nullptr);
  if (box == nullptr) return 0;
  Window* b = FindWindow(box);
  b->builtin = Builtin::kDialog;
  b->messageBox = true;
  b->fontFace = kBoxFace;
  b->fontPoints = kBoxPointSize;
  const WindowClass* staticClass = FindWindowClass(kStaticClass);
  const WindowClass* buttonClass = FindWindowClass(kButtonClass);
  if (icon) {
    // The same stock icon is shown for every MB_ICON flag.
    HWND picture = CreateWindowInternal(0, staticClass, "", WS_CHILD | WS_VISIBLE | SS_ICON, kBoxMargin, kBoxMargin,
                                        kBoxIconSize, kBoxIconSize, box,
                                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(0xFFFF)), nullptr, nullptr);
    if (Window* p = FindWindow(picture)) p->icon = StockIcon();
  }
  // The statics use id 0xFFFF, so GetDlgItem with a button id never finds them. kStaticNoPrefix
  // shows '&' literally.
  CreateWindowInternal(0, staticClass, body.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | kStaticNoPrefix, textLeft,
                       kBoxMargin, textWidth, textHeight, box,
                       reinterpret_cast<HMENU>(static_cast<uintptr_t>(0xFFFF)), nullptr, nullptr);
  // The buttons are centred in one row along the bottom margin. Only the first gets
  // BS_DEFPUSHBUTTON.
  int buttonX = (clientWidth - buttonsWidth) / 2;
  const int buttonY = clientHeight - kBoxMargin - kBoxButtonHeight;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    CreateWindowInternal(0, buttonClass, buttons[i].label, buttonStyle, buttonX, buttonY, kBoxButtonWidth,
                         kBoxButtonHeight, box, reinterpret_cast<HMENU>(static_cast<uintptr_t>(buttons[i].id)),
                         nullptr, nullptr);
    buttonX += kBoxButtonWidth + kBoxButtonGap;
  }
  // Creating the children may have destroyed the box. MessageBoxProc is installed only after all
  // children exist.
  if ((b = FindWindow(box)) == nullptr) return 0;
  b->dialogProc = MessageBoxProc;

  // Modal: the owner takes no input until the box is answered.
  const bool disabledOwner = root != nullptr && IsWindowEnabled(root);
  if (disabledOwner) {
    EnableWindow(root, FALSE);
    if (Window* bw = FindWindow(box)) bw->ownerDisabledByBox = true;
  }
  ShowWindow(box, SW_SHOWNORMAL);
  MessageBoxInfo info;
  info.box = box;
  info.owner = owner;
  info.text = body;
  info.caption = title;
  info.type = type;
  // ButtonsFor always returns at least one button, and the first is the default.
  info.defaultButton = buttons.front().id;
  backend.MessageBoxOpened(info);

  const int result = RunModalLoop(box);

  // Catches the case where the box went without EndDialog re-enabling the owner.
  if (disabledOwner && FindWindow(root) != nullptr && !IsWindowEnabled(root)) EnableWindow(root, TRUE);
  if (FindWindow(box) != nullptr) {
    // Activation is handed back to the owner before the box is destroyed.
    if (root != nullptr && GetActiveWindow() == box && IsWindowVisible(root)) Activate(root, WA_ACTIVE);
    DestroyWindow(box);
  }
  // CurrentBackend is tested rather than calling TheBackend, which aborts when none is installed;
  // with no back-end the close notice is skipped.
  if (CurrentBackend() != nullptr) CurrentBackend()->MessageBoxClosed(box, result);
  return result;
}
