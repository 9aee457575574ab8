// TEMPORARY STUB (not committed)
#pragma once
#include <cairo.h>
#include <map>
#include "platform/win32.h"
namespace painter {
class Canvases {
 public:
  bool Paint(HWND hwnd, const RECT& area, HWND* root, RECT* changed);
  bool Fill(HWND hwnd, const RECT& area, COLORREF colour, HWND* root, RECT* changed);
  cairo_surface_t* Find(HWND root) const;
  void Drop(HWND root);
  ~Canvases();
 private:
  std::map<HWND, cairo_surface_t*> surfaces_;
};
}
