// Event<Args...>: order, duplicates, last-equal removal, snapshots while
// raising, tokens, free functions, and listeners that were destroyed.

#include "engine/core/Event.h"

#include <functional>

#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace event_test {

using namespace engine;
using tolm::testing::TestWorld;

using Heard = std::vector<std::string>;
Heard g_heard;

struct Listener {
    std::string name;
    void On(int v) { g_heard.push_back(name + std::to_string(v)); }
    void Other(int v) { g_heard.push_back(name + "other" + std::to_string(v)); }
};

void FreeA(int v) { g_heard.push_back("fa" + std::to_string(v)); }
void FreeB(int v) { g_heard.push_back("fb" + std::to_string(v)); }

class Ear : public Component {
    TOLM_CLASS(Ear, Component)
public:
    void Hear(int v) { g_heard.push_back(std::string(Name()) + std::to_string(v)); }
};
TOLM_REFLECT(Ear, "test.event.Ear") {}

class EventTest : public TestWorld {
protected:
    EventTest() { g_heard.clear(); }
    ~EventTest() override { g_heard.clear(); }
    // Raises once and returns what was heard.
    Heard Raise(const Event<int>& e, int v = 1) {
        g_heard.clear();
        e.Raise(v);
        return g_heard;
    }
};

TEST_F(EventTest, AddingAppendsAndRemovingTakesTheLastEqualHandler) {
    Listener a{"a"}, b{"b"};
    Event<int> e;
    e.Add(&a, &Listener::On);
    e.Add(&b, &Listener::On);
    e.Add(&a, &Listener::On);  // again: runs twice
    e.Add(&a, &Listener::Other);
    EXPECT_EQ(e.Count(), 4u);
    EXPECT_EQ(Raise(e, 7), (Heard{"a7", "b7", "a7", "aother7"}));

    EXPECT_TRUE(e.Remove(&a, &Listener::On));  // the last a.On only
    EXPECT_EQ(Raise(e), (Heard{"a1", "b1", "aother1"}));
    EXPECT_TRUE(e.Remove(&a, &Listener::On));
    EXPECT_FALSE(e.Remove(&a, &Listener::On));
    EXPECT_EQ(Raise(e), (Heard{"b1", "aother1"}));

    // Free functions compare by address, the same way.
    Event<int> f;
    f.Add(&FreeA);
    f.Add(FreeB);
    f.Add(&FreeA);
    EXPECT_TRUE(f.Remove(&FreeA));
    EXPECT_EQ(Raise(f), (Heard{"fa1", "fb1"}));
    EXPECT_FALSE(f.Remove(+[](int) {}));
}

TEST_F(EventTest, TokensRemoveCallablesAndNothingElse) {
    Event<int> e;
    Listener a{"a"};
    auto t1 = e.Add([](int v) { g_heard.push_back("l" + std::to_string(v)); });
    auto t2 = e.Add([](int v) { g_heard.push_back("m" + std::to_string(v)); });
    e.Add(&a, &Listener::On);
    EXPECT_NE(t1, t2);
    EXPECT_EQ(Raise(e), (Heard{"l1", "m1", "a1"}));

    EXPECT_TRUE(e.Remove(t1));
    EXPECT_FALSE(e.Remove(t1));
    EXPECT_FALSE(e.Remove(Event<int>::Token{9999}));
    // No token is 0: a listener that never subscribed removes nothing.
    EXPECT_FALSE(e.Remove(Event<int>::Token{0}));
    EXPECT_EQ(Raise(e), (Heard{"m1", "a1"}));

    // An empty callable (an optional callback left unset) is skipped.
    std::function<void(int)> unset;
    e.Add(unset);
    EXPECT_EQ(Raise(e), (Heard{"m1", "a1"}));

    e.Clear();
    EXPECT_TRUE(e.Empty());
    EXPECT_EQ(Raise(e), Heard{});  // an empty event does nothing
    EXPECT_FALSE(e.Remove(t2));
    EXPECT_FALSE(e.Remove(&a, &Listener::On));
}

TEST_F(EventTest, RaisingRunsASnapshot) {
    Event<int> e;
    Listener late{"late"}, victim{"victim"};
    Event<int>::Token self = 0;
    e.Add([&](int) {
        g_heard.push_back("adder");
        e.Add(&late, &Listener::On);
        e.Remove(&victim, &Listener::On);
    });
    self = e.Add([&](int) {
        g_heard.push_back("once");
        e.Remove(self);
    });
    e.Add(&victim, &Listener::On);

    // Changes made while raising apply to the next raise.
    EXPECT_EQ(Raise(e), (Heard{"adder", "once", "victim1"}));
    EXPECT_EQ(Raise(e, 2), (Heard{"adder", "late2"}));
    EXPECT_EQ(e.Count(), 3u);  // adder and two late
}

TEST_F(EventTest, ANestedRaiseSeesTheListAsItIsThen) {
    Event<int> e;
    Listener a{"a"};
    e.Add([&](int v) {
        g_heard.push_back("outer" + std::to_string(v));
        if (v == 1) {
            e.Add(&a, &Listener::On);
            e.Raise(2);
        }
    });
    EXPECT_EQ(Raise(e), (Heard{"outer1", "outer2", "a2"}));
}

TEST_F(EventTest, ADestroyedObjectListenerIsSkipped) {
    Event<int> e;
    auto* left = Make("L").Add<Ear>();
    auto* right = Make("R").Add<Ear>();
    e.Add(left, &Ear::Hear);
    e.Add(right, &Ear::Hear);

    World().Destroy(&left->Host());
    EXPECT_EQ(Raise(e), (Heard{"L1", "R1"}));  // still live until the frame ends
    Frames(1);
    EXPECT_EQ(Raise(e, 2), Heard{"R2"});
    World().DestroyNow(right);
    EXPECT_EQ(Raise(e, 3), Heard{});
}

}  // namespace event_test
