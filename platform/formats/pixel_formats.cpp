#include "platform/formats/pixel_formats.h"

#include <array>
#include <cstring>

namespace layer {

namespace {

constexpr DWORD kStereoDontCare = 0x80000000;  // PFD_STEREO_DONTCARE
constexpr int kDepthChoices[] = {32, 24, 16, 0};
constexpr int kStencilWithDeepBuffers = 8;     // alongside 24- and 32-bit depth buffers

struct ChannelLayout {
  int colourBits;
  int redBits, redShift, greenBits, greenShift, blueBits, blueShift;
};

bool TrueColourLayout(int depth, ChannelLayout* layout) {
  switch (depth) {
    case 15: *layout = {15, 5, 10, 5, 5, 5, 0}; return true;
    case 16: *layout = {16, 5, 11, 6, 5, 5, 0}; return true;
    case 24: *layout = {24, 8, 16, 8, 8, 8, 0}; return true;
    case 30: *layout = {30, 10, 20, 10, 10, 10, 0}; return true;
    case 32: *layout = {32, 8, 16, 8, 8, 8, 0}; return true;
    default: return false;
  }
}

PIXELFORMATDESCRIPTOR Format(BYTE pixelType, const ChannelLayout& layout, DWORD extraFlags, bool doubleBuffered,
                             int depthBits) {
  PIXELFORMATDESCRIPTOR pfd;
  std::memset(&pfd, 0, sizeof pfd);
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  // Software formats, as the platform's own generic ones: a single-buffered
  // format can be drawn by GDI and into bitmaps too; a double-buffered one
  // presents by copying its back buffer.
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT | extraFlags;
  pfd.dwFlags |= doubleBuffered ? (PFD_DOUBLEBUFFER | PFD_SWAP_COPY) : (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI);
  pfd.iPixelType = pixelType;
  pfd.cColorBits = static_cast<BYTE>(layout.colourBits);
  pfd.cRedBits = static_cast<BYTE>(layout.redBits);
  pfd.cRedShift = static_cast<BYTE>(layout.redShift);
  pfd.cGreenBits = static_cast<BYTE>(layout.greenBits);
  pfd.cGreenShift = static_cast<BYTE>(layout.greenShift);
  pfd.cBlueBits = static_cast<BYTE>(layout.blueBits);
  pfd.cBlueShift = static_cast<BYTE>(layout.blueShift);
  pfd.cDepthBits = static_cast<BYTE>(depthBits);
  pfd.cStencilBits = static_cast<BYTE>(depthBits >= 24 ? kStencilWithDeepBuffers : 0);
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

void AddFamily(std::vector<PIXELFORMATDESCRIPTOR>* out, BYTE pixelType, const ChannelLayout& layout,
               DWORD extraFlags) {
  for (bool doubleBuffered : {true, false})
    for (int depth : kDepthChoices) out->push_back(Format(pixelType, layout, extraFlags, doubleBuffered, depth));
}

// How well one offered amount meets a requested one: short of it or not,
// then how far from it (fewer extra bits when enough, more when short).
struct Fit {
  int shortfall;  // 1 when fewer bits than requested
  int distance;
};
Fit FitOf(int offered, int requested) {
  if (offered >= requested) return {0, offered - requested};
  return {1, requested - offered};
}

constexpr size_t kKeyLength = 13;
using Key = std::array<int, kKeyLength>;

// Smaller keys are closer, compared element by element.
Key ClosenessKey(const PIXELFORMATDESCRIPTOR& f, const PIXELFORMATDESCRIPTOR& r) {
  const bool careDepth = (r.dwFlags & PFD_DEPTH_DONTCARE) == 0;
  Fit depth = careDepth ? FitOf(f.cDepthBits, r.cDepthBits) : Fit{0, 0};
  // A request for a depth buffer is met first by having one at all.
  int depthMissing = careDepth && r.cDepthBits > 0 && f.cDepthBits == 0 ? 1 : 0;
  Fit colour = FitOf(f.cColorBits, r.cColorBits);
  Fit alpha = FitOf(f.cAlphaBits, r.cAlphaBits);
  Fit stencil = FitOf(f.cStencilBits, r.cStencilBits);
  Fit accum = FitOf(f.cAccumBits, r.cAccumBits);
  Fit aux = FitOf(f.cAuxBuffers, r.cAuxBuffers);
  int needsPalette = (f.dwFlags & PFD_NEED_PALETTE) ? 1 : 0;
  return {needsPalette,    depthMissing,     depth.shortfall, stencil.shortfall, alpha.shortfall,
          accum.shortfall, aux.shortfall,    colour.shortfall, depth.distance,   colour.distance,
          stencil.distance, alpha.distance, accum.distance + aux.distance};
}

bool MeetsRequirements(const PIXELFORMATDESCRIPTOR& f, const PIXELFORMATDESCRIPTOR& r) {
  const DWORD required = r.dwFlags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL);
  if ((f.dwFlags & required) != required) return false;
  if ((r.dwFlags & PFD_STEREO) && !(r.dwFlags & kStereoDontCare) && !(f.dwFlags & PFD_STEREO)) return false;
  if (!(r.dwFlags & PFD_DOUBLEBUFFER_DONTCARE) &&
      ((r.dwFlags & PFD_DOUBLEBUFFER) != 0) != ((f.dwFlags & PFD_DOUBLEBUFFER) != 0))
    return false;
  return f.iPixelType == r.iPixelType;
}

}  // namespace

std::vector<PIXELFORMATDESCRIPTOR> PixelFormatsForScreen(int screenDepthBits) {
  std::vector<PIXELFORMATDESCRIPTOR> formats;
  ChannelLayout layout;
  if (screenDepthBits == 8) {
    AddFamily(&formats, PFD_TYPE_RGBA, {8, 3, 0, 3, 3, 2, 6}, PFD_NEED_PALETTE);
    AddFamily(&formats, PFD_TYPE_COLORINDEX, {8, 0, 0, 0, 0, 0, 0}, 0);
  } else if (TrueColourLayout(screenDepthBits, &layout)) {
    AddFamily(&formats, PFD_TYPE_RGBA, layout, 0);
  }
  return formats;
}

int ChooseClosestPixelFormat(const std::vector<PIXELFORMATDESCRIPTOR>& offered,
                             const PIXELFORMATDESCRIPTOR& request) {
  int best = 0;
  Key bestKey{};
  for (size_t i = 0; i < offered.size(); ++i) {
    if (!MeetsRequirements(offered[i], request)) continue;
    Key key = ClosenessKey(offered[i], request);
    if (best == 0 || key < bestKey) {  // ties keep the lower index
      best = static_cast<int>(i) + 1;
      bestKey = key;
    }
  }
  return best;
}

}  // namespace layer
