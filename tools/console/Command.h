#pragma once
// Command: the tweak console's tag on a component's fields and methods. A
// member the console should show carries one, attached where the member is
// registered for reflection:
//
//     t.Field<&UAHand::angle>("angle").Tag(Command::Make(-180.0f, 180.0f));
//     t.Method("Change", &UAHand::Change).Tag(Command::Make("Change the aspect of the hand."));
//
// A tag sets one group of values and leaves the others at their defaults;
// the console picks a field's editing widget from which groups are present.
// A step is absent while it is 0; a range is absent while both of its ends
// are 0. The overloads follow the argument types exactly: Command(2) is an
// int step, Command(0.5f) a float step (a double argument is ambiguous on
// purpose, so the kind is always written down).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Reflection.h"

namespace PellkinTools::Nimbel {

struct Command : engine::MemberTag {
    // Text shown with a tagged method; none when the tag gives no description.
    std::optional<std::string> description;
    std::int32_t stepInt = 0;
    std::pair<std::int32_t, std::int32_t> rangeInt{0, 0};
    float stepFloat = 0;
    std::pair<float, float> rangeFloat{0, 0};

    // A description (it may be empty: the tag then only makes the member visible).
    explicit Command(std::string text) : description(std::move(text)) {}
    explicit Command(const char* text) : description(std::string(text ? text : "")) {}
    // The step of an int counter.
    explicit Command(std::int32_t step) : stepInt(step) {}
    // The range of an int slider, min then max.
    Command(std::int32_t min, std::int32_t max) : rangeInt(min, max) {}
    // The step of a float counter.
    explicit Command(float step) : stepFloat(step) {}
    // The range of a float slider, min then max.
    Command(float min, float max) : rangeFloat(min, max) {}

    // Whether each group is present (see the top of this file). Constant time.
    bool HasStepInt() const { return stepInt != 0; }
    bool HasRangeInt() const;
    bool HasStepFloat() const { return stepFloat != 0; }
    bool HasRangeFloat() const;

    // A shared tag for MemberRef::Tag, built with the constructor the
    // arguments select.
    template <class... A>
    static std::shared_ptr<const Command> Make(A&&... args) {
        return std::make_shared<const Command>(std::forward<A>(args)...);
    }
};

}  // namespace PellkinTools::Nimbel
