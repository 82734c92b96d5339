/*
 * Tests a number already stored in memory against zero, choosing by type kind how to read it, and
 * returns the expected wording on failure or nothing on a pass. The two functions at the end each
 * hand out one shared check, built on first use.
 */
#include "engine/content/FieldCheck.h"

#include <cstdint>

namespace engine {

std::optional<std::string> FieldCheck::Failure(const TypeDesc& type, const void* at) const {
    // NaN fails both comparisons, so it is refused under either bound; -0.0 passes >= 0.
    auto passes = [this](double v) { return bound == Bound::Positive ? v > 0 : v >= 0; };
    const char* relation = bound == Bound::Positive ? "> 0" : ">= 0";
    auto components = [&](const float* v, int n) -> std::optional<std::string> {
        for (int i = 0; i < n; ++i)
            if (!passes(v[i])) return std::string("every component ") + relation;
        return std::nullopt;
    };
    auto number = [&](double v) -> std::optional<std::string> {
        if (passes(v)) return std::nullopt;
        return std::string("a number ") + relation;
    };
    switch (type.kind) {
    case TypeKind::Int32:
        return number(*static_cast<const std::int32_t*>(at));
    case TypeKind::Int64:
        // Above 2^53 the conversion may round, but it never changes the sign or turns a nonzero
        // value into zero, so the verdict holds.
        return number(static_cast<double>(*static_cast<const std::int64_t*>(at)));
    case TypeKind::Float:
        return number(*static_cast<const float*>(at));
    case TypeKind::Double:
        return number(*static_cast<const double*>(at));
    case TypeKind::Vector2:
        // Relies on the components lying next to each other in memory, starting at x.
        return components(&static_cast<const Vector2*>(at)->x, 2);
    case TypeKind::Vector3:
        return components(&static_cast<const Vector3*>(at)->x, 3);
    case TypeKind::Vector4:
        return components(&static_cast<const Vector4*>(at)->x, 4);
    default:
        return std::nullopt;
    }
}

std::shared_ptr<const FieldCheck> MustBePositive() {
    static const auto tag = std::make_shared<const FieldCheck>(FieldCheck::Bound::Positive);
    return tag;
}

std::shared_ptr<const FieldCheck> MustBeNonNegative() {
    static const auto tag = std::make_shared<const FieldCheck>(FieldCheck::Bound::NonNegative);
    return tag;
}

}  // namespace engine
