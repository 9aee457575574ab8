// Pixel formats, logical palettes, the buffer swap and WGL contexts.
//
// A pixel format belongs to the window (set once, through any of its device
// contexts). A palette is selected into and realised in a device context;
// on a palette screen a realisation in the foreground (the window is active
// and the palette not forced into the background) loads the screen's palette
// and tells every top-level window with WM_PALETTECHANGED, while one in the
// background maps each logical colour to the nearest the screen has.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/core/core.h"
#include "platform/core/window_queries.h"
#include "platform/formats/palette_present.h"
#include "platform/formats/pixel_formats.h"

namespace layer {

namespace {

// CreatePalette accepts only a LOGPALETTE with this version.
constexpr WORD kPaletteVersion = 0x300;

// Only red, green and blue are compared; peFlags are ignored. Lists of different lengths always
// differ.
bool SameEntries(const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].peRed != b[i].peRed || a[i].peGreen != b[i].peGreen || a[i].peBlue != b[i].peBlue) return false;
  }
  return true;
}

// Finds the available colour with the smallest squared RGB distance, the first one winning ties.
// For (10,10,10), black scores 300 and (16,16,16) scores 108, so the latter is chosen. An empty
// list returns the colour itself. peFlags are always cleared.
PALETTEENTRY Nearest(const PALETTEENTRY& colour, const std::vector<PALETTEENTRY>& available) {
  PALETTEENTRY best = colour;
  long bestDistance = -1;
  for (const PALETTEENTRY& p : available) {
    const long dr = p.peRed - colour.peRed, dg = p.peGreen - colour.peGreen, db = p.peBlue - colour.peBlue;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  best.peFlags = 0;
  return best;
}

// Succeeds only for a device context of a live window other than the desktop. dcOut is written
// only on success.
Window* WindowOfDC(HDC hdc, DeviceContext** dcOut) {
  DeviceContext* dc = FindDC(hdc);
  if (dc == nullptr) return nullptr;
  Window* w = FindWindow(dc->window);
  if (w == nullptr || w->builtin == Builtin::kDesktop) return nullptr;
  if (dcOut != nullptr) *dcOut = dc;
  return w;
}

// Indices are 1-based into the back-end's list, which is fetched again on every call.
bool FormatOf(int index, PIXELFORMATDESCRIPTOR* out) {
  std::vector<PIXELFORMATDESCRIPTOR> formats = TheBackend().PixelFormats();
  if (index < 1 || static_cast<size_t>(index) > formats.size()) return false;
  *out = formats[static_cast<size_t>(index) - 1];
  return true;
}

}  // namespace

int Backend::ChoosePixelFormat(const PIXELFORMATDESCRIPTOR& request) {
  return ChooseClosestPixelFormat(PixelFormats(), request);
}

// A screen of 8 bits or fewer per pixel is treated as palette-based.
bool PaletteScreen() { return TheBackend().ScreenDepth() <= 8; }

// Iterates over a copy because handlers may create or destroy windows. Stale handles are skipped.
// The window that caused the change is told too.
void SendPaletteChanged(HWND cause) {
  std::vector<HWND> windows = TheCore().topLevel;
  for (HWND h : windows) {
    if (FindWindow(h) != nullptr) CallWindow(h, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(cause), 0);
  }
}

// Forgets the current device context if it belongs to this window. The current rendering context
// is left as it is.
void ReleaseWindowGL(HWND hwnd) {
  Core& core = TheCore();
  DeviceContext* dc = FindDC(core.currentDC);
  if (dc != nullptr && dc->window == hwnd) core.currentDC = nullptr;
}

// Every context is freed at once instead of going through deadContexts, and the back-end is told
// of each. With no back-end nothing is touched.
void ResetGL() {
  Core& core = TheCore();
  if (core.backend == nullptr) return;
  if (core.currentContext != nullptr) core.backend->MakeCurrent(nullptr, nullptr);
  core.currentContext = nullptr;
  core.currentDC = nullptr;
  for (auto& entry : core.contexts) {
    if (entry.second->backend != nullptr) {
      core.backend->ContextDeleted(entry.second->backend.get());
      entry.second->backend.reset();
    }
  }
  core.contexts.clear();
}

// False for no window, for a pixel format never set, or for an index the back-end no longer lists.
bool WindowPixelFormat(HWND hwnd, PIXELFORMATDESCRIPTOR* format) {
  Window* w = FindWindow(hwnd);
  return w != nullptr && w->pixelFormat != 0 && FormatOf(w->pixelFormat, format);
}

const IconImage* IconOf(HICON icon) {
  Icon* i = FindIcon(icon);
  return i != nullptr ? &i->image : nullptr;
}

}  // namespace layer

using namespace layer;

// Any live device context will do, including one with no window.
int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
  if (FindDC(hdc) == nullptr || pfd == nullptr) return 0;
  return TheBackend().ChoosePixelFormat(*pfd);
}

// The caller's descriptor is ignored; the back-end's own entry for the index is used.
BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* /*pfd*/) {
  Window* w = WindowOfDC(hdc, nullptr);
  if (w == nullptr) return FALSE;
  PIXELFORMATDESCRIPTOR chosen;
  if (!FormatOf(format, &chosen)) return FALSE;
  // A window's pixel format is set once for its whole life.
  if (w->pixelFormat != 0) return w->pixelFormat == format ? TRUE : FALSE;
  if (!TheBackend().SetPixelFormat(w->handle, format, chosen)) return FALSE;
  w->pixelFormat = format;
  return TRUE;
}

int WINAPI GetPixelFormat(HDC hdc) {
  Window* w = WindowOfDC(hdc, nullptr);
  return w != nullptr ? w->pixelFormat : 0;
}

// Returns the number of formats, and a null buffer asks only for that. At most bytes of the
// descriptor are copied, so a short buffer gets a prefix.
int WINAPI DescribePixelFormat(HDC hdc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* pfd) {
  if (FindDC(hdc) == nullptr) return 0;
  std::vector<PIXELFORMATDESCRIPTOR> formats = TheBackend().PixelFormats();
  const int count = static_cast<int>(formats.size());
  if (pfd == nullptr) return count;
  if (format < 1 || format > count) return 0;
  std::memcpy(pfd, &formats[static_cast<size_t>(format) - 1], std::min<size_t>(bytes, sizeof(PIXELFORMATDESCRIPTOR)));
  return count;
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palVersion != kPaletteVersion || palette->palNumEntries == 0) return nullptr;
  TheBackend();
  auto p = std::make_unique<Palette>();
  p->handle = reinterpret_cast<HPALETTE>(NewHandleValue());
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  HPALETTE handle = p->handle;
  TheCore().palettes[reinterpret_cast<uintptr_t>(handle)] = std::move(p);
  return handle;
}

// An unknown context or palette returns null and changes nothing.
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) {
  DeviceContext* dc = FindDC(hdc);
  if (dc == nullptr || FindPalette(palette) == nullptr) return nullptr;
  HPALETTE previous = dc->selectedPalette;
  dc->selectedPalette = palette;
  dc->forceBackground = forceBackground != FALSE;
  return previous;
}

// A stale context returns GDI_ERROR. Without a palette, or on a true-colour screen, the call
// returns 0 and records nothing.
UINT WINAPI RealizePalette(HDC hdc) {
  Core& core = TheCore();
  DeviceContext* dc = FindDC(hdc);
  if (dc == nullptr) return static_cast<UINT>(GDI_ERROR);
  Palette* palette = FindPalette(dc->selectedPalette);
  if (palette == nullptr || !PaletteScreen()) return 0;  // a true-colour screen has no palette to load
  HWND window = dc->window;
  const bool foreground = !dc->forceBackground && window != nullptr && RootOf(window) == core.active &&
                          core.active != nullptr;
  palette->realisedOnce = true;
  dc->hasRealised = true;
  if (foreground) {
    dc->realised = palette->entries;
    // When the screen already holds the same colours, the realisation loads nothing and sends no
    // message.
    if (SameEntries(core.systemPalette, palette->entries)) return 0;
    core.systemPalette = palette->entries;
    core.systemPaletteOwner = reinterpret_cast<uintptr_t>(palette->handle);
    // The windows told may delete the palette: nothing of it is read after.
    const UINT loaded = static_cast<UINT>(palette->entries.size());
    SendPaletteChanged(window);
    return loaded;
  }
  // A background realisation maps onto the screen's palette, or onto the default colours if
  // nothing has loaded the screen's palette yet. It always returns 0.
  const std::vector<PALETTEENTRY> screen =
      core.systemPalette.empty()
          ? std::vector<PALETTEENTRY>(std::begin(kDefaultPaletteColours), std::end(kDefaultPaletteColours))
          : core.systemPalette;
  dc->realised.clear();
  for (const PALETTEENTRY& e : palette->entries) dc->realised.push_back(Nearest(e, screen));
  return 0;
}

// A live brush succeeds without change; any other handle fails.
BOOL WINAPI UnrealizeObject(HGDIOBJ object) {
  if (Palette* palette = FindPalette(static_cast<HPALETTE>(object))) {
    palette->realisedOnce = false;
    return TRUE;
  }
  return FindBrush(static_cast<HBRUSH>(object)) != nullptr ? TRUE : FALSE;
}

// Stock palettes and brushes report success but stay. Device contexts holding a deleted palette
// fall back to the default palette. systemPaletteOwner is left as it is, since handles are never
// reused.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
  Core& core = TheCore();
  const uintptr_t key = reinterpret_cast<uintptr_t>(object);
  if (Palette* palette = FindPalette(static_cast<HPALETTE>(object))) {
    if (palette->stock) return TRUE;
    for (auto& entry : core.dcs) {
      if (entry.second->selectedPalette == palette->handle) entry.second->selectedPalette = core.defaultPalette;
    }
    core.palettes.erase(key);
    return TRUE;
  }
  if (Brush* brush = FindBrush(static_cast<HBRUSH>(object))) {
    if (!brush->stock) core.brushes.erase(key);
    return TRUE;
  }
  return FALSE;
}

BOOL WINAPI SwapBuffers(HDC hdc) {
  DeviceContext* dc = nullptr;
  Window* w = WindowOfDC(hdc, &dc);
  if (w == nullptr || w->pixelFormat == 0) return FALSE;
  // The context's realised colours go to the back-end only once it has realised a palette;
  // otherwise null and 0 are passed.
  const PALETTEENTRY* palette = dc->hasRealised && !dc->realised.empty() ? dc->realised.data() : nullptr;
  const int size = palette != nullptr ? static_cast<int>(dc->realised.size()) : 0;
  return TheBackend().SwapBuffers(w->handle, palette, size) ? TRUE : FALSE;
}

// The window must already have a pixel format. The context records that format and the window it
// was made for.
HGLRC WINAPI wglCreateContext(HDC hdc) {
  Window* w = WindowOfDC(hdc, nullptr);
  if (w == nullptr || w->pixelFormat == 0) return nullptr;
  PIXELFORMATDESCRIPTOR format;
  if (!FormatOf(w->pixelFormat, &format)) return nullptr;
  std::unique_ptr<BackendContext> backendContext = TheBackend().CreateContext(w->handle, format);
  if (backendContext == nullptr) return nullptr;
  auto context = std::make_unique<RenderingContext>();
  context->handle = reinterpret_cast<HGLRC>(NewHandleValue());
  context->pixelFormat = w->pixelFormat;
  context->window = w->handle;
  context->backend = std::move(backendContext);
  HGLRC handle = context->handle;
  TheCore().contexts[reinterpret_cast<uintptr_t>(handle)] = std::move(context);
  return handle;
}

BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  Core& core = TheCore();
  if (hglrc == nullptr) {
    // Releases the current context (the device context is not looked at).
    if (core.currentContext != nullptr) TheBackend().MakeCurrent(nullptr, nullptr);
    core.currentContext = nullptr;
    core.currentDC = nullptr;
    return TRUE;
  }
  RenderingContext* context = FindContext(hglrc);
  Window* w = WindowOfDC(hdc, nullptr);
  // A context can be made current on any window whose pixel format equals the one it was created
  // with.
  if (context == nullptr || w == nullptr || w->pixelFormat != context->pixelFormat ||
      !TheBackend().MakeCurrent(w->handle, context->backend.get())) {
    // A failed call leaves no context current, as the platform documents.
    if (core.currentContext != nullptr) TheBackend().MakeCurrent(nullptr, nullptr);
    core.currentContext = nullptr;
    core.currentDC = nullptr;
    return FALSE;
  }
  core.currentContext = hglrc;
  core.currentDC = hdc;
  return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC hglrc) {
  Core& core = TheCore();
  RenderingContext* context = FindContext(hglrc);
  if (context == nullptr) return FALSE;
  // A current context is released before deletion, so the back-end never keeps a deleted context
  // current.
  if (core.currentContext == hglrc) {
    TheBackend().MakeCurrent(nullptr, nullptr);
    core.currentContext = nullptr;
    core.currentDC = nullptr;
  }
  TheBackend().ContextDeleted(context->backend.get());
  auto it = core.contexts.find(reinterpret_cast<uintptr_t>(hglrc));
  // The back-end object goes now, but the record is kept in deadContexts until FreeDeadObjects. A
  // caller up the stack holding it never touches freed memory.
  it->second->backend.reset();
  core.deadContexts.push_back(std::move(it->second));
  core.contexts.erase(it);
  return TRUE;
}

HGLRC WINAPI wglGetCurrentContext(void) { return TheCore().currentContext; }
HDC WINAPI wglGetCurrentDC(void) { return TheCore().currentDC; }
