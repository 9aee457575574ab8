// Makes the main window's device context ready for OpenGL: the pixel format,
// and a logical palette where the format needs one.
#pragma once

#include "platform/win32.h"

// Request flags, read by SetupPixelFormat. Non-zero: ask for a double-buffered
// format / a 16-bit depth buffer. Both start at 1 and nothing changes them.
extern int doubleBuffer;
extern int depthBuffer;

// The palette SetupPalette built and selected into the device context, or
// null when the format needs none (or none could be built). Never released;
// the main window reselects and realises it on the palette messages.
extern HPALETTE hPalette;

// The pixel format request: draw to a window, OpenGL, double buffering when
// doubleBuffer is set, RGBA with 8 colour bits, a 16-bit depth buffer when
// depthBuffer is set, nothing else, main plane.
PIXELFORMATDESCRIPTOR PixelFormatRequest();

// Chooses the format closest to the request and sets it on hdc. When the
// choice or the setting fails it shows "ChoosePixelFormat failed\n" or
// "SetPixelFormat failed" in an "Error" box owned by hdc's window and ends the
// process with status 1; it returns only on success.
void SetupPixelFormat(HDC hdc);

// The palette entry for pixel value `index` of `format`: each channel's code
// taken from its bits and scaled so that its largest code is 255; a channel
// with no bits (or a shift past the value) is 0.
PALETTEENTRY PaletteEntryFor(const PIXELFORMATDESCRIPTOR& format, int index);

// How many entries the palette for `format` has: 2^cColorBits for an RGBA
// format that needs a palette (PFD_NEED_PALETTE) with at most 15 colour bits,
// else 0, meaning no palette is built. True-colour formats need none; a
// colour-index format gets none (its colours are the program's own to choose,
// and it has no channels to spread); more than 15 colour bits do not fit a
// palette's 16-bit entry count.
int PaletteEntryCount(const PIXELFORMATDESCRIPTOR& format);

// Looks at the format set on hdc; when PaletteEntryCount gives entries, builds
// a palette of that many from PaletteEntryFor, keeps it in hPalette, selects it
// into hdc (foreground) and realises it. Otherwise hPalette is left alone. A
// failed allocation or CreatePalette leaves hPalette null and the program goes
// on without a palette; nothing is reported.
void SetupPalette(HDC hdc);
