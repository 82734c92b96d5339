// Transform: the Euler and axis conventions, local/world conversions through
// a scaled and rotated parent, re-parenting, sibling order, paths, the world
// matrix cache, and refusal of non-finite input.

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/World.h"
#include "tests/support/Near.h"
#include "tests/support/TestWorld.h"

namespace transform_test {

using namespace engine;
using engine::test::Near;
using tolm::testing::TestWorld;

using TransformTest = TestWorld;

// Sets poses and parents in a small hierarchy and compares what Transform reports with values
// worked out by hand. Right, up and forward are the x, y and z axes, and the first test fixes
// which way a positive angle turns; the later numbers build on that. World values follow from
// local ones through each parent's scale, then rotation, then position, and the tests go through
// that chain in both directions. The tolerance is needed because quarter turns are not exact in
// floats. The last tests check that cached world poses follow every move and that a refused write
// changes nothing.
constexpr float kTol = 1e-4f;

// Gives the names in sibling order, so one comparison checks both which children there are and
// their order.
std::vector<std::string> ChildNames(const Transform& t) {
    std::vector<std::string> out;
    for (const Transform* c : t.Children()) out.emplace_back(c->Host().Name());
    return out;
}

TEST_F(TransformTest, EulerAnglesApplyZThenXThenY) {
    Transform& t = Make("T").GetTransform();
    t.EulerAngles({0, 0, 90});
    EXPECT_TRUE(Near(t.Right(), Vector3::up, kTol));  // roll turns right towards up
    EXPECT_TRUE(Near(t.Up(), Vector3::left, kTol));
    t.EulerAngles({0, 90, 0});
    EXPECT_TRUE(Near(t.Forward(), Vector3::right, kTol));  // yaw turns forward towards right
    t.EulerAngles({90, 0, 0});
    EXPECT_TRUE(Near(t.Up(), Vector3::forward, kTol));  // pitch turns up towards forward

    // Several angles lie beyond what reading back need return, such as 200 or 300. The loop
    // therefore compares the rotations the angles rebuild, not the angles themselves.
    const Vector3 cases[] = {{30, 40, 50}, {10, 200, 300}, {80, 10, 170}, {300, 45, 0}};
    for (const Vector3& e : cases) {
        SCOPED_TRACE(::testing::Message() << e);
        t.EulerAngles(e);
        // The rightmost factor acts first: roll about forward, then pitch about right, then yaw
        // about up.
        const Quaternion expected = Quaternion::AngleAxis(e.y, Vector3::up) *
                                    Quaternion::AngleAxis(e.x, Vector3::right) *
                                    Quaternion::AngleAxis(e.z, Vector3::forward);
        EXPECT_TRUE(Near(t.Rotation(), expected, kTol));
        // Reading back gives angles that rebuild the same rotation.
        const Vector3 back = t.EulerAngles();
        EXPECT_TRUE(Near(Quaternion::Euler(back), expected, kTol)) << back;
        // T has no parent, so local and world angles must agree.
        EXPECT_TRUE(Near(t.LocalEulerAngles(), back, kTol));
    }
    t.EulerAngles({30, 40, 50});
    // With a pitch of 30, well short of straight up or down, the same three angles come back. The
    // tolerance is wider because these are degrees recovered from a rotation.
    EXPECT_TRUE(Near(t.EulerAngles(), Vector3(30, 40, 50), 1e-3f));
}

TEST_F(TransformTest, SettingAnAxisTurnsTheShortestWay) {
    Transform& t = Make("T").GetTransform();
    // From up to right is a quarter turn about back: right goes down,
    // forward stays.
    t.Up(Vector3::right);
    EXPECT_TRUE(Near(t.Up(), Vector3::right, kTol));
    EXPECT_TRUE(Near(t.Right(), Vector3::down, kTol));
    EXPECT_TRUE(Near(t.Forward(), Vector3::forward, kTol));

    // From the current up, not from world up: under a rolled parent, up
    // points left and turning it back up undoes the roll.
    SceneObject& parent = Make("P");
    parent.GetTransform().EulerAngles({0, 0, 90});
    Transform& c = Make("C", &parent).GetTransform();
    EXPECT_TRUE(Near(c.Up(), Vector3::left, kTol));
    c.Up(Vector3::up);
    EXPECT_TRUE(Near(c.Rotation(), Quaternion::identity, kTol));
    // World rotation is the parent's times the local one, so the local roll has to be -90 to
    // cancel the parent's 90.
    EXPECT_TRUE(Near(c.LocalRotation(), Quaternion::Euler(0, 0, -90), kTol));

    c.Right(Vector3::up);
    EXPECT_TRUE(Near(c.Right(), Vector3::up, kTol));
    // The step before left c's up pointing left. The shortest turn from forward to left would
    // swing that up to back; the check below shows that setting forward levels it instead.
    c.Forward(Vector3::left);
    EXPECT_TRUE(Near(c.Forward(), Vector3::left, kTol));
    EXPECT_TRUE(Near(c.Up(), Vector3::up, kTol));  // looking keeps world up
}

TEST_F(TransformTest, ConversionsThroughAScaledRotatedParent) {
    SceneObject& p = Make("P");
    Transform& pt = p.GetTransform();
    pt.SetLocalPose({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    Transform& c = Make("C", &p).GetTransform();
    c.SetLocalPose({1, 0, 0}, Quaternion::Euler(0, 0, 90), {1, 3, 1});

    // Yaw 90 takes right to back; the parent's scale doubles the offset.
    EXPECT_TRUE(Near(c.Position(), Vector3(1, 2, 1), kTol));
    // Scale gives (2, 0, 0), the yaw turns that to (0, 0, -2), and adding the parent's position
    // (1, 2, 3) gives (1, 2, 1).
    EXPECT_TRUE(Near(pt.TransformPoint({1, 0, 0}), Vector3(1, 2, 1), kTol));
    EXPECT_TRUE(Near(pt.InverseTransformPoint({1, 2, 1}), Vector3(1, 0, 0), kTol));
    // A direction is only rotated and keeps its length; the vector on the next line is also
    // scaled, so it comes out twice as long. Neither takes the position.
    EXPECT_TRUE(Near(pt.TransformDirection(Vector3::right), Vector3::back, kTol));
    EXPECT_TRUE(Near(pt.TransformVector(Vector3::right), Vector3(0, 0, -2), kTol));
    EXPECT_TRUE(Near(pt.InverseTransformVector({0, 0, -2}), Vector3::right, kTol));
    EXPECT_TRUE(Near(pt.InverseTransformDirection(Vector3::back), Vector3::right, kTol));
    EXPECT_TRUE(Near(c.Rotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(0, 0, 90), kTol));
    // The parent's scale of 2 multiplies each axis of (1, 3, 1).
    EXPECT_TRUE(Near(c.WorldScale(), Vector3(2, 6, 2), kTol));
    EXPECT_TRUE(Near(c.LocalToWorld().GetPosition(), c.Position(), kTol));
    EXPECT_TRUE(Near(c.WorldToLocal().MultiplyPoint3x4(c.Position()), Vector3::zero, kTol));

    // World setters give back the local values that produce them.
    c.Position({1, 4, 3});
    // The offset from the parent is (0, 2, 0); the yaw leaves y alone and the scale halves it,
    // giving (0, 1, 0).
    EXPECT_TRUE(Near(c.LocalPosition(), Vector3(0, 1, 0), kTol));
    c.Rotation(Quaternion::identity);
    EXPECT_TRUE(Near(c.LocalRotation(), Quaternion::Euler(0, -90, 0), kTol));
    // c has no world rotation at this point, so its own axes and the world's agree for this move.
    c.Translate({0, 2, 0});
    EXPECT_TRUE(Near(c.Position(), Vector3(1, 6, 3), kTol));
    // Two world units are one local unit under a scale of 2, so the local y goes from 1 to 2.
    EXPECT_TRUE(Near(c.LocalPosition(), Vector3(0, 2, 0), kTol));

    // Rotate turns about the local axes.
    pt.SetLocalPose({}, Quaternion::Euler(0, 0, 90), {1, 1, 1});
    // A turn about the world's up would send forward to right; only a turn about the local up
    // sends it to world up.
    pt.Rotate({0, 90, 0});  // about the local up, which points left
    EXPECT_TRUE(Near(pt.Forward(), Vector3::up, kTol));
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    SceneObject& p = Make("P");
    p.GetTransform().SetLocalPose({10, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    SceneObject& o = Make("O");
    Transform& t = o.GetTransform();
    const Quaternion turn = Quaternion::Euler(0, 0, 30);
    t.SetLocalPose({1, 2, 3}, turn, {4, 4, 4});

    ASSERT_TRUE(t.SetParent(&p.GetTransform()));  // keeps the world pose
    EXPECT_EQ(o.Parent(), &p);
    // To stay at (1, 2, 3) the local position becomes (-1.5, 1, -4.5): the offset (-9, 2, 3) with
    // the yaw undone, then halved.
    EXPECT_TRUE(Near(t.Position(), Vector3(1, 2, 3), kTol));
    EXPECT_TRUE(Near(t.Rotation(), turn, kTol));
    EXPECT_TRUE(Near(t.WorldScale(), Vector3(4, 4, 4), kTol));
    // A world scale of 4 under a parent scale of 2 leaves 2.
    EXPECT_TRUE(Near(t.LocalScale(), Vector3(2, 2, 2), kTol));
    // Once it has a parent the object must leave the scene's list of roots, or it would be listed
    // in two places.
    EXPECT_EQ(std::count(TestScene().Roots().begin(), TestScene().Roots().end(), &o), 0);

    ASSERT_TRUE(t.SetParent(nullptr, false));  // keeps the local values
    EXPECT_EQ(o.Parent(), nullptr);
    EXPECT_EQ(TestScene().Roots().back(), &o);
    const Vector3 local = t.LocalPosition();
    // Without a parent the kept local values are the world values, so the object jumps to (-1.5,
    // 1, -4.5).
    EXPECT_TRUE(Near(t.Position(), local, kTol));
    ASSERT_TRUE(t.SetParent(&p.GetTransform(), false));
    EXPECT_TRUE(Near(t.LocalPosition(), local, kTol));
    // The same local position under the same parent brings the object back to (1, 2, 3).
    EXPECT_TRUE(Near(t.Position(), p.GetTransform().TransformPoint(local), kTol));
    EXPECT_EQ(ChildNames(p.GetTransform()), std::vector<std::string>{"O"});
}

TEST_F(TransformTest, SetParentRefusesACycle) {
    SceneObject& a = Make("A");
    SceneObject& b = Make("B", &a);
    SceneObject& c = Make("C", &b);
    c.GetTransform().LocalPosition({1, 1, 1});

    LogCapture log;
    // c is a grandchild of a, so the check has to follow the chain of parents and not only compare
    // with the direct one.
    EXPECT_FALSE(a.GetTransform().SetParent(&c.GetTransform()));
    // An object as its own parent is the shortest cycle and is refused the same way.
    EXPECT_FALSE(a.GetTransform().SetParent(&a.GetTransform()));
    EXPECT_EQ(log.CountOf(LogKind::Error), 2);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(c.Parent(), &b);
    // A refused call must leave the hierarchy as it was: a still a root with one child, and c
    // still under b.
    EXPECT_EQ(ChildNames(a.GetTransform()), std::vector<std::string>{"B"});
    EXPECT_TRUE(Near(c.GetTransform().Position(), Vector3(1, 1, 1), kTol));
    EXPECT_TRUE(c.GetTransform().IsChildOf(a.GetTransform()));
    EXPECT_EQ(&c.GetTransform().Root(), &a.GetTransform());
}

TEST_F(TransformTest, SiblingOrderAndPaths) {
    SceneObject& p = Make("P");
    Transform& pt = p.GetTransform();
    SceneObject& a = Make("A", &p);
    SceneObject& b = Make("B", &p);
    SceneObject& c = Make("C", &p);
    Make("Deep", &b);

    EXPECT_EQ(b.GetTransform().SiblingIndex(), 1);
    // C moves to the front and the others shift back by one without changing their order.
    c.GetTransform().SiblingIndex(0);
    EXPECT_EQ(ChildNames(pt), (std::vector<std::string>{"C", "A", "B"}));
    a.GetTransform().MoveToLast();
    EXPECT_EQ(ChildNames(pt), (std::vector<std::string>{"C", "B", "A"}));
    b.GetTransform().SiblingIndex(99);  // clamped
    EXPECT_EQ(ChildNames(pt), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(pt.GetChild(2), &b.GetTransform());

    // Roots of the scene are siblings too.
    SceneObject& q = Make("Q");
    // P is the only other root, so Q comes after it at index 1.
    EXPECT_EQ(q.GetTransform().SiblingIndex(), 1);
    q.GetTransform().SiblingIndex(0);
    EXPECT_EQ(TestScene().Roots().front(), &q);
    q.GetTransform().MoveToLast();
    EXPECT_EQ(TestScene().Roots().back(), &q);

    // Each part of the path goes down one level, so B is looked up among the children of P and
    // Deep among those of B.
    EXPECT_EQ(pt.Find("B/Deep"), b.GetTransform().GetChild(0));
    EXPECT_EQ(pt.Find("A"), &a.GetTransform());
    EXPECT_EQ(pt.Find("B/Nope"), nullptr);
    EXPECT_EQ(pt.Find("Deep"), nullptr);  // children only, not any depth

    // Opened after the path lookups, so that the count below covers GetChild alone.
    LogCapture log;
    // Three children give indices 0 to 2. Unlike SiblingIndex, which clamps, GetChild answers null
    // here and logs an error.
    EXPECT_EQ(pt.GetChild(3), nullptr);
    EXPECT_EQ(log.CountOf(LogKind::Error), 1);
}

TEST_F(TransformTest, MovingAnAncestorMovesTheCachedWorldPose) {
    SceneObject& g = Make("G");
    SceneObject& p = Make("P", &g);
    SceneObject& c = Make("C", &p);
    Transform& ct = c.GetTransform();
    ct.LocalPosition({0, 0, 1});
    EXPECT_TRUE(Near(ct.Position(), Vector3(0, 0, 1), kTol));  // caches every level

    // c itself is not written to, yet the world pose it cached above is now out of date, so the
    // change has to reach descendants.
    p.GetTransform().LocalPosition({5, 0, 0});
    EXPECT_TRUE(Near(ct.Position(), Vector3(5, 0, 1), kTol));
    EXPECT_TRUE(Near(p.GetTransform().Position(), Vector3(5, 0, 0), kTol));

    g.GetTransform().EulerAngles({0, 90, 0});  // forward turns to right
    // Under the yaw the x of 5 becomes a z of -5 and the z of 1 becomes an x of 1, so (5, 0, 1)
    // goes to (1, 0, -5). The change comes from two levels up.
    EXPECT_TRUE(Near(ct.Position(), Vector3(1, 0, -5), kTol));
    g.GetTransform().LocalScale({2, 2, 2});
    EXPECT_TRUE(Near(ct.Position(), Vector3(2, 0, -10), kTol));

    // Re-parenting without keeping the pose moves it too.
    SceneObject& other = Make("Other");
    other.GetTransform().LocalPosition({0, 100, 0});
    ct.SetParent(&other.GetTransform(), false);
    // The local (0, 0, 1) is kept and added to the new parent's (0, 100, 0); the cached pose from
    // the old parent must not remain.
    EXPECT_TRUE(Near(ct.Position(), Vector3(0, 100, 1), kTol));

    // A write through reflection counts as a move.
    const FieldInfo* pos = Transform::StaticType().FindField("m_localPosition");
    ASSERT_NE(pos, nullptr);
    // Writes the field by name and not through LocalPosition, so the cached poses below it have to
    // be dropped on this path too.
    EXPECT_TRUE(pos->Set(other.GetTransform(), Value(Vector3(0, 50, 0))));
    EXPECT_TRUE(Near(ct.Position(), Vector3(0, 50, 1), kTol));
}

TEST_F(TransformTest, NonFiniteInputIsRefusedWithAWarning) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    SceneObject& p = Make("P");
    p.GetTransform().LocalPosition({1, 0, 0});
    Transform& t = Make("T", &p).GetTransform();
    t.SetLocalPose({1, 2, 3}, Quaternion::Euler(0, 30, 0), {1, 2, 1});
    // Taken before any bad write, as the values that every refused call must leave in place.
    const Vector3 position = t.Position();
    const Quaternion rotation = t.Rotation();

    // Each entry puts a single NaN or infinity among valid numbers, so one bad component must be
    // enough to refuse the call.
    const std::pair<const char*, std::function<void()>> writes[] = {
            {"LocalPosition",
             [&] {
                 t.LocalPosition({nan, 0, 0});
             }},
            {"Position",
             [&] {
                 t.Position({0, inf, 0});
             }},
            {"LocalRotation",
             [&] {
                 t.LocalRotation({0, 0, nan, 1});
             }},
            {"Rotation",
             [&] {
                 t.Rotation({inf, 0, 0, 1});
             }},
            {"LocalScale",
             [&] {
                 t.LocalScale({1, nan, 1});
             }},
            {"LocalEulerAngles",
             [&] {
                 t.LocalEulerAngles({nan, 0, 0});
             }},
            {"SetLocalPose",
             [&] {
                 // Only the scale is bad. The valid position and rotation must not be applied
                 // either, or the checks below would see a half-written pose.
                 t.SetLocalPose({0, 0, 0}, Quaternion::identity, {inf, 1, 1});
             }},
            {"SetPositionAndRotation",
             [&] {
                 t.SetPositionAndRotation({nan, 0, 0}, Quaternion::identity);
             }},
            {"Translate",
             [&] {
                 t.Translate({0, 0, -inf});
             }},
            {"Up",
             [&] {
                 t.Up({nan, 1, 0});
             }},
            {"Forward",
             [&] {
                 t.Forward({0, 0, inf});
             }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        // A new capture for each write, so one setter's warning is not counted for the next.
        LogCapture log;
        write();
        // Exactly one: a setter that works through another must not warn twice for the same call.
        EXPECT_EQ(log.CountOf(LogKind::Warning, "non-finite"), 1);
        // Compared without a tolerance, since a refused write should leave the pose exactly as it
        // was, not merely close to it.
        EXPECT_EQ(t.Position(), position);
        EXPECT_EQ(t.Rotation(), rotation);
        EXPECT_EQ(t.LocalScale(), Vector3(1, 2, 1));
    }
}

}  // namespace transform_test
