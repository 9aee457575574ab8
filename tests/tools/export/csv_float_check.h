// Checks that a CSV field printed by kelvane-export reads back to exactly the
// single-precision value it was printed from.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/orbit/orbit_test_support.h"

// The whole field must be a number, and strtof of it must give the bits of
// `expected`.
inline ::testing::AssertionResult ReadsBackTo(const std::string& field, float expected) {
  char* end = nullptr;
  const float value = std::strtof(field.c_str(), &end);
  if (field.empty() || *end != '\0') {
    return ::testing::AssertionFailure() << "'" << field << "' is not a number";
  }
  if (FloatBits(value) != FloatBits(expected)) {
    return ::testing::AssertionFailure() << "'" << field << "' reads back as " << std::hexfloat
                                         << value << ", expected " << expected;
  }
  return ::testing::AssertionSuccess();
}
