// Frame and caption sizes, and the rectangle arithmetic the core shares.
//
// Every back-end reports the sizes of the platform's classic theme at 96 dpi,
// so a window of a given outer size has the same client area in every home.
#include <algorithm>

#include "platform/core/core.h"

namespace layer {

namespace {

constexpr int kCaptionHeight = 19;  // SM_CYCAPTION: caption bar and the line below it
constexpr int kBorder = 1;          // SM_CXBORDER, SM_CYBORDER
constexpr int kDialogFrame = 3;     // SM_CXDLGFRAME, SM_CYDLGFRAME
constexpr int kSizingFrame = 4;     // SM_CXFRAME, SM_CYFRAME
constexpr int kIconSize = 32;       // SM_CXICON, SM_CYICON

}  // namespace

RECT FrameInsets(DWORD style, DWORD exStyle, bool isChild) {
  int frame = 0;
  if (style & WS_THICKFRAME) {
    frame = kSizingFrame;
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    frame = kDialogFrame;
  } else if (style & WS_BORDER) {
    frame = kBorder;
  }
  int edge = 0;
  if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
  if (exStyle & WS_EX_STATICEDGE) edge += 1;
  (void)isChild;
  const bool caption = (style & WS_CAPTION) == WS_CAPTION;
  RECT insets = {frame + edge, frame + edge + (caption ? kCaptionHeight : 0), frame + edge, frame + edge};
  return insets;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
bool EmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  if (EmptyRect(r)) r = RECT{0, 0, 0, 0};
  return r;
}

RECT Union(const RECT& a, const RECT& b) {
  if (EmptyRect(a)) return b;
  if (EmptyRect(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT Offset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace layer

using namespace layer;

int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return TheBackend().ScreenWidth();
    case SM_CYSCREEN: return TheBackend().ScreenHeight();
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizingFrame;
    case SM_CXICON:
    case SM_CYICON: return kIconSize;
    default: return 0;
  }
}

BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL /*menu*/, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  RECT insets = FrameInsets(style, exStyle, (style & WS_CHILD) != 0);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}
