/*
 * Tests a reflected number or vector against a bound and, when it fails, returns the words that
 * complete an "expected ..." message. Failure visits the value by its type, widens what it finds
 * to double and asks one shared predicate; the text is built only after a miss. The three factory
 * functions make the tags that fields carry.
 */
#include "engine/content/FieldCheck.h"

#include <iomanip>
#include <sstream>
#include <type_traits>

#include "engine/core/ReflectedValue.h"

namespace engine {
namespace {

// A limit as a message shows it: 1048576, 0.5.
std::string Number(double v) {
    // The stream's default six digits would show 1048576 as 1.04858e+06; seventeen keep it whole.
    std::ostringstream out;
    out << std::setprecision(17) << v;
    return out.str();
}

}  // namespace

std::optional<std::string> FieldCheck::Failure(const TypeDesc& type, const void* at) const {
    // NaN fails the three bounds, since these comparisons with it are false; infinity passes the
    // two open-ended ones.
    auto passes = [this](double v) {
        switch (bound) {
        case Bound::Positive:
            return v > 0;
        case Bound::NonNegative:
            return v >= 0;
        case Bound::Within:
            return v >= low && v <= high;
        }
        return false;
    };
    // Only a failure pays for the text.
    auto relation = [this]() -> std::string {
        if (bound == Bound::Positive) return "> 0";
        if (bound == Bound::NonNegative) return ">= 0";
        return "from " + Number(low) + " to " + Number(high);
    };
    return VisitValue(type, at, [&]<class T>(const T& value) -> std::optional<std::string> {
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            if (passes(static_cast<double>(value))) return std::nullopt;
            return "a number " + relation();
        } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>) {
            for (float v : Floats(value))
                if (!passes(v)) return "every component " + relation();
            return std::nullopt;
        } else {
            return std::nullopt;
        }
    });
}

std::shared_ptr<const FieldCheck> MustBePositive() {
    // Built on the first call and shared from then on.
    static const auto tag = std::make_shared<const FieldCheck>(FieldCheck::Bound::Positive);
    return tag;
}

std::shared_ptr<const FieldCheck> MustBeNonNegative() {
    static const auto tag = std::make_shared<const FieldCheck>(FieldCheck::Bound::NonNegative);
    return tag;
}

std::shared_ptr<const FieldCheck> MustBeWithin(double low, double high) {
    return std::make_shared<const FieldCheck>(FieldCheck::Bound::Within, low, high);
}

}  // namespace engine
