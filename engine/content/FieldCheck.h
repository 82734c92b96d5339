#pragma once
// Bounds a field's value must keep where content and save data enter. The
// check is declared with the field and runs after the value has been read,
// so a bad value is an error with the file and the JSON path, like a value
// of the wrong type:
//
//     t.Field<&RigidBody::mass>("mass").Tag(engine::MustBePositive());
//
// Numbers (int, long, float, double) are checked themselves, vectors
// component by component. Other kinds pass. Code and the console
// can still write any value: the runtime guards those where they are used.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Reflection.h"

namespace engine {

struct FieldCheck : MemberTag {
    enum class Bound : std::uint8_t {
        Positive,     // > 0
        NonNegative,  // >= 0
        Within,       // low <= v <= high
    };
    Bound bound = Bound::Positive;
    double low = 0, high = 0;  // Within's limits

    explicit FieldCheck(Bound b, double low_ = 0, double high_ = 0) : bound(b), low(low_), high(high_) {}

    // What the value should have been ("a number > 0", "components > 0"),
    // or none when the value at `at` (of `type`) passes. Nanoseconds.
    std::optional<std::string> Failure(const TypeDesc& type, const void* at) const;
};

// The tags to pass to a field's Tag(); the first two are shared, so
// declaring them costs nothing.
std::shared_ptr<const FieldCheck> MustBePositive();
std::shared_ptr<const FieldCheck> MustBeNonNegative();
std::shared_ptr<const FieldCheck> MustBeWithin(double low, double high);

}  // namespace engine
