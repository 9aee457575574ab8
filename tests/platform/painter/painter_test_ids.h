// Ids of the painter tests' dialog (painter_test_resources.cpp).
#pragma once

namespace painter_test {

constexpr int kIdMarkedYes = 1;  // "&Yes"
constexpr int kIdPlainYes = 2;   // "Yes", the same size
constexpr int kIdDisabled = 3;   // "OFF", disabled
constexpr int kIdEnabled = 4;    // "OFF", the same size, enabled

}  // namespace painter_test
