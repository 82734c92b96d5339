// Ref<T>: the weak handle's liveness, conversions and equality, and that a
// handle from a torn-down world never names an object of a later one.

#include "engine/core/DataAsset.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace ref_test {

using namespace engine;
using tolm::testing::TestWorld;

class Part : public Component {
    TOLM_CLASS(Part, Component)
};
TOLM_REFLECT(Part, "test.ref.Part") {}

class Gear : public Part {
    TOLM_CLASS(Gear, Part)
};
TOLM_REFLECT(Gear, "test.ref.Gear") {}

class Note : public DataAsset {
    TOLM_CLASS(Note, DataAsset)
};
TOLM_REFLECT(Note, "test.ref.Note") {}

using RefTest = TestWorld;

TEST_F(RefTest, NoneOnceTheDestructionTakesEffect) {
    SceneObject& o = Make("O");
    Ref<SceneObject> object = &o;
    Ref<Part> part = o.Add<Part>();
    Ref<Transform> transform = &o.GetTransform();

    World().Destroy(&o);
    EXPECT_EQ(object.Get(), &o);  // pending: still live
    EXPECT_TRUE(part);
    EXPECT_TRUE(o.DestroyPending());
    Frames(1);
    for (bool live : {bool(object), bool(part), bool(transform)}) EXPECT_FALSE(live);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(part.Get(), nullptr);
    EXPECT_FALSE(part.IsNone());  // still a handle, naming nothing live

    Note& note = World().CreateAsset<Note>("n");
    Ref<Note> asset = &note;
    World().DestroyNow(&note);
    EXPECT_EQ(asset, nullptr);
}

TEST_F(RefTest, ConversionsAndEquality) {
    SceneObject& o = Make("O");
    Gear* gear = o.Add<Gear>();
    Part* part = o.Add<Part>();

    Ref<Gear> g = gear;
    Ref<Part> up = g;  // upcast
    Ref<Object> top = up;
    EXPECT_EQ(up.Get(), gear);
    EXPECT_EQ(top.Get(), static_cast<Object*>(gear));
    EXPECT_TRUE(up == g);
    EXPECT_TRUE(top == g);
    EXPECT_EQ(up.Id(), g.Id());

    EXPECT_EQ(RefCast<Gear>(top).Get(), gear);
    EXPECT_EQ(RefCast<Gear>(Ref<Part>(part)), nullptr);
    EXPECT_EQ(RefCast<SceneObject>(top), nullptr);
    EXPECT_EQ(RefCast<Component>(Ref<Object>(&o)), nullptr);

    EXPECT_FALSE(Ref<Part>(part) == up);
    EXPECT_TRUE(Ref<Part>(part) == part);
    EXPECT_TRUE(Ref<Part>() == nullptr);
    EXPECT_TRUE(Ref<Part>().IsNone());

    // Two dead refs are equal, and equal to none, though their ids differ.
    Ref<Part> deadPart = part;
    World().DestroyNow(part);
    World().DestroyNow(gear);
    EXPECT_TRUE(deadPart == g);
    EXPECT_TRUE(deadPart == Ref<Part>());
    EXPECT_NE(deadPart.Id(), g.Id());
}

TEST_F(RefTest, ARefFromATornDownWorldNeverResolvesInANewOne) {
    std::vector<Ref<Object>> old;
    for (int i = 0; i < 8; ++i) {
        SceneObject& o = Make("Old" + std::to_string(i));
        old.emplace_back(&o);
        old.emplace_back(o.Add<Part>());
    }
    old.emplace_back(&World().CreateAsset<Note>());

    RebuildWorld();
    // The new world hands out the same slots again.
    std::vector<Object*> fresh;
    for (int i = 0; i < 8; ++i) {
        SceneObject& o = Make("New" + std::to_string(i));
        fresh.push_back(&o);
        fresh.push_back(o.Add<Part>());
    }
    for (const Ref<Object>& r : old) {
        EXPECT_EQ(r.Get(), nullptr);
        EXPECT_TRUE(r == nullptr);
        for (Object* f : fresh) EXPECT_FALSE(r == f);
    }
}

}  // namespace ref_test
