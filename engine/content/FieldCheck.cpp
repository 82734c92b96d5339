#include "engine/content/FieldCheck.h"

#include <type_traits>

#include "engine/core/ReflectedValue.h"

namespace engine {

std::optional<std::string> FieldCheck::Failure(const TypeDesc& type, const void* at) const {
    auto passes = [this](double v) { return bound == Bound::Positive ? v > 0 : v >= 0; };
    const char* relation = bound == Bound::Positive ? "> 0" : ">= 0";
    return VisitValue(type, at, [&]<class T>(const T& value) -> std::optional<std::string> {
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            if (passes(static_cast<double>(value))) return std::nullopt;
            return std::string("a number ") + relation;
        } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>) {
            for (float v : Floats(value))
                if (!passes(v)) return std::string("every component ") + relation;
            return std::nullopt;
        } else {
            return std::nullopt;
        }
    });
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
