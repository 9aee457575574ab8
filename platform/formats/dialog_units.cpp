#include "platform/formats/dialog_units.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace layer {

namespace {

// Arial's metrics, in font units of its 2048-unit em. Taken from Liberation
// Sans Regular, which is metric-compatible with Arial (same advance widths and
// vertical metrics): the hmtx advance widths of the letters and the OS/2
// usWinAscent / usWinDescent. Carried here so that the dialog layout does not
// depend on the fonts installed on the machine.
constexpr int kArialUnitsPerEm = 2048;
constexpr int kArialWinAscent = 1854;
constexpr int kArialWinDescent = 434;
constexpr int kArialUpperAdvance[26] = {
    1366, 1366, 1479, 1479, 1366, 1251, 1593, 1479, 569,  1024, 1366, 1139, 1706,  // A-M
    1479, 1593, 1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366, 1366, 1251,  // N-Z
};
constexpr int kArialLowerAdvance[26] = {
    1139, 1139, 1024, 1139, 1139, 569, 1139, 1139, 455,  455,  1024, 455,  1706,  // a-m
    1139, 1139, 1139, 1139, 682,  1024, 569, 1139, 1024, 1479, 1024, 1024, 1024,  // n-z
};

constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
constexpr int kDefaultPointSize = 8;

// A font-unit length scaled to `pixelsPerEm` and rounded to whole pixels, as
// the rasteriser reports TrueType metrics at a given em size.
int ScaleRounded(int fontUnits, int pixelsPerEm) {
  return MulDivRound(fontUnits, pixelsPerEm, kArialUnitsPerEm);
}

}  // namespace

int MulDivRound(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  int64_t magnitude = product < 0 ? -product : product;
  int64_t divisor = denominator < 0 ? -static_cast<int64_t>(denominator) : denominator;
  int64_t quotient = magnitude / divisor;
  if (2 * (magnitude % divisor) >= divisor) ++quotient;  // half away from zero
  if ((product < 0) != (denominator < 0)) quotient = -quotient;
  if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(quotient);
}

int DialogFontPixelHeight(int pointSize) {
  if (pointSize <= 0) pointSize = kDefaultPointSize;
  // The dialog manager asks for lfHeight = -MulDiv(pointSize, dpi, 72): a
  // negative height is the em (character) height in pixels.
  return MulDivRound(pointSize, kScreenDpi, kPointsPerInch);
}

// The derivation, for a font asked for at P points at 96 dpi:
//   pixels per em  e = MulDiv(P, 96, 72)                 (11 pt -> 15)
//   tmHeight         = round(1854 e / 2048) + round(434 e / 2048)
//                                                        (15 -> 14 + 3 = 17)
//   text extent of "A..Za..z" = the sum of each letter's advance rounded to
//                      whole pixels at e                 (15 -> 454)
//   base x           = (extent / 26 + 1) / 2, integer division
//                                                        (454 -> (17 + 1) / 2 = 9)
// so Arial 11 pt has base units 9 x 17. Every typeface uses these metrics:
// the program's only dialog font is Arial, and any other face falls back to
// Arial's (what the X11 back-end draws with is Liberation Sans, its metric twin).
DialogBaseUnits DialogBaseUnitsForFont(const std::string& typeface, int pointSize) {
  (void)typeface;
  const int pixelsPerEm = DialogFontPixelHeight(pointSize);
  int extent = 0;
  for (int i = 0; i < 26; ++i) {
    extent += ScaleRounded(kArialUpperAdvance[i], pixelsPerEm);
    extent += ScaleRounded(kArialLowerAdvance[i], pixelsPerEm);
  }
  DialogBaseUnits base;
  base.x = (extent / 26 + 1) / 2;
  base.y = ScaleRounded(kArialWinAscent, pixelsPerEm) + ScaleRounded(kArialWinDescent, pixelsPerEm);
  return base;
}

RECT DialogRectToPixels(const RECT& dialogUnits, DialogBaseUnits base) {
  RECT pixels;
  pixels.left = MulDivRound(dialogUnits.left, base.x, 4);
  pixels.right = MulDivRound(dialogUnits.right, base.x, 4);
  pixels.top = MulDivRound(dialogUnits.top, base.y, 8);
  pixels.bottom = MulDivRound(dialogUnits.bottom, base.y, 8);
  return pixels;
}

}  // namespace layer
