// SetActive through a hierarchy, and Enabled on single components.

#include <functional>
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/engine/core/Probe.h"

namespace activation_test {

using namespace engine;
using probe_test::AllCalls;
using probe_test::Calls;
using probe_test::CallsOf;
using probe_test::ClearCalls;
using probe_test::Journal;
using probe_test::Probe;

// P (two probes: P1, P2)
// ├── C1
// │   └── G
// └── C2
class ActivationTest : public probe_test::ProbeTest {
protected:
    // The absolute value means nothing to these tests; they compare readings taken before and
    // after a change.
    static std::uint64_t Generation() { return SceneObject::StructureGeneration(); }

    // Builds the tree drawn above. P1 is renamed after it is made because the journal uses the
    // label, and two probes on one object would otherwise be hard to tell apart.
    ActivationTest() {
        Probe& p1 = MakeProbe("P");
        p1.label = "P1";
        p = &p1.Host();
        p->Add<Probe>()->label = "P2";
        c1 = &MakeProbe("C1", p).Host();
        g = &MakeProbe("G", c1).Host();
        c2 = &MakeProbe("C2", p).Host();
        // One frame gets OnCreate, OnEnable and OnFirstFrame out of the way, and clearing the
        // journal then lets each test start with settled probes and no recorded calls.
        Frames(1);
        ClearCalls();
    }

    // Plain pointers to objects of the world; the fixture does not delete them.
    SceneObject* p = nullptr;
    SceneObject* c1 = nullptr;
    SceneObject* g = nullptr;
    SceneObject* c2 = nullptr;
};

TEST_F(ActivationTest, SetActiveReachesTheHierarchyParentsFirstDepthFirst) {
    p->SetActive(false);
    // Components of one object go in the order they were added, then each child with all that is
    // below it before the next child. G therefore comes before C2.
    EXPECT_EQ(AllCalls(), (Journal{"P1:OnDisable", "P2:OnDisable", "C1:OnDisable", "G:OnDisable", "C2:OnDisable"}));
    EXPECT_FALSE(g->ActiveInHierarchy());
    // Deactivating P leaves G's own flag alone. That flag is what lets G come back when P is
    // activated again.
    EXPECT_TRUE(g->ActiveSelf());
    Frames(2);
    EXPECT_EQ(AllCalls().size(), 5u);  // inactive objects get no per-frame calls

    ClearCalls();
    p->SetActive(true);
    EXPECT_EQ(AllCalls(), (Journal{"P1:OnEnable", "P2:OnEnable", "C1:OnEnable", "G:OnEnable", "C2:OnEnable"}));
    ClearCalls();
    Frames(1);
    EXPECT_EQ(Calls({"OnCreate", "OnFirstFrame"}), Journal{});  // both happen once only
    EXPECT_EQ(Calls({"Update"}).size(), 5u);
}

TEST_F(ActivationTest, AChildInactiveItselfStaysInactive) {
    c1->SetActive(false);
    EXPECT_EQ(AllCalls(), (Journal{"C1:OnDisable", "G:OnDisable"}));
    ClearCalls();
    // C1 is already off, so turning P off and on must pass over C1 and G both ways and call the
    // other three probes.
    p->SetActive(false);
    p->SetActive(true);
    EXPECT_EQ(AllCalls(),
              (Journal{"P1:OnDisable", "P2:OnDisable", "C2:OnDisable", "P1:OnEnable", "P2:OnEnable", "C2:OnEnable"}));
    EXPECT_FALSE(c1->ActiveInHierarchy());
    EXPECT_FALSE(g->ActiveInHierarchy());

    ClearCalls();
    // P is active by now, so C1's own flag was the last thing holding C1 and G back.
    c1->SetActive(true);
    EXPECT_EQ(AllCalls(), (Journal{"C1:OnEnable", "G:OnEnable"}));
}

TEST_F(ActivationTest, MovingUnderAnInactiveParentDisables) {
    c2->SetActive(false);
    // Drops C2's own OnDisable, so that the journal below shows the effect of the move alone.
    ClearCalls();
    c1->GetTransform().SetParent(&c2->GetTransform());
    EXPECT_EQ(AllCalls(), (Journal{"C1:OnDisable", "G:OnDisable"}));
    ClearCalls();
    // With no parent, C1 becomes a root. Its own flag was never cleared, so it is active again at
    // once.
    c1->GetTransform().SetParent(nullptr);
    EXPECT_EQ(AllCalls(), (Journal{"C1:OnEnable", "G:OnEnable"}));
}

TEST_F(ActivationTest, DeactivatedInAnUpdateMissesThatFramesLaterCalls) {
    // P1 updates before C2, so C2 is switched off while the same round of updates is still
    // running.
    probe_test::At("P1:Update", [this](Probe&) { c2->SetActive(false); });
    Frames(1);
    // PhysicsStep comes earlier in the frame than Update, so C2 has already had it. OnDisable
    // follows at once, and Update and LateFrame are skipped.
    EXPECT_EQ(CallsOf("C2"), (Journal{"C2:PhysicsStep", "C2:OnDisable"}));
}

TEST_F(ActivationTest, ChildrenMadeByActivationCallbacksGetEachCallbackOnce) {
    // Adds a child to P while P is being activated. The child could be reached twice, once by its
    // own creation and once by the walk over P's children, and must still get each callback once.
    probe_test::At("P1:OnEnable", [this](Probe&) { MakeProbe("Made on enable", p); });
    probe_test::At("P1:OnDisable", [this](Probe&) { MakeProbe("Made on disable", p); });
    p->SetActive(false);
    EXPECT_EQ(CallsOf("Made on disable"), Journal{});  // made under an inactive parent
    p->SetActive(true);
    // The probe made under the inactive P had no calls until now, so its OnCreate comes with the
    // activation, after that of the probe made during P1's OnEnable.
    EXPECT_EQ(CallsOf({"Made on enable", "Made on disable"}),
              (Journal{"Made on enable:OnCreate", "Made on enable:OnEnable", "Made on disable:OnCreate",
                       "Made on disable:OnEnable"}));
}

TEST_F(ActivationTest, EnabledTogglesOneComponent) {
    auto& c = *c2->Get<Probe>();
    c.Enabled(false);
    // Setting the same value again does nothing: the journal holds one OnDisable, not two.
    c.Enabled(false);
    EXPECT_EQ(AllCalls(), (Journal{"C2:OnDisable"}));
    EXPECT_FALSE(c.ActiveAndEnabled());
    Frames(2);
    EXPECT_EQ(CallsOf("C2"), (Journal{"C2:OnDisable"}));  // no per-frame calls while disabled

    ClearCalls();
    c.Enabled(true);
    EXPECT_TRUE(c.ActiveAndEnabled());
    Frames(1);
    // OnFirstFrame is missing because it already ran in the fixture's first frame, and enabling
    // again does not repeat it.
    EXPECT_EQ(CallsOf("C2"), (Journal{"C2:OnEnable", "C2:PhysicsStep", "C2:Update", "C2:LateFrame"}));

    // On an inactive object only the flag changes; activation honours it.
    p->SetActive(false);
    c.Enabled(false);
    ClearCalls();
    p->SetActive(true);
    // C2 became active with its component disabled, so neither OnEnable nor a per-frame call is
    // due.
    EXPECT_EQ(CallsOf("C2"), Journal{});
    EXPECT_FALSE(c.ActiveAndEnabled());
}

TEST_F(ActivationTest, FirstFrameWaitsUntilTheComponentIsEnabled) {
    Probe& late = MakeProbe("Late");
    late.Enabled(false);
    Frames(2);
    // The probe was created enabled on an active object, so it had OnCreate and OnEnable before it
    // was switched off. The two frames after that add nothing.
    EXPECT_EQ(CallsOf("Late"), (Journal{"Late:OnCreate", "Late:OnEnable", "Late:OnDisable"}));

    ClearCalls();
    late.Enabled(true);
    Frames(1);
    // The postponed OnFirstFrame comes after OnEnable and before the first PhysicsStep.
    EXPECT_EQ(CallsOf("Late"),
              (Journal{"Late:OnEnable", "Late:OnFirstFrame", "Late:PhysicsStep", "Late:Update", "Late:LateFrame"}));
}

TEST_F(ActivationTest, ADisabledComponentIsCreatedButNotEnabledOnActivation) {
    SceneObject& o = Make("O");
    o.SetActive(false);
    // A component added to an inactive object gets no callbacks yet; its OnCreate waits for the
    // object to be activated.
    auto* c = o.Add<Probe>();
    c->Enabled(false);
    o.SetActive(true);
    // OnCreate depends on the object being active, and OnEnable on the component being enabled as
    // well.
    EXPECT_EQ(CallsOf("O"), (Journal{"O:OnCreate"}));
    c->Enabled(true);
    EXPECT_EQ(CallsOf("O"), (Journal{"O:OnCreate", "O:OnEnable"}));
}

// Counts, when it is created and enabled, the probes it finds active below it.
class ChildCounter : public Component {
    TOLM_CLASS(ChildCounter, Component)
public:
    // Entry 0 is written by OnCreate and entry 1 by OnEnable, as long as the component is
    // activated once.
    std::vector<std::size_t> seen;
    void OnCreate() override { seen.push_back(Host().GetAllInChildren<Probe>().size()); }
    void OnEnable() override { seen.push_back(Host().GetAllInChildren<Probe>().size()); }
};
// The body is empty because the class has no fields to register.
TOLM_REFLECT(ChildCounter, "test.activation.ChildCounter") {}

TEST_F(ActivationTest, CallbacksOfAnActivatedObjectSeeItsActiveChildren) {
    SceneObject& top = Make("Top");
    // Switched off before anything is added, so the callbacks wait until the whole tree stands.
    top.SetActive(false);
    // Sits on the root, so its callbacks run ahead of those of the children. It can count them
    // just because the whole hierarchy is marked active before the first callback.
    auto* counter = top.Add<ChildCounter>();
    MakeProbe("A", &top);
    SceneObject& b = MakeProbe("B", &top).Host();
    MakeProbe("Under B", &b);
    MakeProbe("Off", &top).Host().SetActive(false);

    top.SetActive(true);

    // The three are A, B and Under B, seen alike from OnCreate and from OnEnable.
    EXPECT_EQ(counter->seen, (std::vector<std::size_t>{3, 3}));  // "Off" stays out
}

// Caches of walks over a hierarchy trust the structure generation: it has to
// move on every change of shape, and stays put for field values so that the
// caches last.
TEST_F(ActivationTest, TheStructureGenerationMovesOnEveryChangeOfShapeOnly) {
    // Taken here because a later case destroys this probe. at() throws if the second probe is
    // missing.
    Probe* p2 = p->GetAll<Probe>().at(1);
    SceneObject* tmpl = &World().CreateTemplate("Template");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    // The cases share one tree and run in this order. The first leaves C1 inactive, which the
    // second needs for "below an inactive parent". C2 is the second child until it moves to place
    // 0, so that is a real move. P2 and C1 are destroyed once no later case uses them, while C2
    // has to last to the end.
    const Case cases[] = {
            {"deactivating", [&] { c1->SetActive(false); }, true},
            {"deactivating below an inactive parent", [&] { g->SetActive(false); }, true},
            {"activating", [&] { c1->SetActive(true); }, true},
            {"a child made", [&] { Make("New", c2); }, true},
            {"a component added", [&] { c2->Add<Probe>(); }, true},
            {"a component disabled", [&] { p2->Enabled(false); }, true},
            {"a component enabled", [&] { p2->Enabled(true); }, true},
            {"a new parent", [&] { g->GetTransform().SetParent(&c2->GetTransform()); }, true},
            {"a new sibling place", [&] { c2->GetTransform().SiblingIndex(0); }, true},
            {"a spawned copy", [&] { World().Spawn(*tmpl, c2); }, true},
            {"a component destroyed", [&] { World().DestroyNow(p2); }, true},
            {"an object destroyed", [&] { World().DestroyNow(c1); }, true},
            {"a local position",
             [&] {
                 c2->GetTransform().LocalPosition({1, 2, 3});
             },
             false},
            {"a local scale",
             [&] {
                 c2->GetTransform().LocalScale({2, 2, 2});
             },
             false},
            {"a name", [&] { c2->Name("Renamed"); }, false},
            {"a frame", [&] { Frames(1); }, false},
    };
    for (const Case& c : cases) {
        std::uint64_t before = Generation();
        c.change();
        // Tests for a change and not for a step of one, since a single operation may move the
        // generation several times.
        EXPECT_EQ(Generation() != before, c.moves) << c.what;
    }
}

}  // namespace activation_test
