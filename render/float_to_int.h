// The one float-to-integer conversion of the program.
//
// Every conversion from a floating value to an integer (the read-out digits,
// the window size from the screen height, ...) goes through these functions so
// that all of them behave alike and none of them is undefined behaviour:
//
//   - the value is truncated toward zero (614.4 -> 614, -3.7 -> -3);
//   - NaN and the infinities give 0;
//   - a finite value whose truncation does not fit the result type also gives 0.
//
// The last rule mirrors the first two: whatever cannot be represented reads as
// zero, never as a wrapped or saturated number. Float arguments convert to
// double exactly, so passing a float gives the truncation of the float itself.
#pragma once

#include <cstdint>

// Truncation toward zero to a signed 64-bit integer; 0 for a non-finite value
// or one whose truncation lies outside [-2^63, 2^63 - 1].
int64_t TruncateToInt64(double value);

// Truncation toward zero to a signed 32-bit integer; 0 for a non-finite value
// or one whose truncation lies outside [-2^31, 2^31 - 1].
int32_t TruncateToInt32(double value);
