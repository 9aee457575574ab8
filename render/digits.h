// Numeric read-outs drawn in a line-drawn (vector) digit font.
//
// A read-out is four digit cells, left to right the tens, units, tenths and
// hundredths of the value: no decimal point, no sign, no suppression of leading
// zeros. A value from 0 up to (not including) 100 shows the four digits of its
// hundredfold, truncated. A cell whose digit value is outside 0 to 9 stays empty.
#pragma once

#include <cstdint>

constexpr int kDigitCells = 4;

// The colour the read-outs are drawn in.
inline constexpr float kDigitColour[3] = {0.8f, 0.9f, 0.1f};

// The digit value of each cell, cell 0 leftmost:
//   a = trunc(value * 0.1), b = trunc(value), c = trunc(value * 10),
//   e = trunc(value * 100), the products formed in double from the exact float;
//   digits = { a, b - 10a, c - 10b, e - 10c }.
// Truncations are 64-bit (TruncateToInt64). When value * 100 does not truncate
// to a signed 64-bit integer (NaN, infinities, |value * 100| >= 2^63) all four
// digit values are 0, so the read-out shows 0000.
void SplitDigits(float value, int64_t digits[kDigitCells]);

// The cells of the read-out of value as text: the digit a cell shows ('0' to
// '9') or ' ' for an empty cell, followed by a terminating '\0'. For tables and
// logs that show what a read-out displays without drawing it.
void DescribeReadout(float value, char cells[kDigitCells + 1]);

// Draws the read-out of value with the glyph origin of cell 0 at (x, y) in the
// current model-view coordinates and one glyph unit = scale. Sets the line
// width to 1.5 and the current colour to (0.8, 0.9, 0.1) on every call (also
// when no cell is drawn) and leaves them set; then one GL_LINE_STRIP per shown
// cell. Needs a current OpenGL context, lighting off and no open glBegin.
void DrawNumber(float value, float x, float y, float scale);
