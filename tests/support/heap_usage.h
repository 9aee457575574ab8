// How many bytes the process's heap holds in live allocations now: for tests
// that check memory stays bounded. Counts what the program and its libraries
// hold, not what the allocator keeps cached, so it does not move with the
// allocator's trimming (and under AddressSanitizer it leaves out quarantine).
#pragma once

#include <cstddef>

namespace test_support {

size_t HeapBytesInUse();

}  // namespace test_support
