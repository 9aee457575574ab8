// The pixel formats a screen offers to windows, and the choice of the closest
// one for a request, as ChoosePixelFormat answers it.
//
// Offered (index 1 = element 0), all PFD_MAIN_PLANE, no accumulation or
// auxiliary buffers:
//   true-colour screen (depth 15, 16, 24, 30, 32): PFD_TYPE_RGBA formats with
//     cColorBits = the screen depth and the screen's channel layout (5-5-5,
//     5-6-5, 8-8-8, 10-10-10, 8-8-8; no alpha bits);
//   8-bit screen: the RGBA 3-3-2 format (red 3 bits shift 0, green 3 shift 3,
//     blue 2 shift 6) with PFD_NEED_PALETTE, then PFD_TYPE_COLORINDEX 8-bit
//     formats (no PFD_NEED_PALETTE: a colour-index program manages its own);
//   other depths: nothing.
//   Each kind comes double buffered (first) and single buffered, each with
//   depth buffers of 32, 24, 16 and 0 bits in that order; 8 stencil bits
//   come with the 32- and 24-bit depth buffers.
//   Flags: PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT
//   (software formats, as the platform's own generic ones); double-buffered
//   ones add PFD_DOUBLEBUFFER | PFD_SWAP_COPY, single-buffered ones
//   PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI.
//
// Choice (ChooseClosestPixelFormat):
//   1. Required, else the format is never taken: every one of
//      PFD_DRAW_TO_WINDOW, PFD_DRAW_TO_BITMAP, PFD_SUPPORT_GDI and
//      PFD_SUPPORT_OPENGL that the request sets; PFD_STEREO when requested
//      (unless PFD_STEREO_DONTCARE); double buffering exactly as requested
//      unless PFD_DOUBLEBUFFER_DONTCARE; the same iPixelType.
//   2. Among those the closest, judged in this order:
//      a. a format that needs a palette loses to one that does not, so a
//         true-colour format always wins where one is offered, whatever
//         cColorBits asks for;
//      b. unless PFD_DEPTH_DONTCARE: a depth buffer at all when one is asked for;
//      c. at least the requested bits of depth, stencil, alpha, accumulation,
//         auxiliary buffers and colour, in that order of importance;
//      d. the fewest bits beyond the request (or, when short, the fewest
//         missing) of depth, then colour, stencil, alpha, and accumulation
//         with auxiliary buffers; a request for no depth buffer thus gets
//         none, and one for 16 bits the smallest buffer of 16 or more;
//      e. the lowest index.
//   0 when nothing satisfies step 1. On a true-colour screen all RGBA
//   formats have the screen's depth, so the program's request for 8 colour
//   bits gets a format of the screen's own depth.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace layer {

std::vector<PIXELFORMATDESCRIPTOR> PixelFormatsForScreen(int screenDepthBits);

// 1-based index into `offered`; 0 when nothing fits.
int ChooseClosestPixelFormat(const std::vector<PIXELFORMATDESCRIPTOR>& offered,
                             const PIXELFORMATDESCRIPTOR& request);

}  // namespace layer
