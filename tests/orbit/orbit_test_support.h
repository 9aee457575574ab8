// Shared by the orbit tests: bit-exact float comparison and a one-time
// integration of the tables.
#pragma once

#include <cstdint>
#include <cstring>

#include "orbit/orbit.h"

inline std::uint32_t FloatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Fills the tables once per process; every reader after this sees the same data.
inline void EnsureOrbitSimulated() {
  static const bool simulated = [] {
    InitOrbitParameters();
    SimulateOrbit();
    return true;
  }();
  (void)simulated;
}
