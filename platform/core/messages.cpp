// The message queue, timers, dispatch and the default window procedure.
//
// GetMessageA takes, in this order: posted messages, the quit message once
// posted messages are drained, input, WM_PAINT for a window that has an
// update region, WM_TIMER for a timer that is due. Paints and ticks are made
// when asked for, never queued: a window needing paint yields one WM_PAINT
// until it is validated, and a timer that fell behind yields one WM_TIMER.
// Every pass first takes the input the back-end already has, without
// blocking; with nothing to deliver it blocks in the back-end until the next
// timer is due or input arrives.
#include <algorithm>
#include <cstring>

#include "platform/core/core.h"
#include "platform/core/window_queries.h"

namespace layer {

namespace {

bool IsDescendant(HWND ancestor, HWND hwnd) {
  Window* w = FindWindow(hwnd);
  while (w != nullptr && (w->style & WS_CHILD)) {
    if (w->parent == ancestor) return true;
    w = FindWindow(w->parent);
  }
  return false;
}

bool Matches(HWND target, UINT message, HWND filter, UINT low, UINT high) {
  if (filter != nullptr && target != filter && !IsDescendant(filter, target)) return false;
  if (low == 0 && high == 0) return true;
  return message >= low && message <= high;
}

void Fill(MSG* msg, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  msg->hwnd = hwnd;
  msg->message = message;
  msg->wParam = wParam;
  msg->lParam = lParam;
  msg->time = static_cast<DWORD>(TheBackend().NowMs());
  msg->pt = POINT{0, 0};
}

bool TakePosted(MSG* msg, HWND filter, UINT low, UINT high) {
  Core& core = TheCore();
  for (auto it = core.posted.begin(); it != core.posted.end(); ++it) {
    // Thread messages (no window) only reach an unfiltered GetMessageA.
    const bool wanted = it->message == WM_QUIT ||
                        (it->hwnd == nullptr ? filter == nullptr && Matches(nullptr, it->message, nullptr, low, high)
                                             : Matches(it->hwnd, it->message, filter, low, high));
    if (!wanted) continue;
    *msg = *it;
    core.posted.erase(it);
    return true;
  }
  return false;
}

bool TakeInput(MSG* msg, HWND filter, UINT low, UINT high) {
  Core& core = TheCore();
  for (auto it = core.input.begin(); it != core.input.end(); ++it) {
    if (!Matches(it->msg.hwnd, it->msg.message, filter, low, high)) continue;
    *msg = it->msg;
    if (msg->message == WM_KEYDOWN) {
      core.lastKeyVk = msg->wParam;
      core.lastKeyChar = it->character;
    }
    core.input.erase(it);
    return true;
  }
  return false;
}

bool TakePaint(MSG* msg, HWND filter, UINT low, UINT high) {
  for (HWND h : AllWindows()) {
    Window* w = FindWindow(h);
    if (w == nullptr || !w->invalid || w->minimized || !ReallyVisible(*w)) continue;
    if (!Matches(h, WM_PAINT, filter, low, high)) continue;
    Fill(msg, h, WM_PAINT, 0, 0);
    return true;
  }
  return false;
}

// Whether GetMessageA with this filter may return the timer's WM_TIMER.
// Thread timers (no window) only reach an unfiltered GetMessageA.
bool TimerWanted(const Timer& t, HWND filter, UINT low, UINT high) {
  return t.hwnd != nullptr ? Matches(t.hwnd, WM_TIMER, filter, low, high)
                           : filter == nullptr && Matches(nullptr, WM_TIMER, nullptr, low, high);
}

bool TakeTimer(MSG* msg, HWND filter, UINT low, UINT high, int64_t now) {
  Core& core = TheCore();
  Timer* due = nullptr;
  for (Timer& t : core.timers) {
    if (t.dueMs > now || !TimerWanted(t, filter, low, high)) continue;
    if (due == nullptr || t.dueMs < due->dueMs) due = &t;
  }
  if (due == nullptr) return false;
  Fill(msg, due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc));
  // Ticks missed while the program was busy are not made up for.
  const int64_t period = due->periodMs;
  due->dueMs += period * ((now - due->dueMs) / period + 1);
  return true;
}

int64_t NextTimerDue(HWND filter, UINT low, UINT high) {
  int64_t next = -1;
  // Only timers this GetMessageA could return set the wait's deadline: one it
  // cannot return would wake it over and over for nothing.
  for (const Timer& t : TheCore().timers) {
    if (!TimerWanted(t, filter, low, high)) continue;
    if (next < 0 || t.dueMs < next) next = t.dueMs;
  }
  return next;
}

}  // namespace

LRESULT CallWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || w->proc == nullptr) return 0;
  ProgramCall call;
  return w->proc(hwnd, msg, wParam, lParam);
}

void RemoveWindowMessages(HWND hwnd) {
  Core& core = TheCore();
  core.posted.erase(std::remove_if(core.posted.begin(), core.posted.end(),
                                   [&](const MSG& m) { return m.hwnd == hwnd; }),
                    core.posted.end());
  core.input.erase(std::remove_if(core.input.begin(), core.input.end(),
                                  [&](const QueuedInput& q) { return q.msg.hwnd == hwnd; }),
                   core.input.end());
}

void KillWindowTimers(HWND hwnd) {
  auto& timers = TheCore().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int character) {
  QueuedInput q;
  Fill(&q.msg, hwnd, message, wParam, lParam);
  q.character = character;
  TheCore().input.push_back(q);
}

}  // namespace layer

using namespace layer;

BOOL WINAPI GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  Core& core = TheCore();
  Backend& backend = TheBackend();
  if (msg == nullptr) return -1;
  if (hwnd != nullptr && FindWindow(hwnd) == nullptr) return -1;
  // Entered from the program's own loop (no window procedure running), no
  // caller up the stack holds an object of the layer: destroyed ones can go.
  FreeDeadObjects();
  for (;;) {
    // Input the back-end has goes ahead of paints and ticks, even when one
    // of those is always due (frames slower than the timer).
    backend.Poll();
    if (TakePosted(msg, hwnd, filterMin, filterMax)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (core.quitPosted) {
      core.quitPosted = false;
      Fill(msg, nullptr, WM_QUIT, static_cast<WPARAM>(core.quitCode), 0);
      return FALSE;
    }
    if (TakeInput(msg, hwnd, filterMin, filterMax)) return TRUE;
    if (TakePaint(msg, hwnd, filterMin, filterMax)) return TRUE;
    const int64_t now = backend.NowMs();
    if (TakeTimer(msg, hwnd, filterMin, filterMax, now)) return TRUE;
    backend.Wait(NextTimerDue(hwnd, filterMin, filterMax));
  }
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  Core& core = TheCore();
  if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  if (msg->wParam != core.lastKeyVk || core.lastKeyChar == 0) return FALSE;
  // The character goes ahead of everything else posted.
  MSG character = *msg;
  character.message = WM_CHAR;
  character.wParam = static_cast<WPARAM>(core.lastKeyChar);
  core.posted.push_front(character);
  core.lastKeyChar = 0;
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // Only the callback of a live timer is called.
    for (const Timer& t : TheCore().timers) {
      if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
        ProgramCall call;
        t.proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
      }
    }
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  return CallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindow(hwnd, msg, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd != nullptr && FindWindow(hwnd) == nullptr) return FALSE;
  MSG msg;
  Fill(&msg, hwnd, message, wParam, lParam);
  TheCore().posted.push_back(msg);
  return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
  Core& core = TheCore();
  core.quitPosted = true;
  core.quitCode = exitCode;
}

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  Core& core = TheCore();
  if (hwnd != nullptr && FindWindow(hwnd) == nullptr) return 0;
  elapseMs = std::max<UINT>(elapseMs, USER_TIMER_MINIMUM);
  const int64_t due = TheBackend().NowMs() + elapseMs;
  if (hwnd == nullptr) {
    // Thread timers get an id of the system's choosing.
    id = ++core.nextThreadTimerId;
  } else {
    for (Timer& t : core.timers) {
      if (t.hwnd == hwnd && t.id == id) {
        t.periodMs = elapseMs;
        t.dueMs = due;
        t.proc = proc;
        return id == 0 ? 1 : id;
      }
    }
  }
  core.timers.push_back(Timer{hwnd, id, elapseMs, due, proc});
  return id == 0 ? 1 : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = TheCore().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: CallWindow(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return FillBackground(*w, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pos == nullptr) return 0;
      if (!(pos->flags & SWP_NOMOVE) && !w->minimized) {
        RECT client = ClientScreenRect(*w);
        POINT origin = {client.left, client.top};
        if (!IsTopLevel(*w)) {
          if (Window* parent = FindWindow(w->parent)) {
            RECT pc = ClientScreenRect(*parent);
            origin.x -= pc.left;
            origin.y -= pc.top;
          }
        }
        CallWindow(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
      }
      if (!(pos->flags & SWP_NOSIZE) && (w = FindWindow(hwnd)) != nullptr) {
        RECT client = ClientRectOf(*w);
        const WPARAM type = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        CallWindow(hwnd, WM_SIZE, type, MAKELPARAM(Width(client), Height(client)));
      }
      return 0;
    }
    case WM_SETTEXT:
      w->title = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      NotifyBackend(hwnd, kChangedTitle);
      return TRUE;
    case WM_GETTEXT: {
      char* out = reinterpret_cast<char*>(lParam);
      if (out == nullptr || wParam == 0) return 0;
      const size_t n = std::min<size_t>(w->title.size(), wParam - 1);
      std::memcpy(out, w->title.data(), n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_QUERYNEWPALETTE: return FALSE;
    default: return 0;
  }
}
