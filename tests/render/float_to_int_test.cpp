// Float-to-integer truncation: toward zero, and 0 for anything that has no
// integer of the result type (checked before converting, so the sanitizer
// build also proves that no conversion is undefined).
#include "render/float_to_int.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct TruncationCase {
    double value;
    int64_t expected64;
    int32_t expected32;
};

TEST(FloatToInt, TruncatesTowardZeroAndGivesZeroOutsideTheRange)
{
    const TruncationCase cases[] = {
        {0.0, 0, 0},
        {-0.0, 0, 0},
        {614.4, 614, 614},
        {614.9999, 614, 614},
        {-3.7, -3, -3},
        {0.999, 0, 0},
        {-0.999, 0, 0},
        {std::numeric_limits<double>::denorm_min(), 0, 0},
        // Edges of the 32-bit range: the truncation decides, not the value.
        {2147483647.0, 2147483647, 2147483647},
        {2147483647.9, 2147483647, 2147483647},
        {2147483648.0, 2147483648LL, 0},
        {-2147483648.0, -2147483648LL, INT32_MIN},
        {-2147483648.9, -2147483648LL, INT32_MIN},
        {-2147483649.0, -2147483649LL, 0},
        // Edges of the 64-bit range: 2^63 is the first double beyond it.
        {0x1p63, 0, 0},
        {std::nextafter(0x1p63, 0.0), 9223372036854774784LL, 0},
        {-0x1p63, INT64_MIN, 0},
        {std::nextafter(-0x1p63, -kInf), 0, 0},
        {1e300, 0, 0},
        {-1e300, 0, 0},
        {kNaN, 0, 0},
        {-kNaN, 0, 0},
        {kInf, 0, 0},
        {-kInf, 0, 0},
    };
    for (const TruncationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(TruncateToInt64(c.value), c.expected64);
        EXPECT_EQ(TruncateToInt32(c.value), c.expected32);
    }
}

TEST(FloatToInt, FloatArgumentsTruncateTheFloatItself)
{
    // 0.7f lies below 0.7, so its hundredfold truncates to 69, not 70.
    EXPECT_EQ(TruncateToInt32(double(0.7f) * 100.0), 69);
    EXPECT_EQ(TruncateToInt64(double(16777217.0f)), 16777216);
    EXPECT_EQ(TruncateToInt32(std::numeric_limits<float>::max()), 0);
    EXPECT_EQ(TruncateToInt64(-std::numeric_limits<float>::max()), 0);
}

}  // namespace
