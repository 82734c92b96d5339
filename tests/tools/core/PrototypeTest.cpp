// Prototype<T>: the original hiding itself, Clone placing copies beside it and
// reusing the last one given back, Unclone filing copies with the first
// original of their chain, and what destroying an original takes with it.

#include "tools/core/Prototype.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/ui/UiRect.h"
#include "tests/support/TestWorld.h"

namespace prototype_test {

using namespace engine;
using PellkinTools::Core::DesignPatterns::Prototype;

// Runs Prototype<Card> in a live test world, with a component that logs its OnClone and OnUnclone
// calls in order, so one vector tells what a copy has been through. Copies leave an original
// through Clone and come back through Unclone, and the tests follow them by pointer identity, pool
// size and that log. Activation and destruction show up only after frames have run, so the order
// of Clone, Unclone, Destroy and Frames in a test is part of what it checks.
class Card : public Prototype<Card> {
    TOLM_CLASS(Card, Prototype<Card>)
public:
    int value = 0;
    // Not among the reflected fields, unlike value. Nothing clears it, so a copy taken from the
    // pool again still has the entries of its earlier use.
    std::vector<std::string> hooks;

protected:
    void OnClone() override { hooks.push_back("clone"); }
    void OnUnclone() override { hooks.push_back("unclone"); }
};

TOLM_REFLECT(Card, "prototype_test.Card") { t.Field<&Card::value>("value"); }

class PrototypeTest : public tolm::testing::TestWorld {
protected:
    // An original under a parent, at a pose of its own, past its first frame.
    Card& Original() {
        // The parent is moved so that local and world positions differ: local (1, 2, 3) becomes
        // world (101, 2, 3). A copy that mixed up the two spaces would fail the pose checks.
        SceneObject& parent = Make("Table");
        parent.GetTransform().Position({100, 0, 0});
        SceneObject& o = Make("Card", &parent);
        o.GetTransform().SetLocalPose({1, 2, 3}, Quaternion::Euler({10, 20, 30}), {2, 3, 4});
        Card* card = o.Add<Card>();
        card->value = 7;
        // After this frame the original is inactive, so callers also test that Clone turns its
        // copy on.
        Frames(1);
        return *card;
    }
};

TEST_F(PrototypeTest, TheOriginalHidesOnItsFirstFrameAndCopiesDoNot) {
    SceneObject& o = Make("Card");
    Card* original = o.Add<Card>();
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_TRUE(original->IsOriginal());
    EXPECT_EQ(original->Original(), original);

    // Cloned before the original's first frame: the copy is live at once.
    Card* early = original->Clone();
    ASSERT_NE(early, nullptr);
    // This is the first frame for both objects, and only the original may react to it by hiding.
    Frames(1);
    EXPECT_FALSE(o.ActiveSelf());
    EXPECT_TRUE(early->Host().ActiveSelf());
    EXPECT_FALSE(early->IsOriginal());
    EXPECT_EQ(early->Original(), original);
}

TEST_F(PrototypeTest, ANewCopySitsBesideTheOriginalWithItsFieldsButNoneOfItsBookkeeping) {
    Card& original = Original();
    Card* spare = original.Clone();
    spare->Unclone();  // the original now holds a copy in its pool

    // held has to stay out of the pool. If copy were the recycled object, its log would read
    // clone, unclone, clone and the hooks check below would fail.
    Card* held = original.Clone();
    Card* copy = original.Clone();  // the pool is empty again: a new copy
    ASSERT_TRUE(held && copy);
    EXPECT_EQ(held, spare);
    EXPECT_NE(copy, spare);

    const Transform& from = original.HostTransform();
    const Transform& to = copy->HostTransform();
    EXPECT_EQ(to.Parent(), from.Parent());
    EXPECT_NEAR(Vector3::Distance(to.LocalPosition(), from.LocalPosition()), 0, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(to.LocalRotation(), from.LocalRotation()), 0, 0.01f);
    EXPECT_NEAR(Vector3::Distance(to.LocalScale(), from.LocalScale()), 0, 1e-5f);
    // Looser than the local check, because world coordinates near 101 are rounded in float steps
    // of about 0.000008.
    EXPECT_NEAR(Vector3::Distance(to.Position(), from.Position()), 0, 1e-4f);

    EXPECT_TRUE(copy->Host().ActiveInHierarchy());
    EXPECT_EQ(copy->value, 7);
    EXPECT_EQ(copy->ClonedFrom(), &original);
    EXPECT_TRUE(copy->PoolClones().empty());
    EXPECT_EQ(copy->hooks, std::vector<std::string>{"clone"});
    EXPECT_TRUE(original.hooks.empty());
    EXPECT_EQ(copy->Get<UiRect>(), nullptr);  // a 3D object: no rect values to copy
}

TEST_F(PrototypeTest, CloneHandsOutTheCopyGivenBackLast) {
    Card& original = Original();
    Card* first = original.Clone();
    Card* second = original.Clone();
    // Given back in the order first, second, so last in, first out must return second and then
    // first.
    first->Unclone();
    second->Unclone();
    EXPECT_EQ(original.PoolClones().size(), 2u);
    EXPECT_FALSE(second->Host().ActiveSelf());
    EXPECT_EQ(second->hooks, (std::vector<std::string>{"clone", "unclone"}));

    EXPECT_EQ(original.Clone(), second);
    EXPECT_TRUE(second->Host().ActiveSelf());
    EXPECT_EQ(second->hooks, (std::vector<std::string>{"clone", "unclone", "clone"}));
    EXPECT_EQ(original.Clone(), first);
    EXPECT_TRUE(original.PoolClones().empty());
}

TEST_F(PrototypeTest, UncloneGoesToTheFirstOriginalOnceAndDoesNothingOnAnOriginal) {
    Card& original = Original();
    // On an original neither the pool nor the hook log changes.
    original.Unclone();
    EXPECT_TRUE(original.PoolClones().empty());
    EXPECT_TRUE(original.hooks.empty());

    Card* copy = original.Clone();
    Card* copyOfCopy = copy->Clone();
    ASSERT_NE(copyOfCopy, nullptr);
    // ClonedFrom goes back one step, to copy, while Original follows the chain to its start. The
    // pool that matters is the one at the start.
    EXPECT_EQ(copyOfCopy->ClonedFrom(), copy);
    EXPECT_EQ(copyOfCopy->Original(), &original);

    copyOfCopy->Unclone();
    copyOfCopy->Unclone();  // already waiting: not filed twice
    EXPECT_EQ(original.PoolClones().size(), 1u);
    EXPECT_TRUE(copy->PoolClones().empty());
}

TEST_F(PrototypeTest, DestroyingAnOriginalTakesOnlyItsWaitingCopies) {
    Card& original = Original();
    Card* inUse = original.Clone();
    Card* waiting = original.Clone();
    waiting->Unclone();
    // Raw pointers cannot tell that their object is gone. A Ref compares equal to nullptr once it
    // is, so both are taken before the destruction.
    Ref<Card> inUseRef(inUse), waitingRef(waiting);

    Destroy(&original.Host());
    // With two frames, the waiting copy need not disappear in the same frame as its original.
    Frames(2);
    EXPECT_EQ(waitingRef, nullptr);
    ASSERT_NE(inUseRef, nullptr);
    EXPECT_TRUE(inUse->IsOriginal());  // its original is gone
}

TEST_F(PrototypeTest, CopiesDestroyedWhileWaitingAreSkipped) {
    Card& original = Original();
    Card* kept = original.Clone();
    Card* lost = original.Clone();
    kept->Unclone();
    lost->Unclone();
    // lost was given back last, so it would be handed out next. Clone has to pass over the dead
    // entry and reach kept.
    Destroy(&lost->Host());
    Frames(1);
    EXPECT_EQ(original.Clone(), kept);
    // kept is in use now and lost is gone, so the pool has nothing to offer and a new copy must be
    // built.
    Card* fresh = original.Clone();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, kept);
}

TEST_F(PrototypeTest, AUiCopyTakesTheRectValuesOfTheOriginal) {
    SceneObject& panel = Make("Panel");
    panel.Add<UiRect>();
    SceneObject& o = Make("Badge", &panel);
    auto* rect = o.Add<UiRect>();
    rect->anchorMin = {0.1f, 0.2f};
    rect->anchorMax = {0.7f, 0.9f};
    rect->pivot = {0, 1};
    rect->sizeDelta = {30, 40};
    Card* original = o.Add<Card>();
    Frames(1);

    Card* copy = original->Clone();
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->Get<UiRect>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copy->Host().Parent(), &panel);
    EXPECT_EQ(copied->anchorMin, rect->anchorMin);
    EXPECT_EQ(copied->anchorMax, rect->anchorMax);
    EXPECT_EQ(copied->pivot, rect->pivot);
    EXPECT_EQ(copied->sizeDelta, rect->sizeDelta);
    // The resulting rectangle depends on the parent as well as on the four values, so this also
    // needs the copy to be under the same panel.
    EXPECT_EQ(copied->LocalRect(), rect->LocalRect());
}

}  // namespace prototype_test
