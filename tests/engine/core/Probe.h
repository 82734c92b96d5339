#pragma once
// Probe: a component that records every lifecycle callback it receives as
// "Name:Callback" (its object's name, or its label) in one journal shared by
// all probes, and that can be told to act or throw at a chosen callback.
//
// The journal and the rules are global because OnCreate and OnEnable run
// inside Add, before a test could hand the new probe anything. ProbeTest
// clears them around each test.
//
//     probe_test::ThrowIn("A", "Update");               // A's Update throws
//     probe_test::At("A:Update", [&](Probe& p) {...});  // runs inside A's Update
//     EXPECT_EQ(probe_test::Calls({"OnCreate", "OnEnable"}), (Journal{"A:OnCreate", "A:OnEnable"}));

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace probe_test {

using Journal = std::vector<std::string>;

class Probe;

// Every call recorded so far, in order.
const Journal& AllCalls();
// The calls of the named callbacks only ("Update", "OnDestroy", ...), in order.
Journal Calls(std::initializer_list<std::string_view> callbacks);
// The calls of the named probes (by label), in order.
Journal CallsOf(std::initializer_list<std::string_view> names);
inline Journal CallsOf(std::string_view name) { return CallsOf({name}); }
void ClearCalls();

// The probe labelled `name` throws std::runtime_error from `callback`, after
// recording it, every time it runs.
void ThrowIn(std::string_view name, std::string_view callback);
// Runs `action` inside the callback "Name:Callback", after recording it.
// Several actions on one key run in the order given.
void At(std::string_view key, std::function<void(Probe&)> action);
// Drops every journal entry, throw rule and action.
void ResetProbes();

class Probe : public engine::Component {
    TOLM_CLASS(Probe, engine::Component)
public:
    void OnCreate() override { Hit("OnCreate"); }
    void OnEnable() override { Hit("OnEnable"); }
    void OnFirstFrame() override { Hit("OnFirstFrame"); }
    void PhysicsStep() override { Hit("PhysicsStep"); }
    void Update() override { Hit("Update"); }
    void LateFrame() override { Hit("LateFrame"); }
    void OnDisable() override { Hit("OnDisable"); }
    void OnDestroy() override { Hit("OnDestroy"); }
    void OnQuit() override { Hit("OnQuit"); }

    // Recorded instead of the object's name when set (to tell apart several
    // probes on one object). OnCreate and OnEnable inside Add still use the
    // object's name.
    std::string label;
    std::string Label() const { return label.empty() ? std::string(Name()) : label; }

    // Records "Label:what" (a routine step, say) in the same journal.
    void Record(std::string_view what);

private:
    void Hit(const char* callback);
};

// A TestWorld whose probe journal, throw rules and actions start empty and
// are dropped before the world is torn down (so no action outlives the test
// locals it captures).
class ProbeTest : public tolm::testing::TestWorld {
protected:
    ProbeTest() { ResetProbes(); }
    ~ProbeTest() override { ResetProbes(); }

    // An object with a probe on it.
    Probe& MakeProbe(std::string_view name, engine::SceneObject* parent = nullptr) {
        return *Make(name, parent).Add<Probe>();
    }
};

}  // namespace probe_test
