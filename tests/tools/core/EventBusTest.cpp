// EventBus: one instance per event class, multicast listeners (duplicates,
// last-equal removal, snapshot during Invoke), separation of event classes.

#include "tools/core/EventBus.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace event_bus_test {

using namespace PellkinTools::Core::DesignPatterns;

// The bus is process-wide: each test uses event classes of its own.
class Once : public EventBus::EventBusAction<> {};
class Paused : public EventBus::EventBusAction<> {};
class Scored : public EventBus::EventBusAction<int> {};
class Damaged : public EventBus::EventBusAction<int> {};
class Named : public EventBus::EventBusAction<const std::string&> {};
class Edited : public EventBus::EventBusAction<> {};
class Watched : public EventBus::EventBusAction<> {};

std::vector<int>* g_calls = nullptr;
void FreeA() { g_calls->push_back(1); }
void FreeB() { g_calls->push_back(2); }

TEST(EventBusTest, GetMakesOneInstancePerClass) {
    EventBus::EventBusHub hub;
    Once& first = hub.Get<Once>();
    EXPECT_EQ(&hub.Get<Once>(), &first);
    EXPECT_EQ(hub.EventBusActions().size(), 1u);
    hub.Get<Paused>();
    EXPECT_EQ(hub.EventBusActions().size(), 2u);
    EXPECT_EQ(hub.EventBusActions().count(typeid(Once)), 1u);

    // The process-wide bus is a hub of its own, and keeps its answer.
    Once& shared = EventBus::Get<Once>();
    EXPECT_NE(&shared, &first);
    EXPECT_EQ(&EventBus::Get<Once>(), &shared);
    EXPECT_EQ(&EventBus::Hub().Get<Once>(), &shared);
}

TEST(EventBusTest, ListenersAreAMulticastListWithDuplicatesAndLastEqualRemoval) {
    std::vector<int> calls;
    g_calls = &calls;
    Paused& paused = EventBus::Get<Paused>();

    paused.Invoke();  // no listeners: nothing, no error
    paused.AddListener(&FreeA);
    paused.AddListener(&FreeB);
    paused.AddListener(&FreeA);
    paused.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));

    // The last occurrence goes: A, B remain in that order.
    calls.clear();
    EXPECT_TRUE(paused.RemoveListener(&FreeA));
    paused.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    // Removing what was never added changes nothing.
    calls.clear();
    auto token = paused.AddListener([&] { calls.push_back(3); });
    EXPECT_FALSE(paused.RemoveListener(token + 100));
    paused.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    calls.clear();
    EXPECT_TRUE(paused.RemoveListener(token));
    paused.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    calls.clear();
    paused.RemoveAllListener();
    paused.Invoke();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(paused.callback.Empty());
    g_calls = nullptr;
}

TEST(EventBusTest, ClassesWithTheSameArgumentAreSeparate) {
    std::vector<std::string> heard;
    auto scored = EventBus::Get<Scored>().AddListener([&](int v) { heard.push_back("scored " + std::to_string(v)); });
    auto damaged =
            EventBus::Get<Damaged>().AddListener([&](int v) { heard.push_back("damaged " + std::to_string(v)); });
    EventBus::Get<Scored>().Invoke(5);
    EventBus::Get<Damaged>().Invoke(7);
    EXPECT_EQ(heard, (std::vector<std::string>{"scored 5", "damaged 7"}));
    EventBus::Get<Scored>().RemoveListener(scored);
    EventBus::Get<Damaged>().RemoveListener(damaged);

    // An argument passed by reference reaches every listener unchanged.
    std::string seen;
    EventBus::Get<Named>().AddListener([&](const std::string& s) { seen += s; });
    EventBus::Get<Named>().AddListener([&](const std::string& s) { seen += s; });
    EventBus::Get<Named>().Invoke("ab");
    EXPECT_EQ(seen, "abab");
    EventBus::Get<Named>().RemoveAllListener();
}

TEST(EventBusTest, ChangesDuringInvokeApplyFromTheNextInvoke) {
    Edited& edited = EventBus::Get<Edited>();
    std::vector<std::string> calls;
    EventBus::EventBusAction<>::Token second = 0;
    edited.AddListener([&] {
        calls.push_back("first");
        edited.RemoveListener(second);
        edited.AddListener([&] { calls.push_back("added"); });
    });
    second = edited.AddListener([&] { calls.push_back("second"); });

    edited.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    edited.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    edited.RemoveAllListener();
}

// A component listener that is destroyed without removing itself is skipped
// rather than called on a dead object.
class Listener : public engine::Component {
    TOLM_CLASS(Listener, engine::Component)
public:
    int heard = 0;
    void OnWatched() { ++heard; }
};
TOLM_REFLECT(Listener, "Tests.EventBus.Listener") {}

class EventBusWorldTest : public tolm::testing::TestWorld {};

TEST_F(EventBusWorldTest, ADestroyedComponentListenerIsSkippedAndRemovable) {
    Watched& watched = EventBus::Get<Watched>();
    Listener* kept = Make("Kept").Add<Listener>();
    Listener* gone = Make("Gone").Add<Listener>();
    watched.AddListener(kept, &Listener::OnWatched);
    watched.AddListener(gone, &Listener::OnWatched);
    watched.Invoke();
    EXPECT_EQ(kept->heard, 1);
    EXPECT_EQ(gone->heard, 1);

    engine::Destroy(gone);
    Frames(1);
    watched.Invoke();
    EXPECT_EQ(kept->heard, 2);
    EXPECT_EQ(watched.callback.Count(), 2u);  // still listed until removed

    EXPECT_TRUE(watched.RemoveListener(kept, &Listener::OnWatched));
    watched.Invoke();
    EXPECT_EQ(kept->heard, 2);
    watched.RemoveAllListener();
}

}  // namespace event_bus_test
