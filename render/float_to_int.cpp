#include "render/float_to_int.h"

#include <cmath>

namespace {

// The truncation of value if it lies in [-limit, limit), otherwise 0.
// limit is a power of two (2^31 or 2^63), exact in double, and the integer
// range it describes is exactly [-limit, limit - 1]; as the truncation is
// whole, "below limit" and "at most limit - 1" are the same test, and the
// check happens before any conversion, so the later cast is always defined.
// NaN fails both comparisons and infinities fail one of them.
double TruncateWithin(double value, double limit)
{
    const double whole = std::trunc(value);
    if (!(whole >= -limit && whole < limit)) {
        return 0.0;
    }
    return whole;
}

}  // namespace

int64_t TruncateToInt64(double value)
{
    return static_cast<int64_t>(TruncateWithin(value, 0x1p63));
}

int32_t TruncateToInt32(double value)
{
    return static_cast<int32_t>(TruncateWithin(value, 0x1p31));
}
