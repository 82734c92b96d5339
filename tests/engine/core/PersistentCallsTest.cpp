/*
 * Checks that PersistentCalls invokes reflected methods by name on its target objects, in list
 * order, and runs the listeners added from code afterwards. Lamp's methods append to heard, so one
 * vector shows which calls ran, with what argument and in what order. Call fills in only the
 * target and the method; a test then sets argKind and the matching value field where an argument
 * is needed.
 */
#include "engine/core/PersistentCalls.h"

#include "tests/support/TestWorld.h"

namespace calls_test {

using namespace engine;
using tolm::testing::TestWorld;

class Lamp : public Component {
    TOLM_CLASS(Lamp, Component)
public:
    std::vector<std::string> heard;
    void Toggle() { heard.push_back("Toggle"); }
    void Dim(float amount) { heard.push_back("Dim " + std::to_string(amount)); }
    void Label(const std::string& text) { heard.push_back("Label " + text); }
};
TOLM_REFLECT(Lamp, "test.calls.Lamp") {
    t.Method("Toggle", &Lamp::Toggle);
    t.Method("Dim", &Lamp::Dim, {"amount"});
    t.Method("Label", &Lamp::Label, {"text"});
}

using PersistentCallsTest = TestWorld;

PersistentCall Call(Object* target, std::string method) {
    PersistentCall c;
    c.target = target;
    c.method = std::move(method);
    return c;
}

TEST_F(PersistentCallsTest, RunsAuthoredCallsInOrderThenListeners) {
    SceneObject& o = Make("Lamp");
    Lamp* lamp = o.Add<Lamp>();
    PersistentCalls calls;
    calls.calls.push_back(Call(lamp, "Toggle"));
    PersistentCall dim = Call(lamp, "Dim");
    dim.argKind = CallArgKind::Float;
    dim.floatArg = 0.5f;
    calls.calls.push_back(dim);
    PersistentCall label = Call(lamp, "Label");
    label.argKind = CallArgKind::String;
    label.stringArg = "hall";
    calls.calls.push_back(label);
    calls.calls.push_back(Call(&o, "Toggle"));  // the object stands for its component
    PersistentCall hide = Call(&o, "SetActive");
    // Only the kind is set. The bool itself keeps its default, which has to be false for the
    // object to end up inactive.
    hide.argKind = CallArgKind::Bool;
    calls.calls.push_back(hide);
    calls.Listeners().Add([&] { lamp->heard.push_back("listener"); });

    calls.Invoke();

    // std::to_string prints six decimals, so 0.5f is heard as "0.500000".
    EXPECT_EQ(lamp->heard, (std::vector<std::string>{"Toggle", "Dim 0.500000", "Label hall", "Toggle", "listener"}));
    EXPECT_FALSE(o.ActiveSelf());
}

TEST_F(PersistentCallsTest, SkipsDeadTargetsAndReportsBadCalls) {
    Lamp* lamp = Make("Lamp").Add<Lamp>();
    Lamp* gone = Make("Gone").Add<Lamp>();
    PersistentCalls calls;
    calls.calls.push_back(Call(gone, "Toggle"));
    calls.calls.push_back(Call(lamp, "Explode"));
    PersistentCall wrong = Call(lamp, "Dim");
    wrong.argKind = CallArgKind::String;
    wrong.stringArg = "bright";
    calls.calls.push_back(wrong);
    calls.calls.push_back(Call(lamp, "Toggle"));
    // Destroyed after its entry was added, so the list still holds a call whose target is gone
    // when Invoke runs.
    World().DestroyNow(&gone->Host());

    engine::LogCapture log;
    calls.Invoke();

    // The valid call sits last, so hearing it shows that the three entries before it did not stop
    // the run.
    EXPECT_EQ(lamp->heard, std::vector<std::string>{"Toggle"});
    EXPECT_EQ(log.CountOf(LogKind::Error, "no method Lamp.Explode"), 1);
    EXPECT_EQ(log.CountOf(LogKind::Error, "Lamp.Dim on 'Lamp' cannot take that argument"), 1);
}

}  // namespace calls_test
