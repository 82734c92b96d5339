// Log: kinds, counts, captures that collect and mute, and the message event.

#include "engine/core/Log.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace log_test {

using namespace engine;

// The tests send messages through Log and check where they arrive: the counters by kind, the live
// LogCapture objects and the OnMessage event. The LogTest fixture subscribes to that event and
// stores each raised message as a Heard, while onHeard lets a test act from inside the handler.
// Log is reached through static calls and shared by all tests, so the fixture must unsubscribe,
// and counters are compared with values read beforehand.
struct Heard {
    std::string text;
    std::string stack;
    LogKind kind;
};

// Listens to Log::OnMessage for the life of the test.
class LogTest : public ::testing::Test {
protected:
    LogTest() {
        m_token = Log::OnMessage().Add([this](const std::string& text, const std::string& stack, LogKind kind) {
            // Stored before onHeard runs, so a message is still in the list when onHeard throws.
            heard.push_back({text, stack, kind});
            if (onHeard) onHeard(text);
        });
    }
    // The handler captures this. Left subscribed, it would be called on a destroyed fixture by the
    // next message logged.
    ~LogTest() override { Log::OnMessage().Remove(m_token); }

    std::vector<Heard> heard;
    std::function<void(const std::string&)> onHeard;

private:
    Event<const std::string&, const std::string&, LogKind>::Token m_token;
};

TEST(LogKinds, Names) {
    const std::pair<LogKind, const char*> kinds[] = {{LogKind::Debug, "Debug"},         {LogKind::Info, "Info"},
                                                     {LogKind::Warning, "Warning"},     {LogKind::Error, "Error"},
                                                     {LogKind::Exception, "Exception"}, {LogKind::Assert, "Assert"}};
    for (const auto& [kind, name] : kinds) EXPECT_EQ(ToString(kind), name);
}

TEST_F(LogTest, EveryMessageIsCountedCapturedAndRaised) {
    LogCapture log;
    // The counters are not reset for a test, so the checks below look at the increase since here.
    const std::uint64_t warnings = Log::Count(LogKind::Warning);
    const std::uint64_t errors = Log::Count(LogKind::Error);

    Log::Info("hello");
    Log::Warning("careful [Save]");
    Log::Error("broken");
    // The context goes in front of the exception's own text, giving "Update of Door: boom".
    Log::Exception(std::runtime_error("boom"), "Update of Door");
    Log::Exception("plain");
    Log::Write(LogKind::Warning, "written");

    // One from Log::Warning and one from Log::Write, which feeds the same counter.
    EXPECT_EQ(Log::Count(LogKind::Warning), warnings + 2);
    EXPECT_EQ(Log::Count(LogKind::Error), errors + 1);

    ASSERT_EQ(log.Entries().size(), 6u);
    EXPECT_EQ(log.Entries()[0].kind, LogKind::Info);
    EXPECT_EQ(log.Entries()[0].text, "hello");
    EXPECT_EQ(log.Entries()[3].kind, LogKind::Exception);
    EXPECT_EQ(log.Entries()[3].text, "Update of Door: boom");
    EXPECT_EQ(log.CountOf(LogKind::Warning), 2);
    EXPECT_EQ(log.CountOf(LogKind::Warning, "[Save]"), 1);
    // Kind and text must both match: "[Save]" was logged, but as a warning.
    EXPECT_EQ(log.CountOf(LogKind::Error, "[Save]"), 0);
    EXPECT_TRUE(log.Contains("broken"));
    EXPECT_FALSE(log.Contains("missing"));

    ASSERT_EQ(heard.size(), 6u);
    EXPECT_EQ(heard[1].text, "careful [Save]");
    EXPECT_EQ(heard[1].kind, LogKind::Warning);
    EXPECT_EQ(heard[0].stack, "");         // no stack for plain information
    EXPECT_FALSE(heard[2].stack.empty());  // warnings and worse carry one
    EXPECT_EQ(heard[4].kind, LogKind::Exception);

    log.Clear();
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(LogTest, CapturesMuteWhatTheyMatchAndNest) {
    // Mutes only messages containing "[Save]", though it collects the others as well.
    LogCapture outer("[Save]");
    ::testing::internal::CaptureStderr();
    Log::Warning("[Save] muted");
    Log::Warning("[Net] shown");
    {
        LogCapture inner;  // mutes everything while it lives
        Log::Error("[Net] hidden");
        // Holds just the message logged during its own life, not the two before it.
        EXPECT_EQ(inner.Entries().size(), 1u);
    }
    // With the inner capture gone, the outer filter applies again and this is printed.
    Log::Info("[Net] shown again");
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(err.find("muted"), std::string::npos);
    EXPECT_EQ(err.find("hidden"), std::string::npos);
    // The line break tells this message from "[Net] shown again", which would otherwise match too.
    EXPECT_NE(err.find("[Net] shown\n"), std::string::npos);
    EXPECT_NE(err.find("[Net] shown again"), std::string::npos);
    // The outer capture collects everything, muted or not.
    EXPECT_EQ(outer.Entries().size(), 4u);
    EXPECT_EQ(heard.size(), 4u);  // and every message is raised
}

// The stderr level only thins what reaches stderr: every message is still
// counted, captured (by a capture that mutes nothing) and raised.
TEST_F(LogTest, TheStderrLevelKeepsLesserKindsOffStderrOnly) {
    struct Case {
        LogKind level;
        const char* shown;  // the kinds that reach stderr: Debug Info Warning Error eXception
    };
    const Case cases[] = {
            {LogKind::Debug, "DIWEX"}, {LogKind::Info, "IWEX"}, {LogKind::Warning, "WEX"}, {LogKind::Error, "EX"}};
    const LogKind before = Log::StderrLevel();
    EXPECT_EQ(before, LogKind::Debug);  // everything, unless a program says otherwise
    for (const Case& c : cases) {
        LogCapture collect("nothing matches this");
        heard.clear();
        const std::uint64_t debugs = Log::Count(LogKind::Debug);
        Log::StderrLevel(c.level);
        ::testing::internal::CaptureStderr();
        Log::Debug("<D>");
        Log::Info("<I>");
        Log::Warning("<W>");
        Log::Error("<E>");
        Log::Exception("<X>");
        const std::string err = ::testing::internal::GetCapturedStderr();
        Log::StderrLevel(before);

        std::string shown;
        for (const char* tag : {"<D>", "<I>", "<W>", "<E>", "<X>"})
            if (err.find(tag) != std::string::npos) shown += tag[1];
        EXPECT_EQ(shown, c.shown) << "level " << ToString(c.level) << ":\n" << err;
        EXPECT_EQ(collect.Entries().size(), 5u);
        EXPECT_EQ(heard.size(), 5u);
        EXPECT_EQ(Log::Count(LogKind::Debug), debugs + 1);
    }
    EXPECT_EQ(heard[0].kind, LogKind::Debug);
    EXPECT_EQ(heard[0].stack, "");  // no stack for notes either
}

TEST_F(LogTest, CapturesEndingOutOfOrderUnlinkCleanly) {
    // Held by pointer so they can end in any order; locals would always end in reverse order of
    // creation.
    auto first = std::make_unique<LogCapture>();
    auto second = std::make_unique<LogCapture>();
    first.reset();  // the outer one goes first
    Log::Info("after");
    EXPECT_EQ(second->Entries().size(), 1u);
    second.reset();
    // A new capture still works after the two before it were unlinked out of order.
    LogCapture third;
    Log::Info("later");
    EXPECT_EQ(third.Entries().size(), 1u);
}

TEST_F(LogTest, AHandlerThatLogsOrThrowsDoesNotRecurse) {
    LogCapture log;
    onHeard = [](const std::string& text) {
        // If this were raised too, the handler would echo its own echo without end.
        Log::Warning("echo of " + text);
        // Thrown after the echo is logged, so this message still adds to the echo count.
        if (text == "throw") throw std::runtime_error("handler failed");
    };
    Log::Info("first");
    Log::Info("throw");  // the handler's exception stays inside the log
    // Shows that the log raises messages again after a handler has thrown.
    Log::Info("second");

    ASSERT_EQ(heard.size(), 3u);  // the echoes are not raised again
    EXPECT_EQ(heard[2].text, "second");
    EXPECT_EQ(log.CountOf(LogKind::Warning, "echo of"), 3);  // but they are logged
    // Three messages and three echoes. The handler's exception adds no entry of its own.
    EXPECT_EQ(log.Entries().size(), 6u);
}

}  // namespace log_test
