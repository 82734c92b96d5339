// The local SDK services' event records: one whole JSON line per event,
// written at once, never lost without a message, read back for people.

#include "engine/services/EventFile.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/AttributionService.h"
#include "engine/services/SocialService.h"
#include "engine/storage/Files.h"
#include "tests/support/TestWorld.h"

namespace services_test {

using namespace engine;
using namespace engine::services;

// Adds a raw view of a record's bytes to the test world, so that newlines, number spelling and a
// cut last line can be checked beside the parsed view ReadEventFile gives.
class EventFileTest : public tolm::testing::TestWorld {
protected:
    std::string Text(const std::filesystem::path& relative) {
        // A file that is not there reads as an empty string: the stream fails to open and the
        // iterator is at its end at once.
        std::ifstream in(DataDir() / relative);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(EventFileTest, EachEventIsOneLineWithTimeIdSequenceAndItsFieldsInOrder) {
    AnalyticsService& analytics = AnalyticsService::Current();
    ASSERT_TRUE(analytics.Progression(ProgressionStatus::Complete, "Level_0007", 0));
    ASSERT_TRUE(analytics.Design("AppLaunch", 2.0f));
    ASSERT_TRUE(analytics.Ad(AdAction::Show, AdType::Banner, "default", "default"));

    // Written before the call returned, without any buffer in between.
    std::string text = Text("analytics/events.jsonl");
    // Newlines are counted in the raw text before any parsing, so an event spread over two lines,
    // or two events run together, would fail here.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    ReadEvents read = ReadEventFile(DataDir() / "analytics/events.jsonl");
    ASSERT_EQ(read.events.size(), 3u);
    EXPECT_EQ(read.malformedLines, 0);

    const EventFields& first = read.events[0];
    std::vector<std::string> keys;
    // The expected keys are not in alphabetical order, so EventFields has to keep the order in
    // which fields were added. A key-sorted object would begin with "event".
    for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ts", "id", "seq", "event", "status", "level", "score"}));
    EXPECT_TRUE(
            std::regex_match(first["ts"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
    // The id has the form of a random (version 4) UUID: the third group starts with 4, and the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(first["id"].get<std::string>(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(first["status"], "Complete");
    EXPECT_EQ(first["level"], "Level_0007");
    EXPECT_EQ(first["score"], 0);
    EXPECT_EQ(read.events[1]["name"], "AppLaunch");
    EXPECT_EQ(read.events[1]["value"], 2.0);
    EXPECT_EQ(read.events[2]["adType"], "Banner");
    EXPECT_EQ(read.events[2]["placement"], "default");
    // Only the step between two neighbours is checked, so the test does not depend on where the
    // numbering starts.
    EXPECT_EQ(read.events[1]["seq"].get<std::uint64_t>(), first["seq"].get<std::uint64_t>() + 1);
}

// Events sent within one millisecond, to several services, come back out
// of a merge in the order they were sent; and a float value is written as
// its shortest decimal.
TEST_F(EventFileTest, SequenceNumbersOrderEventsAcrossFilesWithinAMillisecond) {
    AttributionService& attribution = AttributionService::Current();
    attribution.Initialize("", "", nullptr);
    {
        LogCapture log;
        attribution.Start();
    }
    AnalyticsService& analytics = AnalyticsService::Current();
    SocialService& social = SocialService::Current();
    social.Initialize([](bool) {});
    // Social, analytics, attribution, analytics: not the files' order.
    social.ActivateApp();
    // As a double, 11.95f is about 11.9499998, so widening before printing would write those
    // digits. The shortest decimal that reads back as the same float is 11.95.
    analytics.Design("second", 11.95f);
    attribution.SendEvent("third", {});
    analytics.Design("fourth", 0.1f);

    struct Merged {
        SendOrder order;
        std::string name;
    };
    std::vector<Merged> merged;
    for (const char* file : {"analytics/events.jsonl", "attribution/events.jsonl", "social/events.jsonl"}) {
        const ReadEvents read = ReadEventFile(DataDir() / file);
        for (std::size_t i = 0; i < read.events.size(); ++i) {
            EventFields event = read.events[i];
            // The copy gets the same time as every other event, which leaves only the sequence
            // number to order events from different files.
            event["ts"] = "2026-12-23T11:21:01.123Z";  // all in one millisecond
            // Design events carry their own name. The other two services' events have no "name"
            // here, so their "event" field stands in: "third" and "app_activation".
            merged.push_back({SendOrder(event, i), event.value("name", event.value("event", ""))});
        }
    }
    // Before the sort the list follows the files: second, fourth, third, app_activation. Only an
    // order shared by all three services can turn it into the sending order.
    std::stable_sort(merged.begin(), merged.end(), [](const Merged& a, const Merged& b) { return a.order < b.order; });
    std::vector<std::string> names;
    for (const Merged& m : merged) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"app_activation", "second", "third", "fourth"}));

    const std::string text = Text("analytics/events.jsonl");
    // The closing brace belongs to the search: it shows that the number ends after 11.95 and no
    // further digits follow.
    EXPECT_NE(text.find(R"("name":"second","value":11.95})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("name":"fourth","value":0.1})"), std::string::npos) << text;
}

// Time first; within a millisecond the sequence number; a line written
// before lines had one counts by its place in its file.
TEST(SendOrder, SortsByTimeThenSequenceThenLine) {
    struct Case {
        const char* a;
        std::size_t aLine;
        const char* b;
        std::size_t bLine;
        bool aFirst;
    };
    // In the second case 2 comes before 10, which holds for numbers but not for text. In the third
    // the lines (0 and 5) would put a first, but the sequence numbers (10 and 2) win. In the last,
    // seq is the text "7" and not a number, so a counts by its line, 1 before 2.
    const Case cases[] = {
            {R"({"ts":"2026-01-01T00:00:00.001Z","seq":9})", 0, R"({"ts":"2026-01-01T00:00:00.002Z","seq":1})", 0,
             true},
            {R"({"ts":"2026-01-01T00:00:00.001Z","seq":2})", 0, R"({"ts":"2026-01-01T00:00:00.001Z","seq":10})", 0,
             true},
            {R"({"ts":"2026-01-01T00:00:00.001Z","seq":10})", 0, R"({"ts":"2026-01-01T00:00:00.001Z","seq":2})", 5,
             false},
            {R"({"ts":"2026-01-01T00:00:00.001Z"})", 3, R"({"ts":"2026-01-01T00:00:00.001Z"})", 4, true},
            {R"({"ts":"2026-01-01T00:00:00.001Z"})", 4, R"({"ts":"2026-01-01T00:00:00.001Z"})", 3, false},
            {R"({"ts":"2026-01-01T00:00:00.001Z","seq":"7"})", 1, R"({"ts":"2026-01-01T00:00:00.001Z"})", 2, true},
    };
    for (const Case& c : cases) {
        const SendOrder a(EventFields::parse(c.a), c.aLine), b(EventFields::parse(c.b), c.bLine);
        EXPECT_EQ(a < b, c.aFirst) << c.a << " line " << c.aLine << " against " << c.b << " line " << c.bLine;
        // Sorting needs a strict order: if each of two events came before the other, the result of
        // std::stable_sort would be undefined.
        EXPECT_FALSE(a < b && b < a);
    }
}

TEST_F(EventFileTest, AKilledWriterLosesNothingAndTearsAtMostItsLastLine) {
    std::filesystem::path file = DataDir() / "analytics/events.jsonl";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must never leave this block. If it did, it would carry on with the rest of the
    // test run beside its parent.
    if (child == 0) {
        EventFile record("analytics", "analytics/events.jsonl");
        // Names run from 100 to 399 characters, so line lengths keep changing and line ends do not
        // settle at fixed offsets in the file.
        for (int i = 0;; ++i) record.Append({{"event", "design"}, {"name", std::string(100 + i % 300, 'x')}});
    }
    // Kill it mid-stream, once it has written a good number of lines.
    for (int tries = 0; tries < 2000; ++tries) {
        // The child may not have created the file yet. The error code turns that into another try
        // where the throwing overload would end the test.
        std::error_code ec;
        auto size = std::filesystem::file_size(file, ec);
        if (!ec && size > 200000) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGKILL);
    int status = 0;
    // The signal is only sent by kill. Waiting makes sure the writer is gone and the file has
    // stopped growing before it is read, and it also reaps the child.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Every line the writer finished is whole; the one it was in the middle
    // of may be cut short (a fatal signal stops a write at a page), and the
    // next writer seals it off, so what comes after is whole again.
    ReadEvents read = ReadEventFile(file);
    EXPECT_GT(read.events.size(), 100u);
    EXPECT_LE(read.malformedLines, 1);
    const std::string text = Text("analytics/events.jsonl");
    // A finished line ends in a newline, so the last byte tells whether the kill cut a line short.
    // The reader must then count exactly one malformed line, and otherwise none.
    const bool torn = text.back() != '\n';
    EXPECT_EQ(read.malformedLines, torn ? 1 : 0);
    {
        // A new writer opens the same file, as a restarted program would. Were its line simply
        // added to a torn half, both would form one malformed line and the event count would not
        // grow.
        EventFile record("analytics", "analytics/events.jsonl");
        ASSERT_TRUE(record.Append({{"event", "design"}, {"name", "after"}}));
    }
    ReadEvents after = ReadEventFile(file);
    EXPECT_EQ(after.events.size(), read.events.size() + 1);
    EXPECT_EQ(after.malformedLines, read.malformedLines);
    EXPECT_EQ(after.events.back()["name"], "after");
}

TEST_F(EventFileTest, IdsAreUniqueAcrossManyEvents) {
    std::set<std::string> ids;
    // The set drops duplicates, so a single repeated id would leave fewer than 2000 entries.
    for (int i = 0; i < 2000; ++i) ids.insert(NewEventId());
    EXPECT_EQ(ids.size(), 2000u);
}

TEST_F(EventFileTest, EachServiceKeepsItsOwnFile) {
    AttributionService& attribution = AttributionService::Current();
    attribution.Initialize("", "", nullptr);
    {
        LogCapture log;
        attribution.Start();
    }
    attribution.SendEvent("af_app_session", {{"af_session", ""}});
    SocialService& social = SocialService::Current();
    bool answered = false;
    social.Initialize([&](bool ok) { answered = ok; });
    // The callback has to run before Initialize returns, since its answer is checked straight
    // away.
    EXPECT_TRUE(answered);
    social.ActivateApp();

    ReadEvents a = ReadEventFile(DataDir() / "attribution/events.jsonl");
    // Just one event is in the file, so Initialize and Start write none of their own.
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0]["event"], "af_app_session");
    EXPECT_EQ(a.events[0]["values"], EventFields({{"af_session", ""}}));
    ReadEvents s = ReadEventFile(DataDir() / "social/events.jsonl");
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0]["event"], "app_activation");
    // Nothing was sent to analytics, and a service's file must not appear before it has something
    // to record.
    EXPECT_FALSE(Files::Exists(DataDir() / "analytics/events.jsonl"));
}

TEST_F(EventFileTest, ATornLastLineIsSealedAndSkippedByReaders) {
    std::filesystem::create_directories(DataDir() / "analytics");
    // The first line is whole; the second stops inside a key and has no newline. The temporary
    // stream closes at the end of this statement, so both are in the file before Design appends to
    // it.
    std::ofstream(DataDir() / "analytics/events.jsonl") << R"({"ts":"x","id":"a","event":"design"})"
                                                        << "\n"
                                                        << R"({"ts":"y","id":"b","ev)";
    AnalyticsService::Current().Design("AppLaunch", 1.0f);

    ReadEvents read = ReadEventFile(DataDir() / "analytics/events.jsonl");
    EXPECT_EQ(read.malformedLines, 1);
    // The events "a" and "AppLaunch" survive. Event "b" is the malformed line, and the new event
    // starts on a line of its own after it.
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[1]["name"], "AppLaunch");
}

TEST_F(EventFileTest, AnEventThatCannotBeWrittenIsLoggedWithTheFileAndTheEvent) {
    // A file where the directory should be: nothing can be created under it.
    std::ofstream(DataDir() / "social") << "not a directory";
    LogCapture log;
    EXPECT_FALSE(SocialService::Current().ActivateApp());
    ASSERT_EQ(log.CountOf(LogKind::Error), 1) << log.Entries().front().text;
    EXPECT_TRUE(log.Contains("social"));
    EXPECT_TRUE(log.Contains("app_activation"));

    // Starts as true, so the false expected below can only come from the callback.
    bool answered = true;
    SocialService::Current().Initialize([&](bool ok) { answered = ok; });
    EXPECT_FALSE(answered);
}

TEST_F(EventFileTest, DescribeEventReadsAsAPersonExpects) {
    EventFields e = EventFields::parse(
            R"({"ts":"2026-12-23T11:21:01.123Z","id":"abc","event":"af_ads_watched","values":{"af_placement":"BANNER"}})");
    // The T and Z of the time are dropped, the id is left out, and a nested field is shown with
    // its parent's name, as in values.af_placement.
    EXPECT_EQ(DescribeEvent("attribution", e),
              "2026-12-23 11:21:01.123  attribution af_ads_watched values.af_placement=BANNER");
    EventFields d = EventFields::parse(
            R"({"ts":"2026-12-23T11:21:01.123Z","id":"abc","seq":4,"event":"design","name":"AppLaunch","value":2.0})");
    EventFields t = EventFields::parse(R"({"ts":"2026-12-23T11:21:01.123Z","id":"abc","event":"design",
                                         "name":"Time:Level_0003","value":32.5})");
    // The service name is padded to the width of "attribution", 11 characters, so the event names
    // line up in a merged listing.
    EXPECT_EQ(DescribeEvent("analytics", t),
              "2026-12-23 11:21:01.123  analytics   design name=Time:Level_0003 value=32.5");
    EventFields s = EventFields::parse(R"({"ts":"2026-12-23T11:21:01.123Z","id":"abc","event":"af_app_session",
                                         "values":{"af_session":""}})");
    // An empty text is shown as a pair of quotes, so that it does not look like a missing value.
    EXPECT_EQ(DescribeEvent("attribution", s),
              "2026-12-23 11:21:01.123  attribution af_app_session values.af_session=\"\"");
    // A whole number loses its decimal part, 2.0 becoming 2, and the sequence number is left out
    // like the id.
    EXPECT_EQ(DescribeEvent("analytics", d), "2026-12-23 11:21:01.123  analytics   design name=AppLaunch value=2");
}

TEST_F(EventFileTest, TheDeveloperKeyNeverReachesTheRecordOrTheLog) {
    // Capturing starts before Initialize, the call that receives the key, so messages from every
    // step are searched.
    LogCapture log;
    AttributionService& attribution = AttributionService::Current();
    attribution.Initialize("dev-key-5ecret", "id123", nullptr);
    attribution.Start();
    attribution.SendEvent("af_app_install2", {{"af_install", ""}});
    EXPECT_TRUE(attribution.HasDeveloperKey());
    // Only the distinctive end of the key is looked for, so a shortened or partly masked form that
    // still shows it would be found too.
    EXPECT_EQ(Text("attribution/events.jsonl").find("5ecret"), std::string::npos);
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find("5ecret"), std::string::npos) << entry.text;
}

}  // namespace services_test
