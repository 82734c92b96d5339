// The console's tag: what each constructor sets, when a step or a range
// counts as absent, and the tag found again on a reflected member.

#include "tools/console/Command.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "engine/core/Component.h"

namespace PellkinTools::Nimbel {
namespace {

// Carries one member per lookup case: a field with a range tag, a field without a tag, and a
// method with a description tag.
class Tagged : public engine::Component {
    TOLM_CLASS(Tagged, engine::Component)
public:
    float angle = 0;
    int count = 0;
    void Change() {}
};
TOLM_REFLECT(Tagged, "test.Tagged") {
    t.Field<&Tagged::angle>("angle").Tag(Command::Make(-180.0f, 180.0f));
    t.Field<&Tagged::count>("count");
    t.Method("Change", &Tagged::Change).Tag(Command::Make("Change the aspect of the hand."));
}

TEST(CommandTest, EachConstructorSetsOneGroupAndLeavesTheRestAtDefaults) {
    struct Case {
        const char* what;
        Command tag;
        // Optional so that an empty description stays distinct from none: Command("") holds an
        // empty text, while Command(5) holds nullopt.
        std::optional<std::string> description;
        std::int32_t stepInt;
        std::pair<std::int32_t, std::int32_t> rangeInt;
        float stepFloat;
        std::pair<float, float> rangeFloat;
        bool hasStepInt, hasRangeInt, hasStepFloat, hasRangeFloat;
    };
    // The literal types pick the constructor, so the f suffixes matter: Command(-3, 12) fills
    // rangeInt, while Command(-180.0f, 180.0f) fills rangeFloat and leaves rangeInt at {0, 0}.
    const Case cases[] = {
            {"description",
             Command("Resets the level"),
             "Resets the level",
             0,
             {0, 0},
             0,
             {0, 0},
             false,
             false,
             false,
             false},
            {"empty description", Command(""), "", 0, {0, 0}, 0, {0, 0}, false, false, false, false},
            {"int step", Command(5), std::nullopt, 5, {0, 0}, 0, {0, 0}, true, false, false, false},
            {"int range", Command(-3, 12), std::nullopt, 0, {-3, 12}, 0, {0, 0}, false, true, false, false},
            {"float step", Command(0.25f), std::nullopt, 0, {0, 0}, 0.25f, {0, 0}, false, false, true, false},
            {"float range",
             Command(-180.0f, 180.0f),
             std::nullopt,
             0,
             {0, 0},
             0,
             {-180, 180},
             false,
             false,
             false,
             true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.tag.description, c.description);
        EXPECT_EQ(c.tag.stepInt, c.stepInt);
        EXPECT_EQ(c.tag.rangeInt, c.rangeInt);
        EXPECT_EQ(c.tag.stepFloat, c.stepFloat);
        EXPECT_EQ(c.tag.rangeFloat, c.rangeFloat);
        EXPECT_EQ(c.tag.HasStepInt(), c.hasStepInt);
        EXPECT_EQ(c.tag.HasRangeInt(), c.hasRangeInt);
        EXPECT_EQ(c.tag.HasStepFloat(), c.hasStepFloat);
        EXPECT_EQ(c.tag.HasRangeFloat(), c.hasRangeFloat);
    }
}

// Presence depends on the squared length of (min, max), not on max being above min. An end of 1e-6
// gives 1e-12 and counts as absent, while 1e-4 gives 1e-8 and counts as present, so the cutoff
// lies between those two.
TEST(CommandTest, ARangeIsAbsentOnlyWhileBothEndsAreAboutZero) {
    struct Case {
        float min, max;
        bool present;
    };
    const Case cases[] = {
            {0, 0, false},      {0, 1e-6f, false},  // squared length 1e-12
            {-1e-6f, 0, false}, {0, 1e-4f, true},   // 1e-8
            {-5, 0, true},                          // one end at zero is still a range
            {0, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        // The members are floats, so this calls the float range constructor even for rows written
        // with int literals, such as {-5, 0}.
        EXPECT_EQ(Command(c.min, c.max).HasRangeFloat(), c.present);
    }
    // Int literals select the int range here. One end other than zero is enough, on either side,
    // and only the pair 0, 0 reads as absent.
    EXPECT_TRUE(Command(0, 1).HasRangeInt());
    EXPECT_TRUE(Command(-1, 0).HasRangeInt());
    EXPECT_FALSE(Command(0, 0).HasRangeInt());
    // A float step has no tolerance like the one for ranges: 1e-9 is far smaller than the 1e-6
    // range end that counted as absent above, yet it is still a step.
    EXPECT_TRUE(Command(1e-9f).HasStepFloat()) << "any step but 0 counts";
    EXPECT_FALSE(Command(0.0f).HasStepFloat());
    EXPECT_FALSE(Command(0).HasStepInt());
}

TEST(CommandTest, TagsAreFoundOnTheReflectedMembersTheyWereAttachedTo) {
    const engine::TypeInfo& type = Tagged::StaticType();
    const Command* angle = type.FindField("angle")->Tag<Command>();
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->rangeFloat, std::make_pair(-180.0f, 180.0f));
    // A member registered without a tag gives null rather than a default Command, so the pointer
    // itself tells whether the member is tagged.
    EXPECT_EQ(type.FindField("count")->Tag<Command>(), nullptr);
    const Command* change = type.FindMethod("Change")->Tag<Command>();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->description, "Change the aspect of the hand.");
}

}  // namespace
}  // namespace PellkinTools::Nimbel
