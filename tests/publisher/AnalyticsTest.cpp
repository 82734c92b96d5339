// The analytics facade: level trackers, the internal manager's fan-out to
// the analytics and attribution adapters, the launch reports and what
// reaches each service's record.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/AttributionService.h"
#include "engine/storage/StoredSettings.h"
#include "publisher/AnalyticsManager.h"
#include "publisher/PellkinSDK.h"
#include "publisher/SDKSetup.h"
#include "publisher/internal/AnalyticsManager.h"
#include "publisher/internal/IAnalyticsManager.h"
#include "publisher/internal/PellkinInternal.h"
#include "tests/publisher/PublisherFixture.h"

namespace publisher_test {

using namespace engine;
using Pellkin::Internal::PellkinInternal;
using Pellkin::VorloSDK::PellkinSDK;
using Pellkin::VorloSDK::SDKSetup;
using Pellkin::VorloSDK::Analytics::ILevel;
using Pellkin::VorloSDK::Analytics::Level;
using Json = services::EventFields;

// An event without a value lacks the key altogether, which is not the same as a value of 0: Skip
// is expected with 0, CustomEvent("Boss") with no value.
Json Design(const std::string& name) { return {{"event", "design"}, {"name", name}}; }
Json Design(const std::string& name, double value) { return {{"event", "design"}, {"name", name}, {"value", value}}; }
// A start carries no score. The other statuses are expected with score 0, which is what the
// trackers send in these tests.
Json Progression(const std::string& status, const std::string& level) {
    Json e = {{"event", "progression"}, {"status", status}, {"level", level}};
    if (status != "Start") e["score"] = 0;
    return e;
}
Json Attribution(const std::string& name, Json values) { return {{"event", name}, {"values", values}}; }

// Fixture for the analytics tests. Launch already records two analytics and two attribution events
// on a first start, so many tests skip two entries or expect a size of 2 before looking at their
// own events.
class AnalyticsTest : public PublisherTest {
protected:
    // The layer as the game starts it, with its start-up messages kept out
    // of the output.
    void Launch() {
        LogCapture quiet;
        SDKSetup::SetupSDK();
    }
    Pellkin::VorloSDK::Analytics::AnalyticsManager& Facade() { return *PellkinSDK::Analytics(); }
    // Puts the real clock at `seconds` since start.
    void RealTime(double seconds) {
        m_now = seconds;
        // The source reads m_now through this on each call, so it must not be used once the
        // fixture is gone.
        Time::RealTimeSource([this] { return m_now; });
    }

    double m_now = 0;
};

// FormatName is static, so no world or launch is needed. A key made only of digits is filled up to
// four places and never cut, as "12345" shows. A sign or a letter turns the padding off, and the
// empty key counts as digits and becomes four zeros.
TEST(TrackerName, DigitsArePaddedToFourAndAnythingElseIsKept) {
    struct Case {
        const char* key;
        const char* name;
    };
    for (const Case& c :
         {Case{"7", "Level_0007"}, Case{"123", "Level_0123"}, Case{"12345", "Level_12345"}, Case{"-5", "Level_-5"},
          Case{"Boss", "Level_Boss"}, Case{"", "Level_0000"}, Case{"0042", "Level_0042"}, Case{"7a", "Level_7a"}})
        EXPECT_EQ(Level::FormatName(c.key), c.name) << "key '" << c.key << "'";
}

// Trackers are kept by the text of their key. The number 7 and the text "7" give the same key,
// while "07" gets its own tracker even though both are reported as Level_0007.
TEST_F(AnalyticsTest, TrackersAreReusedByNumberAndByText) {
    Launch();
    ILevel& three = Facade().GetLevel(3);
    EXPECT_EQ(&Facade().GetLevel(3), &three);
    // The cast relies on the facade handing out Level objects behind ILevel.
    EXPECT_EQ(static_cast<Level&>(three).FormattedLevelNumber(), "Level_0003");
    EXPECT_EQ(&Facade().GetLevel("7"), &Facade().GetLevel(7));
    EXPECT_NE(&Facade().GetLevel("07"), &Facade().GetLevel(7));  // another key, though the same name
}

TEST_F(AnalyticsTest, FirstLaunchReportsTheInstallAndTheSessionAndLaterLaunchesOnlyTheSession) {
    Launch();
    EXPECT_EQ(Bare("analytics"), (std::vector<Json>{Design("FirstAppLaunch"), Design("AppLaunch", 1)}));
    EXPECT_EQ(Bare("attribution"), (std::vector<Json>{Attribution("af_app_install2", {{"af_install", ""}}),
                                                      Attribution("af_app_session", {{"af_session", ""}})}));
    EXPECT_EQ(Bare("social"), (std::vector<Json>{{{"event", "app_activation"}}}));
    StoredSettings& settings = StoredSettings::Shared();
    EXPECT_EQ(settings.GetInt("AppInstalledEventFired"), 1);
    // The default of 1 makes a key that was never written fail this check; only a stored 0 passes.
    EXPECT_EQ(settings.GetInt("FirstLaunch", 1), 0);
    EXPECT_EQ(settings.GetInt("SessionCount"), 1);

    // The records of the first launch stay in place across the relaunch, so the slices below skip
    // its two events. The stored settings stay too, which is how the second launch knows that the
    // install was reported.
    Relaunch();
    Launch();
    std::vector<Json> analytics = Bare("analytics");
    std::vector<Json> attribution = Bare("attribution");
    EXPECT_EQ(std::vector<Json>(analytics.begin() + 2, analytics.end()), (std::vector<Json>{Design("AppLaunch", 2)}));
    EXPECT_EQ(std::vector<Json>(attribution.begin() + 2, attribution.end()),
              (std::vector<Json>{Attribution("af_app_session", {{"af_session", ""}})}));
    EXPECT_EQ(Bare("social").size(), 2u);
    EXPECT_EQ(settings.GetInt("SessionCount"), 2);
}

// Only the install flag is set beforehand. That alone holds back the install report to both
// services, and the session is still counted from 1.
TEST_F(AnalyticsTest, TheInstallGateDecidesBeforeTheFirstLaunchKey) {
    StoredSettings::Shared().SetInt("AppInstalledEventFired", 1);
    Launch();
    EXPECT_EQ(Bare("analytics"), (std::vector<Json>{Design("AppLaunch", 1)}));
    EXPECT_EQ(Bare("attribution"), (std::vector<Json>{Attribution("af_app_session", {{"af_session", ""}})}));
    // The absent key shows that the first-launch branch was not entered at all; a normal first
    // launch writes 0 there.
    EXPECT_FALSE(StoredSettings::Shared().HasKey("FirstLaunch"));
}

TEST_F(AnalyticsTest, ProgressionIsTimedOnTheRealClockAndReachesOnlyTheAnalyticsService) {
    Launch();
    Time::TimeScale(0.25f);  // game time is not what is measured
    RealTime(10);
    LogCapture log;
    Facade().GetLevel(3).ProgressionStart();
    // 42.5 minus the start at 10 gives the 32.5 s expected below. These values are exact in
    // binary, so comparing for equality works.
    RealTime(42.5);
    Facade().GetLevel(3).ProgressionComplete();

    std::vector<Json> analytics = Bare("analytics");
    // Two launch events, then start, complete and the time. It also guards the step of two past
    // begin on the next line.
    ASSERT_EQ(analytics.size(), 5u);
    EXPECT_EQ(std::vector<Json>(analytics.begin() + 2, analytics.end()),
              (std::vector<Json>{Progression("Start", "Level_0003"), Progression("Complete", "Level_0003"),
                                 Design("Time:Level_0003", 32.5)}));
    EXPECT_EQ(Bare("attribution").size(), 2u);  // the launch reports only
    // The attribution adapter does receive these reports and notes each one in a debug line
    // instead of recording it. The three lines match start, complete and the time event.
    EXPECT_EQ(log.CountOf(LogKind::Debug, "LevelStarted event is not used by the attribution service"), 1);
    EXPECT_EQ(log.CountOf(LogKind::Debug, "LevelPassed event is not used by the attribution service"), 1);
    EXPECT_EQ(log.CountOf(LogKind::Debug, "CustomEvent event is not used by the attribution service"), 1);
}

// With no ProgressionStart the start time counts as 0, so the whole 12.25 s of the real clock is
// reported along with the failure.
TEST_F(AnalyticsTest, AFailureWithoutAStartReportsTheTimeSinceTheApplicationStarted) {
    Launch();
    RealTime(12.25);
    LogCapture quiet;
    Facade().GetLevel(9).ProgressionFailed();
    std::vector<Json> analytics = Bare("analytics");
    EXPECT_EQ(std::vector<Json>(analytics.begin() + 2, analytics.end()),
              (std::vector<Json>{Progression("Fail", "Level_0009"), Design("Time:Level_0009", 12.25)}));
}

// Each row lists exactly what one operation adds to the analytics record, in order. EarnMoney
// sends two events, Reset sends a plain 0, and operations return the tracker so that calls can be
// chained.
TEST_F(AnalyticsTest, EveryTrackerOperationSendsItsDesignEvents) {
    Launch();
    struct Case {
        const char* what;
        std::function<void(ILevel&)> call;
        std::vector<Json> sent;
    };
    const std::vector<Case> cases = {
            {"Score", [](ILevel& l) { l.Score(5); }, {Design("Level_0007", 5)}},
            {"Reset", [](ILevel& l) { l.Reset(); }, {Design("Level_0007", 0)}},
            {"Progression", [](ILevel& l) { l.Progression(40); }, {Design("Progression:Level_0007", 40)}},
            {"EarnMoney",
             [](ILevel& l) { l.EarnMoney(3, 10); },
             {Design("ClaimableMoney:Level_0007", 3), Design("TotalMoney:Level_0007", 10)}},
            {"Skip", [](ILevel& l) { l.Skip(); }, {Design("Skip:Level_0007", 0)}},
            {"CustomEvent", [](ILevel& l) { l.CustomEvent("Boss"); }, {Design("Level_0007:Boss")}},
            {"CustomEvent with a value",
             [](ILevel& l) { l.CustomEvent("Coins", 2.5f); },
             {Design("Level_0007:Coins", 2.5)}},
            {"chained", [](ILevel& l) { l.Score(1).Skip(); }, {Design("Level_0007", 1), Design("Skip:Level_0007", 0)}},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        // Events pile up over the rows, so the size before the call marks where this row's own
        // events begin.
        std::size_t before = Bare("analytics").size();
        // All rows get the same tracker for level 7, because the facade reuses it.
        c.call(Facade().GetLevel(7));
        std::vector<Json> analytics = Bare("analytics");
        EXPECT_EQ(std::vector<Json>(analytics.begin() + before, analytics.end()), c.sent) << c.what;
    }
    // Still the two launch events: no tracker operation in the table reached the attribution
    // record.
    EXPECT_EQ(Bare("attribution").size(), 2u);
}

TEST_F(AnalyticsTest, AdReportsReachBothServicesWithTheirPlacements) {
    Launch();
    struct Case {
        // The three ad reports share one signature, so a single table can call each of them
        // through a member pointer.
        void (Pellkin::Internal::Analytics::AnalyticsManager::*report)(const std::string&, const std::string&,
                                                                       const std::string&, const std::string&);
        const char* adType;
        const char* event;
        const char* placement;
    };
    using Internal = Pellkin::Internal::Analytics::AnalyticsManager;
    for (const Case& c : {Case{&Internal::InterstitialShowed, "Interstitial", "af_ads_watched", "INTERSTITIAL"},
                          Case{&Internal::RewardVideoValidated, "RewardedVideo", "af_ads_watched", "REWARD_VIDEO"},
                          Case{&Internal::BannerLoaded, "Banner", "af_ads_banner_watched", "BANNER"}}) {
        // Without revenue data (what the ads manager sends), then with it.
        (PellkinInternal::Analytics().*c.report)("", "", "", "");
        (PellkinInternal::Analytics().*c.report)("0.0042", "unit-1", "FR", "net");
        std::vector<Json> attribution = Bare("attribution");
        ASSERT_GE(attribution.size(), 2u);
        // The report with empty strings is the second to last. Empty revenue data leaves those
        // fields out instead of sending them blank.
        EXPECT_EQ(attribution[attribution.size() - 2], Attribution(c.event, {{"af_placement", c.placement}}));
        EXPECT_EQ(attribution.back(), Attribution(c.event, {{"af_placement", c.placement},
                                                            {"af_revenue", "0.0042"},
                                                            {"af_ad_unit_identifier", "unit-1"},
                                                            {"af_country_code", "FR"},
                                                            {"af_network_name", "net"}}));
        // The analytics event is the same for both calls, so the revenue data goes to attribution
        // only.
        Json ad = {{"event", "ad"},
                   {"action", "Show"},
                   {"adType", c.adType},
                   {"sdk", "default"},
                   {"placement", "default"}};
        std::vector<Json> analytics = Bare("analytics");
        EXPECT_EQ(std::vector<Json>(analytics.end() - 2, analytics.end()), (std::vector<Json>{ad, ad}));
    }
}

// Leaves out Launch on purpose. The level and custom events are dropped, not kept for later, while
// the ad event passes without Initialize. The list is compared as a whole, so either of the first
// two getting through would fail the test.
TEST_F(AnalyticsTest, BeforeInitializeOnlyAdEventsReachTheAnalyticsService) {
    PellkinInternal::Analytics().LevelStarted("Level_0001");
    PellkinInternal::Analytics().CustomEvent("Design", 1);
    PellkinInternal::Analytics().BannerLoaded("", "", "", "");
    EXPECT_EQ(Bare("analytics"), (std::vector<Json>{{{"event", "ad"},
                                                     {"action", "Show"},
                                                     {"adType", "Banner"},
                                                     {"sdk", "default"},
                                                     {"placement", "default"}}}));
}

TEST_F(AnalyticsTest, TheTrackingAnswerIsAnnouncedAndSentToAttributionOnly) {
    Launch();
    LogCapture log;
    PellkinInternal::Analytics().SendAttResult("authorized");
    EXPECT_EQ(log.CountOf(LogKind::Info, "tracking permission result"), 1);
    EXPECT_EQ(Bare("attribution").back(), Attribution("af_optin_att2", {{"af_value", "authorized"}}));
    // Unchanged from the two launch events, so the answer did not go to analytics.
    EXPECT_EQ(Bare("analytics").size(), 2u);
}

// Records each report and whether the analytics service had it already.
class ProbeAdapter : public Component, public Pellkin::Internal::Analytics::IAnalyticsManager {
    TOLM_CLASS(ProbeAdapter, Component)
public:
    std::vector<std::string> calls;
    // Must be set before the first report: Note calls it without a check, and an empty
    // std::function throws.
    std::function<std::size_t()> analyticsEvents;
    // Runs parallel to calls: the entry at an index is the number of analytics events that existed
    // when the call at that index came in.
    std::vector<std::size_t> seenBefore;

    bool IsInitialized() const override { return true; }
    // The setter is ignored, so the probe counts as initialized throughout, and yet its Initialize
    // is still called and noted.
    void IsInitialized(bool) override {}
    void Initialize() override { Note("Initialize"); }
    void InterstitialShowed(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void RewardVideoValidated(const std::string&, const std::string&, const std::string&, const std::string&) override {
    }
    void BannerLoaded(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void ApplicationInstalled() override { Note("ApplicationInstalled"); }
    void ApplicationSession() override { Note("ApplicationSession"); }
    void SendAttResult(const std::string&) override {}
    void LevelStarted(const std::string& name) override { Note("LevelStarted " + name); }
    void LevelPassed(const std::string&, int) override {}
    void LevelFailed(const std::string&, int) override {}
    void CustomEvent(const std::string&) override {}
    void CustomEvent(const std::string&, float) override {}

private:
    void Note(const std::string& call) {
        calls.push_back(call);
        seenBefore.push_back(analyticsEvents());
    }
};
TOLM_REFLECT(ProbeAdapter, "publisher_test.ProbeAdapter") {}

// Initialize picks up the adapter it finds on the object named AttributionHost, so the host and
// its probe must exist before it runs. The test calls the internal manager itself instead of going
// through Launch.
TEST_F(AnalyticsTest, TheAdapterOnAttributionHostGetsEveryReportAfterTheAnalyticsAdapter) {
    SceneObject& host = World().CreateObject("AttributionHost", World().KeepAliveScene());
    auto* probe = host.Add<ProbeAdapter>();
    probe->analyticsEvents = [this] { return Events("analytics").size(); };
    LogCapture quiet;
    PellkinInternal::Analytics().Initialize();
    PellkinInternal::Analytics().LevelStarted("Level_0002");
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Initialize", "ApplicationInstalled", "ApplicationSession",
                                                      "LevelStarted Level_0002"}));
    // Each time the analytics adapter had already recorded its event.
    EXPECT_EQ(probe->seenBefore, (std::vector<std::size_t>{0, 1, 2, 3}));
    // The analytics adapter and the probe.
    EXPECT_EQ(PellkinInternal::Analytics().Adapters().size(), 2u);
}

// A missing host costs one error line and nothing more: the install and session events still reach
// analytics.
TEST_F(AnalyticsTest, WithoutAttributionHostTheAnalyticsAdapterStillReports) {
    LogCapture log;
    PellkinInternal::Analytics().Initialize();
    EXPECT_EQ(log.CountOf(LogKind::Error, "AttributionHost"), 1);
    EXPECT_EQ(Bare("analytics"), (std::vector<Json>{Design("FirstAppLaunch"), Design("AppLaunch", 1)}));
}

TEST_F(AnalyticsTest, NoKeyOrSecretReachesALogLineOrAnEventFile) {
    // Must match the values in the settings below, since the search at the end looks for these
    // exact texts.
    const std::vector<std::string> secrets = {"a-secret-1", "g-key-2", "token-3", "dev-key-4", "and-a-5", "gk-6"};
    Write("PellkinSettings", R"({"kind": "asset", "type": "Pellkin.Internal.GameInfos", "name": "PellkinSettings",
        "fields": {"IosConfiguration": {"AnalyticsSecretKey": "a-secret-1", "AnalyticsGameKey": "g-key-2",
                                        "SecondAttributionToken": "token-3", "AttributionApiKey": "dev-key-4"},
                   "AndroidConfiguration": {"AttributionApiKey": "and-a-5", "AnalyticsGameKey": "gk-6"}}})");
    // Opened before the setup and without Launch, whose own capture would take the start-up lines
    // that this test has to search.
    LogCapture log;
    SDKSetup::SetupSDK();
    // Shows that the settings were really loaded. Otherwise finding none of the values later would
    // prove nothing.
    ASSERT_NE(PellkinInternal::ConfigurationObject(), nullptr);
    // For the same reason, the attribution service must have been given its key.
    EXPECT_TRUE(services::AttributionService::Current().HasDeveloperKey());
    // Runs a level, an ad and the tracking answer, so that the log and the files hold more than
    // the launch reports.
    Facade().GetLevel(1).ProgressionStart().ProgressionComplete();
    PellkinInternal::Analytics().BannerLoaded("", "", "", "");
    PellkinInternal::Analytics().SendAttResult("denied");

    std::string files = FileText("analytics") + FileText("attribution") + FileText("social");
    // A search in empty text finds nothing and would pass for the wrong reason.
    ASSERT_FALSE(files.empty());
    for (const std::string& secret : secrets) {
        EXPECT_EQ(files.find(secret), std::string::npos) << secret;
        for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find(secret), std::string::npos) << entry.text;
    }
}

}  // namespace publisher_test
