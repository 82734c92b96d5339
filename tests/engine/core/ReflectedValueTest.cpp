// VisitValue: every kind reaches the callable as its own C++ type at the
// field's address (const through a const address), the views of the
// type-erased kinds read and write through their TypeDesc, a record's walk
// skips fields that are not serialized and stops when asked, and Floats
// lists a struct's floats in memory order.

#include "engine/core/ReflectedValue.h"

#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"

namespace reflected_value_test {

using namespace engine;

// Visits fields by type descriptor and address, and checks that the callable gets the right C++
// type, address and constness. Hue, Leg and Every are reflected sample types.
// ExpectEveryKindAsItsType walks an Every, sends each field through VisitValue to a Recorder, and
// compares the answer with the table row at the same position, so registration order and table
// order must agree. The other tests use the views directly: writing through them, ending a walk
// early, and seeing a math struct as a span of floats.
enum class Hue { Red = 0, Green = 3 };
TOLM_ENUM(Hue)
TOLM_REFLECT_ENUM(Hue, "test.visit.Hue") { e.Value("Red", Hue::Red).Value("Green", Hue::Green); }

struct Leg {
    TOLM_RECORD(Leg)
    int steps = 0;
    int scratch = 0;  // not serialized
    float length = 0;
};
TOLM_REFLECT_RECORD(Leg, "test.visit.Leg") {
    r.Field<&Leg::steps>("steps");
    // Registered with kPublicField alone, the field is known to reflection but left out by
    // ForEachField, which yields only steps and length.
    r.Field<&Leg::scratch>("scratch", kPublicField);
    r.Field<&Leg::length>("length");
}

struct Every {
    TOLM_RECORD(Every)
    bool b = false;
    int i = 0;
    long l = 0;
    float f = 0;
    double d = 0;
    std::string s;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion q;
    Color c;
    Rect r;
    Hue hue = Hue::Red;
    Leg leg;
    std::vector<Leg> legs;
    Ref<Transform> to;
};
// The walk follows this order, so a field added here needs a row at the same place in the cases
// table.
TOLM_REFLECT_RECORD(Every, "test.visit.Every") {
    r.Field<&Every::b>("b");
    r.Field<&Every::i>("i");
    r.Field<&Every::l>("l");
    r.Field<&Every::f>("f");
    r.Field<&Every::d>("d");
    r.Field<&Every::s>("s");
    r.Field<&Every::v2>("v2");
    r.Field<&Every::v3>("v3");
    r.Field<&Every::v4>("v4");
    r.Field<&Every::q>("q");
    r.Field<&Every::c>("c");
    r.Field<&Every::r>("r");
    r.Field<&Every::hue>("hue");
    r.Field<&Every::leg>("leg");
    r.Field<&Every::legs>("legs");
    r.Field<&Every::to>("to");
}

// What the callable received: the C++ type (or view) and the address.
struct Seen {
    // Held by pointer because std::type_info cannot be copied; the object typeid names lives until
    // the program ends.
    const std::type_info* type = nullptr;
    const void* at = nullptr;
};

template <bool Const>
struct Recorder {
    template <class T>
    Seen operator()(T& value) const {
        // On a const visit T is deduced as const int, const float and so on, so this fails to
        // compile if constness is lost or added.
        static_assert(std::is_const_v<T> == Const, "a value reached through a const address is const");
        // typeid ignores top-level const, so one table of types serves both the const and the
        // non-const pass.
        return {&typeid(T), &value};
    }
    template <class View>
    requires std::is_base_of_v<ValueView<std::conditional_t<Const, const void, void>>, View>
            Seen operator()(View view) const {
        // The view arrives by value, so its own address says nothing; Address() gives the field it
        // stands for.
        return {&typeid(View), view.Address()};
    }
};

template <class Void>
void ExpectEveryKindAsItsType(Every& every, Void* record) {
    constexpr bool kConst = std::is_const_v<Void>;
    using Record = RecordView<Void>;
    struct Case {
        const char* field;
        const std::type_info& type;
        const void* at;
    };
    // One row for each registered field, in order. The long member is expected to arrive as
    // std::int64_t.
    const Case cases[] = {
            {"b", typeid(bool), &every.b},
            {"i", typeid(int), &every.i},
            {"l", typeid(std::int64_t), &every.l},
            {"f", typeid(float), &every.f},
            {"d", typeid(double), &every.d},
            {"s", typeid(std::string), &every.s},
            {"v2", typeid(Vector2), &every.v2},
            {"v3", typeid(Vector3), &every.v3},
            {"v4", typeid(Vector4), &every.v4},
            {"q", typeid(Quaternion), &every.q},
            {"c", typeid(Color), &every.c},
            {"r", typeid(Rect), &every.r},
            {"hue", typeid(EnumView<Void>), &every.hue},
            {"leg", typeid(RecordView<Void>), &every.leg},
            {"legs", typeid(ListView<Void>), &every.legs},
            {"to", typeid(RefView<Void>), &every.to},
    };
    std::size_t visited = 0;
    Record(TypeOf<Every>(), record).ForEachField([&](const FieldInfo& field, Void* at) {
        // Keeps the index inside the table if the record has more fields than rows. A failure
        // returns from this lambda only, not from the test.
        ASSERT_LT(visited, std::size(cases));
        const Case& expected = cases[visited++];
        EXPECT_EQ(field.name, expected.field);
        const Seen seen = VisitValue(*field.type, at, Recorder<kConst>{});
        EXPECT_EQ(*seen.type, expected.type) << field.name << " came as " << seen.type->name();
        EXPECT_EQ(seen.at, expected.at) << field.name;
    });
    // Catches the opposite case, where the walk ends before every row was used.
    EXPECT_EQ(visited, std::size(cases));
}

TEST(ReflectedValue, EveryKindReachesTheCallableAsItsOwnTypeAtTheFieldsAddress) {
    Every every;
    ExpectEveryKindAsItsType<void>(every, &every);
    ExpectEveryKindAsItsType<const void>(every, static_cast<const void*>(&every));
}

// The reference part needs a world to make a SceneObject in; the plain TEST cases here do without
// one.
class ReflectedValueTest : public tolm::testing::TestWorld {};

TEST_F(ReflectedValueTest, ViewsReadAndWriteThroughTheirTypeDesc) {
    Every every;
    every.legs = {Leg{1, 0, 0.5f}, Leg{2, 0, 1.5f}};
    const FieldInfo& hue = *Every::StaticRecord().FindField("hue");
    const FieldInfo& legs = *Every::StaticRecord().FindField("legs");
    const FieldInfo& to = *Every::StaticRecord().FindField("to");

    EnumView<void> mood(*hue.type, hue.InRecord(&every));
    EXPECT_EQ(mood.Info().fullName, "test.visit.Hue");
    // The view takes the enumerator's value, not its position: 3 is Green, though Green is listed
    // second.
    mood.Set(3);
    EXPECT_EQ(every.hue, Hue::Green);
    EXPECT_EQ(mood.Get(), 3);

    ListView<void> list(*legs.type, legs.InRecord(&every));
    EXPECT_EQ(&list.Element(), &TypeOf<Leg>());
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.At(1), &every.legs[1]);
    // Resizing may move the elements, so an address got from At before this call must not be used
    // after it.
    list.Resize(3);
    EXPECT_EQ(every.legs.size(), 3u);

    SceneObject& holder = Make("Holder");
    RefView<void> ref(*to.type, to.InRecord(&every));
    // The view has no static target type, so the check is made at run time and a mismatch is
    // reported by the result.
    EXPECT_FALSE(ref.Set(&holder)) << "a SceneObject is not a Transform";
    EXPECT_TRUE(ref.Set(&holder.GetTransform()));
    EXPECT_EQ(ref.Get(), &holder.GetTransform());
    EXPECT_TRUE(ref.Set(nullptr));
    EXPECT_EQ(every.to.Get(), nullptr);
}

TEST(ReflectedValue, ARecordsWalkSkipsUnserializedFieldsAndStopsWhenAsked) {
    Leg leg{4, 9, 2.5f};
    RecordView<void> record(TypeOf<Leg>(), &leg);
    EXPECT_EQ(&record.Info(), &Leg::StaticRecord());

    std::vector<std::string> names;
    // A callable that returns nothing cannot stop the walk, so the result is true.
    EXPECT_TRUE(record.ForEachField([&](const FieldInfo& f, void*) { names.push_back(f.name); }));
    EXPECT_EQ(names, (std::vector<std::string>{"steps", "length"}));

    names.clear();
    EXPECT_FALSE(record.ForEachField([&](const FieldInfo& f, void*) {
        names.push_back(f.name);
        // Returning false after the first field ends the walk, and ForEachField passes that on as
        // its own result.
        return false;
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"steps"}));
}

TEST(ReflectedValue, FloatsListAStructsFloatsInMemoryOrder) {
    const Color tint{0.1f, 0.2f, 0.3f, 0.4f};
    const auto channels = Floats(tint);
    static_assert(channels.extent == 4 && std::is_const_v<decltype(channels)::element_type>);
    EXPECT_EQ(std::vector<float>(channels.begin(), channels.end()), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

    Rect area;
    // Index 3 is the fourth float, height; the span refers to the struct itself, so the write
    // lands in area.
    Floats(area)[3] = 7;
    EXPECT_EQ(area.height, 7);
    const Vector2 aim{5, 6};
    EXPECT_EQ(Floats(aim).size(), 2u);
    EXPECT_EQ(Floats(aim)[1], 6);
}

}  // namespace reflected_value_test
