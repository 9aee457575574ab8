#include "render/surface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render/fatal_error.h"

int doubleBuffer = 1;
int depthBuffer = 1;
HPALETTE hPalette = nullptr;

namespace {

constexpr WORD kDescriptorSize = sizeof(PIXELFORMATDESCRIPTOR);  // 40
constexpr BYTE kRequestColourBits = 8;
constexpr BYTE kRequestDepthBits = 16;

constexpr WORD kPaletteVersion = 0x300;
// palNumEntries is 16 bits wide: 2^15 entries is the most it can hold.
constexpr int kMaxPaletteColourBits = 15;

constexpr char kChooseFailed[] = "ChoosePixelFormat failed\n";
constexpr char kSetFailed[] = "SetPixelFormat failed";

// One channel of a palette entry: the channel's code in pixel value `value`,
// scaled so that the largest code maps to 255. Formed in 64 bits, so that no
// descriptor, however odd its counts, can overflow a shift or divide by zero.
BYTE ChannelLevel(int value, BYTE bits, BYTE shift)
{
    if (bits == 0 || shift >= 32) {
        return 0;
    }
    const int64_t max = (bits >= 32) ? INT64_C(0xFFFFFFFF) : (INT64_C(1) << bits) - 1;
    const int64_t code = (int64_t(value) >> shift) & max;
    return static_cast<BYTE>(code * 255 / max);
}

// The heap description CreatePalette takes: the header and `count` entries in
// one block. Null when the allocation fails.
LOGPALETTE* NewPaletteDescription(const PIXELFORMATDESCRIPTOR& format, int count)
{
    const size_t bytes = offsetof(LOGPALETTE, palPalEntry) + sizeof(PALETTEENTRY) * size_t(count);
    LOGPALETTE* description = static_cast<LOGPALETTE*>(std::malloc(bytes));
    if (description == nullptr) {
        return nullptr;
    }
    description->palVersion = kPaletteVersion;
    description->palNumEntries = static_cast<WORD>(count);
    PALETTEENTRY* entries = description->palPalEntry;
    for (int i = 0; i < count; ++i) {
        entries[i] = PaletteEntryFor(format, i);
    }
    return description;
}

}  // namespace

PIXELFORMATDESCRIPTOR PixelFormatRequest()
{
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = kDescriptorSize;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (doubleBuffer) {
        request.dwFlags |= PFD_DOUBLEBUFFER;
    }
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = kRequestColourBits;
    request.cDepthBits = depthBuffer ? kRequestDepthBits : 0;
    request.iLayerType = PFD_MAIN_PLANE;
    return request;
}

void SetupPixelFormat(HDC hdc)
{
    const PIXELFORMATDESCRIPTOR request = PixelFormatRequest();
    const int format = ChoosePixelFormat(hdc, &request);
    if (format == 0) {
        ExitWithError(WindowFromDC(hdc), kChooseFailed);
    }
    if (SetPixelFormat(hdc, format, &request) != TRUE) {
        ExitWithError(WindowFromDC(hdc), kSetFailed);
    }
}

PALETTEENTRY PaletteEntryFor(const PIXELFORMATDESCRIPTOR& format, int index)
{
    PALETTEENTRY entry;
    entry.peRed = ChannelLevel(index, format.cRedBits, format.cRedShift);
    entry.peGreen = ChannelLevel(index, format.cGreenBits, format.cGreenShift);
    entry.peBlue = ChannelLevel(index, format.cBlueBits, format.cBlueShift);
    entry.peFlags = 0;
    return entry;
}

int PaletteEntryCount(const PIXELFORMATDESCRIPTOR& format)
{
    const bool needed = (format.dwFlags & PFD_NEED_PALETTE) != 0 && format.iPixelType == PFD_TYPE_RGBA;
    if (!needed || format.cColorBits > kMaxPaletteColourBits) {
        return 0;
    }
    return 1 << format.cColorBits;
}

void SetupPalette(HDC hdc)
{
    PIXELFORMATDESCRIPTOR format = {};
    const int index = GetPixelFormat(hdc);
    if (index == 0 || DescribePixelFormat(hdc, index, kDescriptorSize, &format) == 0) {
        return;  // no format to look at: nothing to build a palette for
    }
    const int count = PaletteEntryCount(format);
    if (count == 0) {
        return;
    }

    LOGPALETTE* description = NewPaletteDescription(format, count);
    if (description == nullptr) {
        hPalette = nullptr;
        return;
    }
    hPalette = CreatePalette(description);
    std::free(description);

    if (hPalette != nullptr) {
        SelectPalette(hdc, hPalette, FALSE);
        RealizePalette(hdc);
    }
}
