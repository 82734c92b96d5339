#pragma once
// MathX: integer and range helpers.

namespace PellkinTools::Core::Extensions::MathX {

// min ≤ value ≤ max.
template <class T>
constexpr bool Inside(const T& value, const T& min, const T& max) {
    return min <= value && value <= max;
}

// Maps value from [iMin, iMax] to [fMin, fMax], clamped to the target range
// (the start of it when iMin = iMax).
float Remap(float value, float iMin, float iMax, float fMin, float fMax);

// The quotient truncated toward zero; r gets the remainder, of p's sign
// (−7 by 2: −3, remainder −1). By −1: −p (wrapping for the smallest int),
// remainder 0. By 0: quotient 0, remainder p.
int EuclidianDivision(int p, int d, int& r);

// Greatest common divisor. Signs are ignored and a zero argument gives the
// other one's magnitude (0 for two zeros); the Euclidean steps themselves
// need positive arguments. The one result an int cannot hold, 2^31 for the
// smallest int with itself or 0, wraps to the smallest int.
int PGCD(int A, int B);

}  // namespace PellkinTools::Core::Extensions::MathX
