// TEMPORARY STUB (not committed)
#include "platform/painter/painter.h"
#include "platform/core/window_queries.h"
namespace painter {
static HWND Root(HWND h, RECT* area) {
  layer::WindowInfo info;
  while (layer::GetWindowInfo(h, &info) && info.parent) {
    layer::WindowInfo p; layer::GetWindowInfo(info.parent, &p);
    int dx = info.clientRect.left - p.clientRect.left, dy = info.clientRect.top - p.clientRect.top;
    *area = RECT{area->left+dx, area->top+dy, area->right+dx, area->bottom+dy};
    h = info.parent;
  }
  return h;
}
bool Canvases::Paint(HWND hwnd, const RECT& area, HWND* root, RECT* changed) {
  return Fill(hwnd, area, RGB(212,208,200), root, changed);
}
bool Canvases::Fill(HWND hwnd, const RECT& area, COLORREF colour, HWND* root, RECT* changed) {
  RECT a = area; HWND r = Root(hwnd, &a);
  layer::WindowInfo info; if (!layer::GetWindowInfo(r, &info)) return false;
  if (info.kind != layer::WindowKind::kDialog && info.kind != layer::WindowKind::kMessageBox) return false;
  int w = info.clientRect.right - info.clientRect.left, h = info.clientRect.bottom - info.clientRect.top;
  cairo_surface_t*& s = surfaces_[r];
  if (!s || cairo_image_surface_get_width(s) != w || cairo_image_surface_get_height(s) != h) {
    if (s) cairo_surface_destroy(s);
    s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  }
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, GetRValue(colour)/255.0, GetGValue(colour)/255.0, GetBValue(colour)/255.0);
  cairo_rectangle(cr, a.left, a.top, a.right-a.left, a.bottom-a.top); cairo_fill(cr); cairo_destroy(cr);
  *root = r; *changed = a; return true;
}
cairo_surface_t* Canvases::Find(HWND root) const { auto it = surfaces_.find(root); return it == surfaces_.end() ? nullptr : it->second; }
void Canvases::Drop(HWND root) { auto it = surfaces_.find(root); if (it != surfaces_.end()) { cairo_surface_destroy(it->second); surfaces_.erase(it);} }
Canvases::~Canvases() { for (auto& e : surfaces_) cairo_surface_destroy(e.second); }
}
