// The ads facade: the internal manager's answers without a provider, the
// public facade's banner strip, and the simulated provider with its panel.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "publisher/AdvertisementManager.h"
#include "publisher/DebugAdvertisementManager.h"
#include "publisher/DebugInterstitial.h"
#include "publisher/HideButton.h"
#include "publisher/PellkinSDK.h"
#include "publisher/SDKSetup.h"
#include "publisher/internal/AdvertisementManager.h"
#include "publisher/internal/PellkinInternal.h"
#include "tests/publisher/PublisherFixture.h"

namespace publisher_test {

using namespace engine;
using Pellkin::Internal::PellkinInternal;
using Pellkin::VorloSDK::PellkinSDK;
using Pellkin::VorloSDK::SDKSetup;
using Pellkin::VorloSDK::Advertisement::DebugAdvertisementManager;
using Pellkin::VorloSDK::Advertisement::DebugInterstitial;
using Pellkin::VorloSDK::Advertisement::HideButton;
using Internal = Pellkin::Internal::Advertisement::AdvertisementManager;

// Fixture for the ads tests. Tests that go through the facade call Launch first and then
// InstallSimulatedProvider when they want a provider. Tests of DebugAdvertisementManager itself
// build one locally and leave both managers out of the path.
class AdvertisementTest : public PublisherTest {
protected:
    AdvertisementTest() {
        // The panel as the game ships it.
        std::ifstream in(std::filesystem::path(TOLM_SOURCE_DIR) / "content/Debug/DebugInterstitial.json");
        // Read from the source tree on each run, so an edit to the shipped panel is tested as it
        // stands. A file that does not open gives an empty template here, and nothing stops in
        // this constructor.
        Write("Debug/DebugInterstitial", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    void Launch() {
        // The capture ends with this function, so one that a test opens after Launch starts with
        // no start-up lines in it.
        LogCapture quiet;
        SDKSetup::SetupSDK();
    }
    void InstallSimulatedProvider() {
        // The provider has to be in place before Initialize, which is what makes IsSdkInitialized
        // true. The internal manager owns it from here on.
        PellkinInternal::Advertisement().Provider(std::make_unique<DebugAdvertisementManager>());
        LogCapture quiet;
        PellkinSDK::Advertisement()->Initialize();
    }
    Pellkin::VorloSDK::Advertisement::AdvertisementManager& Ads() { return *PellkinSDK::Advertisement(); }
    // Looks the panels up afresh on each call. After an answer, tests run a frame before they
    // expect this list to be empty.
    std::vector<DebugInterstitial*> Panels() { return World().FindAll<DebugInterstitial>(); }
};

// Calls the internal manager directly and without Launch. Besides the answer, each row fixes its
// order against the log line: the Show calls answer first and log afterwards, while the
// availability queries have logged by the time they return.
TEST_F(AdvertisementTest, WithoutAProviderEveryRequestIsAnsweredThenLogged) {
    Internal& ads = PellkinInternal::Advertisement();
    struct Case {
        const char* what;
        std::function<void(LogCapture&, std::vector<std::string>&)> call;
        std::vector<std::string> answers;
        const char* message;  // nullptr: nothing logged
    };
    // Each callback notes its answer and how many lines were logged by then.
    auto note = [](LogCapture& log, std::vector<std::string>& out, const std::string& answer) {
        // The count is taken at the moment of the answer. ShowInterstitial calls back while the
        // log is still empty, giving "false after 0 lines", although one entry is there once the
        // call has returned.
        out.push_back(answer + " after " + std::to_string(log.Entries().size()) + " lines");
    };
    const std::vector<Case> cases = {
            {"Initialize", [&](LogCapture&, auto&) { ads.Initialize(); }, {}, Internal::kNotPresent},
            {"IsInterstitialAvailable",
             [&](LogCapture& log, auto& out) { note(log, out, ads.IsInterstitialAvailable() ? "true" : "false"); },
             {"false after 1 lines"},
             Internal::kNotPresent},
            {"IsRewardedVideoAvailable",
             [&](LogCapture& log, auto& out) { note(log, out, ads.IsRewardedVideoAvailable() ? "true" : "false"); },
             {"false after 1 lines"},
             Internal::kNotPresent},
            {"ShowInterstitial",
             [&](LogCapture& log, auto& out) {
                 ads.ShowInterstitial([&](bool shown) { note(log, out, shown ? "true" : "false"); });
             },
             {"false after 0 lines"},
             "Advertisement configuration not present"},
            {"ShowRewardedVideo",
             [&](LogCapture& log, auto& out) {
                 ads.ShowRewardedVideo([&](bool earned) { note(log, out, earned ? "true" : "false"); });
             },
             {"false after 0 lines"},
             "Advertisement configuration no present"},
            {"ShowBanner",
             [&](LogCapture& log, auto& out) { ads.ShowBanner([&] { note(log, out, "shown"); }); },
             {"shown after 0 lines"},
             Internal::kNotPresent},
            {"ShowTestSuite", [&](LogCapture&, auto&) { ads.ShowTestSuite(); }, {}, Internal::kNoPresent},
            {"HideBanner",
             [&](LogCapture& log, auto& out) { ads.HideBanner([&] { note(log, out, "hidden"); }); },
             {},
             nullptr},
            {"RefreshUserConsent", [&](LogCapture&, auto&) { ads.RefreshUserConsent(true); }, {}, nullptr},
            {"IsSdkInitialized",
             [&](LogCapture& log, auto& out) { note(log, out, ads.IsSdkInitialized() ? "true" : "false"); },
             {"false after 0 lines"},
             nullptr},
    };
    // HideBanner is the one row that passes a callback and expects no answer: without a provider
    // the internal manager neither calls it nor logs.
    for (const Case& c : cases) {
        // A fresh capture for each row, since the line counts in the answers start from zero.
        LogCapture log;
        std::vector<std::string> answers;
        c.call(log, answers);
        EXPECT_EQ(answers, c.answers) << c.what;
        if (c.message) {
            // Must be an ASSERT, because the next lines index the first entry.
            ASSERT_EQ(log.Entries().size(), 1u) << c.what;
            // Compared as a whole, so the small differences in wording between the rows are fixed
            // too.
            EXPECT_EQ(log.Entries()[0].text, c.message) << c.what;
            EXPECT_EQ(log.Entries()[0].kind, LogKind::Info) << c.what;
        } else {
            EXPECT_TRUE(log.Entries().empty()) << c.what;
        }
    }
}

// The facade differs from the internal manager here. The manager answers ShowBanner at once
// without a provider, while the facade drops the request and neither overload ever calls back.
TEST_F(AdvertisementTest, WithoutAProviderTheBannerNeverShows) {
    Launch();
    LogCapture log;
    int done = 0;
    Ads().ShowBanner([&] { ++done; });
    Ads().ShowBanner(Color::red, [&] { ++done; });
    // Leaves time for an answer that might come in a later frame.
    Seconds(2);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(Ads().BannerDisplayed());
    EXPECT_FALSE(Ads().BannerBackground()->ActiveSelf());
    // The manager logs one line for a ShowBanner without a provider, so an empty log shows that
    // the request stopped at the facade.
    EXPECT_TRUE(log.Entries().empty());           // the internal manager was never asked
    EXPECT_EQ(Events("attribution").size(), 2u);  // the launch reports only
}

// The facade answers false by itself although the provider reports an interstitial as available.
// DebugAdvertisementManager does open a panel when asked directly, so the missing panel shows that
// it was not asked.
TEST_F(AdvertisementTest, AnInstalledProviderIsNeverAskedForAnInterstitial) {
    Launch();
    InstallSimulatedProvider();
    EXPECT_TRUE(PellkinInternal::Advertisement().IsSdkInitialized());
    EXPECT_TRUE(Ads().IsInterstitialAvailable());
    LogCapture log;
    std::vector<bool> answers;
    Ads().ShowInterstitial([&](bool shown) { answers.push_back(shown); });
    // Checked before any frame runs: the answer arrives inside the call.
    EXPECT_EQ(answers, std::vector<bool>{false});
    Frames(2);
    EXPECT_TRUE(Panels().empty());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AdvertisementTest, ARewardedVideoReachesTheProviderAndItsAnswerComesBack) {
    Launch();
    InstallSimulatedProvider();
    std::vector<bool> answers;
    Ads().ShowRewardedVideo([&](bool earned) { answers.push_back(earned); });
    ASSERT_EQ(Panels().size(), 1u);
    DebugInterstitial* panel = Panels()[0];
    EXPECT_EQ(panel->InterstitialText()->Text(),
              "This is a rewarded video debug UI for Editor Preview Purpose \n Hide Timer : 7s");
    EXPECT_EQ(panel->Host().Get<Canvas>()->sortingOrder, 10);
    // Just past the 7 s lock. The end of the timer unlocks the button but answers nothing; only
    // the click does.
    Seconds(7.1);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(panel->GetHideButton()->Host().Get<Button>()->Click());
    EXPECT_EQ(answers, std::vector<bool>{true});
    Frames(1);
    EXPECT_TRUE(Panels().empty());

    // The failure path of the contract answers false, once.
    Ads().ShowRewardedVideo([&](bool earned) { answers.push_back(earned); });
    DebugInterstitial* failing = Panels()[0];
    // No frame runs between the two calls, so the panel pointer is still good for the second. That
    // one adds no answer: the list holds true from the first video and a single false from this
    // one.
    failing->MarkInterstitialAsFail();
    failing->MarkInterstitialAsFail();  // its handler went with the first answer
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST_F(AdvertisementTest, TheHideButtonIsLockedForItsTimeWhileItsFillGrowsLinearly) {
    Launch();
    struct Case {
        bool rewarded;
        float lock;
        const char* text;
    };
    // The lock time and the text depend on the kind of ad: 3 s for an interstitial, 7 s for a
    // rewarded video.
    for (const Case& c :
         {Case{false, 3, "This is an interstitial debug UI for Editor Preview Purpose\n Hide Timer : 3s"},
          Case{true, 7, "This is a rewarded video debug UI for Editor Preview Purpose \n Hide Timer : 7s"}}) {
        DebugAdvertisementManager provider;
        int answers = 0;
        if (c.rewarded)
            provider.ShowRewardedVideo([&](bool) { ++answers; });
        else
            provider.ShowInterstitial([&](bool) { ++answers; });
        ASSERT_EQ(Panels().size(), 1u);
        DebugInterstitial* panel = Panels()[0];
        EXPECT_EQ(panel->InterstitialText()->Text(), c.text);
        HideButton* hide = panel->GetHideButton();
        Button* button = hide->Host().Get<Button>();
        Image* fill = hide->HideImage.Get();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->type, ImageType::Filled);
        EXPECT_EQ(fill->fillAmount, 0);

        double elapsed = 0;
        for (double share : {0.25, 0.5, 0.75, 0.98}) {
            // Seconds takes a step, not a point in time, so the time already run is subtracted.
            // For the 7 s lock the steps are 1.75, 1.75, 1.75 and 1.61 s.
            Seconds(share * c.lock - elapsed);
            elapsed = share * c.lock;
            // The tolerance is the growth of one frame at 60 Hz plus a little rounding: about
            // 0.0057 for 3 s and 0.0025 for 7 s.
            EXPECT_NEAR(fill->fillAmount, share, 1.0 / 60 / c.lock + 1e-4) << c.lock << " s at " << share;
            // Click returns false while the button is locked, even at 98 percent of the time.
            EXPECT_FALSE(button->Click()) << c.lock << " s at " << share;
        }
        // Goes to 1.03 times the lock, 3.09 s or 7.21 s, so the fill must stop at 1 and not run
        // past it.
        Seconds(0.05 * c.lock);
        EXPECT_FLOAT_EQ(fill->fillAmount, 1);
        EXPECT_EQ(answers, 0);
        EXPECT_TRUE(button->Click());
        EXPECT_EQ(answers, 1);
        Frames(1);
        EXPECT_TRUE(Panels().empty());
    }
}

TEST_F(AdvertisementTest, ABannerShownThroughTheFacadeEndsWithItsStripHidden) {
    Launch();
    InstallSimulatedProvider();
    Image* strip = Ads().BannerBackroundImage();
    ASSERT_NE(strip, nullptr);
    // Kept so that the callback can prove it runs before the new colour is set.
    Color before = strip->color;
    int done = 0;
    Ads().ShowBanner(Color::red, [&] {
        ++done;
        // The provider showed it; the colour comes after this callback.
        EXPECT_TRUE(Ads().BannerDisplayed());
        EXPECT_EQ(strip->color, before);
    });
    // No frame has run: the callback, the colour and the hiding of the strip all happen before
    // ShowBanner returns.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(strip->color, Color::red);
    EXPECT_FALSE(Ads().BannerDisplayed());
    EXPECT_FALSE(Ads().BannerBackground()->ActiveSelf());

    // Each shown banner was reported to both services.
    EXPECT_EQ(Bare("attribution").back(),
              services::EventFields({{"event", "af_ads_banner_watched"}, {"values", {{"af_placement", "BANNER"}}}}));
    EXPECT_EQ(Bare("analytics").back()["adType"], "Banner");
}

TEST_F(AdvertisementTest, BannerDisplayedTouchesTheStripOnlyWhenItChanges) {
    Launch();
    SceneObject* strip = Ads().BannerBackground();
    strip->SetActive(true);  // someone else's doing
    // The flag was already false, so this is no change and the strip stays as the line above left
    // it. Only the switch to true and back below reaches the strip.
    Ads().BannerDisplayed(false);
    EXPECT_TRUE(strip->ActiveSelf());
    Ads().BannerDisplayed(true);
    Ads().BannerDisplayed(false);
    EXPECT_FALSE(strip->ActiveSelf());

    Ads().BannerDisplayed(true);
    Ads().HideBanner();  // at once, without a provider
    EXPECT_FALSE(Ads().BannerDisplayed());
    EXPECT_FALSE(strip->ActiveSelf());
}

TEST_F(AdvertisementTest, TheSimulatedProviderWarnsWhatItCannotDo) {
    Launch();
    InstallSimulatedProvider();
    LogCapture log;
    Ads().ShowTestSuite();
    // Without a provider this call logs nothing, so the second warning must come from the
    // simulated one.
    PellkinInternal::Advertisement().RefreshUserConsent(false);
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].text, "Editor cannot show mediation test");
    EXPECT_EQ(log.Entries()[1].text, "Mediation GDPR updated, re-fetching Banners/Inters/Rewarded!");
    EXPECT_EQ(log.CountOf(LogKind::Warning), 2);
}

TEST_F(AdvertisementTest, APanelThatCannotBeShownIsAnsweredAsNotShown) {
    // Replaces the shipped panel before the provider asks for it. The root has no
    // DebugInterstitial on it, so there is nothing to show or click.
    Write("Debug/DebugInterstitial", R"({"kind": "template", "root": {"name": "Empty"}})");
    DebugAdvertisementManager provider;
    LogCapture log;
    std::vector<bool> answers;
    provider.ShowRewardedVideo([&](bool earned) { answers.push_back(earned); });
    // The caller still gets its one answer, at once, so it is not left waiting for a panel that
    // never opens. The error names the template.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(log.CountOf(LogKind::Error, "Debug/DebugInterstitial"), 1);
}

}  // namespace publisher_test
