// TransformX, ObjectX, SceneObjectX, ComponentX and CollisionX over a live
// world.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"
#include "tools/core/CollisionX.h"
#include "tools/core/ComponentX.h"
#include "tools/core/ObjectX.h"
#include "tools/core/SceneObjectX.h"
#include "tools/core/TransformX.h"

namespace scene_helpers_test {

using namespace engine;
using namespace PellkinTools::Core::Extensions;

// Builds small hierarchies in a live test world and runs the scene, component and collision
// helpers on them. Marker, Tuned and OtherTuned form an inheritance chain: type queries accept
// derived classes, whereas copying fields demands the exact class. Destruction waits for the end
// of the frame, so those tests keep a Ref, run Frames and only then compare it with nullptr.
class Marker : public Component {
    TOLM_CLASS(Marker, Component)
public:
    int baseValue = 0;
};
// Own fields of every kind; baseValue is its base's.
class Tuned : public Marker {
    TOLM_CLASS(Tuned, Marker)
public:
    int count = 0;
    std::string label;
    Ref<SceneObject> target;
    std::vector<float> steps;
    // Counts the calls, so a test can tell one notification per copy from one per field, or from
    // none.
    int afterWrites = 0;
    float m_hidden = 0;  // registered neither public nor serialized
    void AfterFieldsWritten() override { ++afterWrites; }
};
class OtherTuned : public Tuned {
    TOLM_CLASS(OtherTuned, Tuned)
};

TOLM_REFLECT(Marker, "Tests.Scene.Marker") { t.Field<&Marker::baseValue>("baseValue"); }
TOLM_REFLECT(Tuned, "Tests.Scene.Tuned") {
    t.Field<&Tuned::count>("count");
    t.Field<&Tuned::label>("label");
    t.Field<&Tuned::target>("target");
    t.Field<&Tuned::steps>("steps");
    t.Field<&Tuned::m_hidden>("m_hidden", 0);  // neither public nor serialized: copied all the same
}
TOLM_REFLECT(OtherTuned, "Tests.Scene.OtherTuned") {}

class SceneHelpersTest : public tolm::testing::TestWorld {};

TEST_F(SceneHelpersTest, SafeDestroyChildrenTakesEffectAtTheEndOfTheFrame) {
    SceneObject& container = Make("Level");
    std::vector<Ref<SceneObject>> old;
    for (const char* name : {"A", "B", "C"}) old.emplace_back(Make(name, &container));
    // Sits under B and is not named in the call below, so it can only go along with its parent.
    Ref<SceneObject> grandchild = Make("Deep", old[1].Get());

    // Which children go is settled during this call, although they live on until the frame ends.
    TransformX::SafeDestroyChildren(container.GetTransform(), true);
    for (const auto& child : old) EXPECT_NE(child, nullptr);  // until the frame ends
    // What replaces them in the same frame is not part of the clean-up.
    SceneObject& fresh = Make("Fresh", &container);
    Frames(1);
    for (const auto& child : old) EXPECT_EQ(child, nullptr);
    EXPECT_EQ(grandchild, nullptr);
    // An assertion that stops the test, since the next line indexes the list.
    ASSERT_EQ(container.GetTransform().Children().size(), 1u);
    EXPECT_EQ(&container.GetTransform().Children()[0]->Host(), &fresh);
}

TEST_F(SceneHelpersTest, ChildrenOfATypeAreTheDirectChildrenThatCarryIt) {
    SceneObject& container = Make("Container");
    SceneObject& a = Make("A", &container);
    Make("B", &container);
    SceneObject& c = Make("C", &container);
    Marker* onA = a.Add<Marker>();
    // Held as a Marker pointer because a query for Marker must find derived components too. B
    // carries none, and the grandchild's Marker is one level too deep to count.
    Marker* onC = c.Add<Tuned>();
    Make("Grandchild", &a).Add<Marker>();

    EXPECT_EQ(TransformX::GetOnlyChildren(container.GetTransform()).size(), 3u);
    EXPECT_EQ(TransformX::GetOnlyChildrenOfType<Marker>(container.GetTransform()), (std::vector<Marker*>{onA, onC}));

    Ref<SceneObject> aRef = a, cRef = c;
    // The match works in one direction only: C carries a Tuned and goes, while A has a plain
    // Marker and stays with B, which leaves two children.
    TransformX::SafeDestroyChildrenOfType<Tuned>(container.GetTransform());
    Frames(1);
    EXPECT_NE(aRef, nullptr);
    EXPECT_EQ(cRef, nullptr);
    EXPECT_EQ(container.GetTransform().Children().size(), 2u);
}

TEST_F(SceneHelpersTest, SafeDestroyReturnsNone) {
    Ref<SceneObject> object = Make("Gone");
    Ref<SceneObject> cleared = ObjectX::SafeDestroy(object);
    // The returned reference is empty at once, even though the object itself lasts until the frame
    // ends.
    EXPECT_TRUE(cleared.IsNone());
    Marker* marker = Make("Other").Add<Marker>();
    EXPECT_EQ(ObjectX::SafeDestroy(marker), nullptr);
    // A null pointer is accepted. The cast is there because a bare nullptr would give the template
    // no type to deduce.
    EXPECT_EQ(ObjectX::SafeDestroy(static_cast<Marker*>(nullptr)), nullptr);
    Frames(1);
    EXPECT_EQ(object, nullptr);
    ObjectX::SafeDestroy(object);  // already gone: nothing happens
}

TEST_F(SceneHelpersTest, SetLayerAloneOrOverTheHierarchy) {
    SceneObject& root = Make("Root");
    SceneObject& child = Make("Child", &root);
    SceneObject& grandchild = Make("Grandchild", &child);
    SceneObjectX::SetLayer(root, 4, false);
    EXPECT_EQ(root.Layer(), 4);
    EXPECT_EQ(child.Layer(), 0);
    // The second value differs from the first, so the root is overwritten as well, and the change
    // reaches two levels down.
    SceneObjectX::SetLayer(root, 7, true);
    EXPECT_EQ(child.Layer(), 7);
    EXPECT_EQ(grandchild.Layer(), 7);
}

TEST_F(SceneHelpersTest, GetOrAddComponentAddsOnlyWhenMissing) {
    SceneObject& o = Make("O");
    Marker* made = SceneObjectX::GetOrAddComponent<Marker>(o);
    EXPECT_EQ(SceneObjectX::GetOrAddComponent<Marker>(o), made);
    EXPECT_EQ(o.GetAll<Marker>().size(), 1u);
}

TEST_F(SceneHelpersTest, CopyFieldsOfCopiesTheClassesOwnFieldsOnly) {
    SceneObject& source = Make("Source");
    Tuned* from = source.Add<Tuned>();
    // Set to something other than the default, so that a base field copied by mistake would show
    // up as 9 instead of 0.
    from->baseValue = 9;
    from->count = 3;
    from->label = "three";
    // The reference is copied as it is: the copy still points at Source and is not redirected to
    // its own object.
    from->target = source;
    from->steps = {1, 2};
    from->m_hidden = 0.5f;

    Tuned* copy = SceneObjectX::CopyComponent(Make("Copy"), *from);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->label, "three");
    EXPECT_EQ(copy->target, Ref<SceneObject>(source));
    EXPECT_EQ(copy->steps, (std::vector<float>{1, 2}));
    EXPECT_EQ(copy->m_hidden, 0.5f);
    EXPECT_EQ(copy->baseValue, 0);  // a base's field
    // One call for the five fields together.
    EXPECT_EQ(copy->afterWrites, 1);

    // Not exactly the same class: nothing is copied.
    OtherTuned* other = Make("Other").Add<OtherTuned>();
    // OtherTuned is a Tuned, so this compiles, but the class is compared exactly at run time. The
    // refusal comes before any write, and so AfterFieldsWritten is not called either.
    EXPECT_EQ(ComponentX::CopyFieldsOf<Tuned>(other, from), nullptr);
    EXPECT_EQ(other->count, 0);
    EXPECT_EQ(other->afterWrites, 0);
}

TEST_F(SceneHelpersTest, FindClosestObjectsOfType) {
    // Has to run before the first Marker is made, as it covers the search that finds nothing.
    EXPECT_EQ(SceneObjectX::FindClosestObjectsOfType<Marker>({0, 0, 0}), nullptr);
    auto at = [&](const char* name, Vector3 p) {
        SceneObject& o = Make(name);
        o.GetTransform().Position(p);
        return o.Add<Marker>();
    };
    Marker* far = at("Far", {10, 0, 0});
    // Both ties are 2 away from the origin, and the one made first is expected to win.
    Marker* tieFirst = at("TieFirst", {0, 2, 0});
    at("TieSecond", {0, -2, 0});
    // At 0.5 this is the nearest of all, so it would win if inactive objects took part.
    Marker* hidden = at("Hidden", {0, 0.5f, 0});
    hidden->Host().SetActive(false);
    EXPECT_EQ(SceneObjectX::FindClosestObjectsOfType<Marker>({0, 0, 0}), tieFirst);
    // From (9, 0, 0), Far is 1 away and TieFirst about 9.2.
    EXPECT_EQ(SceneObjectX::FindClosestObjectsOfType<Marker>({9, 0, 0}), far);
}

TEST(CollisionXTest, AveragesOfTheContacts) {
    // The normals average to (0.5, 0.5, 0), which has to be normalised to give 0.7071 twice. The
    // points average to (1, 2, 0) and stay as they are.
    const ContactPoint contacts[] = {{{0, 0, 0}, {0, 1, 0}, 0}, {{2, 4, 0}, {1, 0, 0}, 0}};
    Collision collision;
    collision.contacts = contacts;
    const Vector3 normal = CollisionX::GetAverageNormal(collision);
    EXPECT_NEAR(normal.x, 0.70710678f, 1e-6);
    EXPECT_NEAR(normal.y, 0.70710678f, 1e-6);
    EXPECT_EQ(CollisionX::GetAverageCenter(collision), (Vector3{1, 2, 0}));
    // Without contacts, an average would divide by zero, so both helpers return the zero vector
    // instead.
    const Collision ended;  // an end has no contacts
    EXPECT_EQ(CollisionX::GetAverageNormal(ended), Vector3::zero);
    EXPECT_EQ(CollisionX::GetAverageCenter(ended), Vector3::zero);
}

}  // namespace scene_helpers_test
