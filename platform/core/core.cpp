// The layer's state, its handles, and the reset that starts it afresh.
#include "platform/core/core.h"

#include <cstdio>
#include <cstdlib>

namespace layer {

namespace {

Core& Storage() {
  static Core core;
  return core;
}

template <class T>
T* Lookup(std::map<uintptr_t, std::unique_ptr<T>>& table, const void* handle) {
  if (handle == nullptr) return nullptr;
  auto it = table.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.end() ? nullptr : it->second.get();
}

}  // namespace

Core& TheCore() { return Storage(); }

Backend* CurrentBackend() { return Storage().backend.get(); }

Backend& TheBackend() {
  Backend* backend = CurrentBackend();
  if (backend == nullptr) {
    std::fprintf(stderr, "window system: no back-end installed before the first window-system call\n");
    std::abort();
  }
  return *backend;
}

uintptr_t NewHandleValue() {
  Core& core = TheCore();
  // Never reused, so a stale handle is never taken for a new object.
  core.nextHandle += 4;
  return core.nextHandle;
}

void FreeDeadObjects() {
  Core& core = TheCore();
  if (core.callDepth != 0) return;
  core.deadWindows.clear();
  core.deadDCs.clear();
  core.deadContexts.clear();
}

Window* FindWindow(HWND hwnd) {
  Window* w = Lookup(TheCore().windows, hwnd);
  return w != nullptr && w->alive ? w : nullptr;
}
DeviceContext* FindDC(HDC hdc) {
  DeviceContext* dc = Lookup(TheCore().dcs, hdc);
  return dc != nullptr && !dc->released ? dc : nullptr;
}
RenderingContext* FindContext(HGLRC hglrc) { return Lookup(TheCore().contexts, hglrc); }
Palette* FindPalette(HPALETTE hpal) { return Lookup(TheCore().palettes, hpal); }
Icon* FindIcon(HICON hicon) { return Lookup(TheCore().icons, hicon); }
Brush* FindBrush(HBRUSH hbrush) { return Lookup(TheCore().brushes, hbrush); }

void ResetCoreState() {
  Core& core = TheCore();
  ResetGL();  // contexts belong to the back-end: release them through it first
  Core fresh;
  fresh.backend = std::move(core.backend);
  core = std::move(fresh);
  if (core.backend != nullptr) RegisterBuiltinClasses();
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  Core& core = TheCore();
  ResetGL();
  core.backend.reset();  // the old back-end goes before the new one starts
  core.backend = std::move(backend);
  ResetCoreState();
}

}  // namespace layer
