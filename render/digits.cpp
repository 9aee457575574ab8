#include "render/digits.h"

#include "platform/win32.h"  // before <GL/gl.h>: on Windows it defines what gl.h needs

#include <GL/gl.h>

#include "render/float_to_int.h"

namespace {

constexpr float kDigitLineWidth = 1.5f;

// Cells stand this many glyph units apart (a glyph is 3 wide, 1 unit of gap).
constexpr double kCellPitch = 4.0;

// The font: one open polyline per digit, drawn as a single line strip through
// its vertices in this order. Glyph units, origin at the cell's lower left,
// gx to the right, gy upwards. The foot of the 1 dips to -0.15 and the top of
// the 4 rises to 4.1 (single-precision constants, like every entry).
constexpr int kMaxGlyphVertices = 9;

struct Glyph {
    int vertexCount;
    float vertices[kMaxGlyphVertices][2];
};

constexpr Glyph kGlyphs[10] = {
    {5, {{0, 0}, {0, 4}, {3, 4}, {3, 0}, {0, 0}}},
    {3, {{1, 2}, {3, 4}, {3, -0.15f}}},
    {8, {{0, 3}, {0, 4}, {3, 4}, {3, 3}, {0, 1}, {0, 0}, {3, 0}, {3, 1}}},
    {8, {{0, 3}, {0, 4}, {3, 4}, {1, 2}, {3, 2}, {3, 0}, {0, 0}, {0, 1}}},
    {5, {{2, 4.1f}, {0, 2}, {3, 2}, {3, 4}, {3, 0}}},
    {8, {{0, 1}, {0, 0}, {3, 0}, {3, 2}, {0, 2}, {1, 4}, {3, 4}, {3, 3}}},
    {9, {{0, 1}, {1, 2}, {3, 2}, {3, 0}, {0, 0}, {0, 3}, {1, 4}, {3, 4}, {3, 3}}},
    {5, {{0, 3}, {0, 4}, {3, 4}, {3, 3}, {0, 0}}},
    {9, {{0, 3}, {0, 4}, {3, 4}, {3, 3}, {0, 1}, {0, 0}, {3, 0}, {3, 1}, {0, 3}}},
    {9, {{0, 1}, {0, 0}, {2, 0}, {3, 1}, {3, 4}, {0, 4}, {0, 2}, {2, 2}, {3, 3}}},
};

bool IsShownDigit(int64_t digit)
{
    return digit >= 0 && digit <= 9;
}

// One glyph as a line strip in cell `cell`. Positions are computed in double
// from the float arguments and rounded to float once, where they are handed
// to OpenGL.
void DrawGlyph(int digit, int cell, float x, float y, float scale)
{
    const Glyph& glyph = kGlyphs[digit];
    const double cellOffset = kCellPitch * cell;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < glyph.vertexCount; ++i) {
        const double gx = glyph.vertices[i][0];
        const double gy = glyph.vertices[i][1];
        const float vx = static_cast<float>(double(x) + double(scale) * (cellOffset + gx));
        const float vy = static_cast<float>(double(y) + double(scale) * gy);
        glVertex3f(vx, vy, 0.0f);
    }
    glEnd();
}

}  // namespace

void SplitDigits(float value, int64_t digits[kDigitCells])
{
    const double v = value;
    // For a float, v * 10 and v * 100 are exact in double; 0.1 is the double
    // constant, so a is the truncation of the exact v / 10 (for float v).
    const int64_t a = TruncateToInt64(v * 0.1);
    const int64_t b = TruncateToInt64(v);
    const int64_t c = TruncateToInt64(v * 10.0);
    const int64_t e = TruncateToInt64(v * 100.0);

    // e == 0 covers NaN, the infinities and |v * 100| >= 2^63 (all of which
    // read as 0000) as well as 0 <= |v| < 0.01, where a, b and c are 0 anyway.
    if (e == 0) {
        for (int k = 0; k < kDigitCells; ++k) {
            digits[k] = 0;
        }
        return;
    }

    // Here |v * 100| < 2^63 and every truncation is of the same sign as v and
    // no larger in magnitude than its product, so |10a| <= |v| * (1 + 2^-52),
    // |10b| <= |10 v| and |10c| <= |e| < 2^63: no product or difference below
    // leaves the 64-bit range.
    digits[0] = a;
    digits[1] = b - 10 * a;
    digits[2] = c - 10 * b;
    digits[3] = e - 10 * c;
}

void DescribeReadout(float value, char cells[kDigitCells + 1])
{
    int64_t digits[kDigitCells];
    SplitDigits(value, digits);
    for (int k = 0; k < kDigitCells; ++k) {
        cells[k] = IsShownDigit(digits[k]) ? static_cast<char>('0' + digits[k]) : ' ';
    }
    cells[kDigitCells] = '\0';
}

void DrawNumber(float value, float x, float y, float scale)
{
    int64_t digits[kDigitCells];
    SplitDigits(value, digits);

    glLineWidth(kDigitLineWidth);
    glColor3f(kDigitColour[0], kDigitColour[1], kDigitColour[2]);
    for (int k = 0; k < kDigitCells; ++k) {
        if (IsShownDigit(digits[k])) {
            DrawGlyph(static_cast<int>(digits[k]), k, x, y, scale);
        }
    }
}
