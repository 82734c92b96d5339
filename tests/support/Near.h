#pragma once

// Tolerance assertions for math types that print both values on failure.

#include <cmath>
#include <gtest/gtest.h>

#include "engine/math/Scalar.h"

namespace engine::test {

template <typename T>
::testing::AssertionResult Near(const T& actual, const T& expected, float eps = kEpsilon) {
    if (Approximately(actual, expected, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual << ", want " << expected << " (eps " << eps << ")";
}

// |DeltaAngle| below eps degrees, so 359.9999 matches 0.
inline ::testing::AssertionResult SameAngle(float actual, float expected, float eps = 1e-3f) {
    if (std::abs(DeltaAngle(actual, expected)) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual << " deg, want " << expected << " deg";
}

}  // namespace engine::test
