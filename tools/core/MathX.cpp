#include "tools/core/MathX.h"

#include <algorithm>
#include <cstdint>

#include "engine/math/Scalar.h"

namespace PellkinTools::Core::Extensions::MathX {

float Remap(float value, float iMin, float iMax, float fMin, float fMax) {
    const float t = iMin == iMax ? 0.0f : engine::Clamp01((value - iMin) / (iMax - iMin));
    return fMin + (fMax - fMin) * t;
}

int EuclidianDivision(int p, int d, int& r) {
    if (d == 0) {
        r = p;
        return 0;
    }
    if (d == -1) {
        // p / −1 overflows for the smallest int; negate in unsigned arithmetic.
        r = 0;
        return static_cast<int>(0u - static_cast<unsigned>(p));
    }
    r = p % d;
    return p / d;
}

int PGCD(int A, int B) {
    std::int64_t a = A < 0 ? -static_cast<std::int64_t>(A) : A;
    std::int64_t b = B < 0 ? -static_cast<std::int64_t>(B) : B;
    if (a == 0 || b == 0) return static_cast<int>(static_cast<std::uint32_t>(a + b));
    // The steps as written: the larger is reduced modulo the smaller.
    do {
        const std::int64_t larger = std::max(a, b);
        a = std::min(a, b);
        b = larger % a;
    } while (b != 0);
    return static_cast<int>(static_cast<std::uint32_t>(a));
}

}  // namespace PellkinTools::Core::Extensions::MathX
