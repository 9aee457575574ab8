// The pixel formats a screen offers to windows, and the choice of the closest
// one for a request, as ChoosePixelFormat answers it.
//
// Offered (index 1 = element 0):
//   true-colour screen (depth 15, 16, 24, 32): PFD_TYPE_RGBA formats with
//     cColorBits = the screen depth and the screen's channel layout (5-5-5,
//     5-6-5, 8-8-8, 8-8-8 + 8 alpha bits for 32), single and double
//     buffered, each with depth buffers of 32, 24, 16 and 0 bits, 8 stencil
//     bits alongside the 24- and 32-bit depth buffers;
//   8-bit screen: the RGBA 3-3-2 format (red 3 bits shift 0, green 3 shift 3,
//     blue 2 shift 6) with PFD_NEED_PALETTE, and PFD_TYPE_COLORINDEX 8-bit
//     formats, each single and double buffered with the same depth buffers.
//   All carry PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT
//   (software formats, as the platform's own), PFD_SUPPORT_GDI on the single
//   buffered ones and PFD_SWAP_COPY on the double buffered ones.
//
// Choice (ChooseClosestPixelFormat):
//   1. Required: every one of PFD_DRAW_TO_WINDOW, PFD_DRAW_TO_BITMAP,
//      PFD_SUPPORT_GDI, PFD_SUPPORT_OPENGL and PFD_STEREO that the request
//      sets; double buffering exactly as requested unless
//      PFD_DOUBLEBUFFER_DONTCARE; the same iPixelType.
//   2. Among those, in order of importance:
//      a. depth buffer: unless PFD_DEPTH_DONTCARE, one of at least the
//         requested bits beats one with fewer (none when 0 is requested is
//         best); among enough, the smallest that is enough;
//      b. colour bits: a format of the screen's own depth; never a palette
//         format where a true-colour one is offered; the request's
//         cColorBits only decides between formats of different depth;
//      c. alpha, stencil, accumulation and auxiliary buffers: at least the
//         requested bits, then the fewest;
//      d. the lowest index.
//   0 when nothing satisfies step 1.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace layer {

std::vector<PIXELFORMATDESCRIPTOR> PixelFormatsForScreen(int screenDepthBits);

// 1-based index into `offered`; 0 when nothing fits.
int ChooseClosestPixelFormat(const std::vector<PIXELFORMATDESCRIPTOR>& offered,
                             const PIXELFORMATDESCRIPTOR& request);

}  // namespace layer
