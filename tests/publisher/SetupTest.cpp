// Start-up of the publisher layer: the persistent objects, the published
// facades, the configuration assets and the cross-promotion stub.

#include <gtest/gtest.h>

#include "engine/core/LifecycleHooks.h"
#include "engine/core/Log.h"
#include "engine/services/AnalyticsServiceHost.h"
#include "engine/services/AttributionService.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "publisher/AdvertisementManager.h"
#include "publisher/AnalyticsManager.h"
#include "publisher/CrossPromoManager.h"
#include "publisher/PellkinSDK.h"
#include "publisher/SDKSetup.h"
#include "publisher/internal/AdvertisementManager.h"
#include "publisher/internal/AttributionAdapter.h"
#include "publisher/internal/CrossPromoManager.h"
#include "publisher/internal/GameInfos.h"
#include "publisher/internal/PellkinInternal.h"
#include "tests/publisher/PublisherFixture.h"

namespace publisher_test {

using namespace engine;
using Pellkin::Internal::PellkinInternal;
using Pellkin::VorloSDK::PellkinSDK;
using Pellkin::VorloSDK::SDKSetup;

class SetupTest : public PublisherTest {
protected:
    // Searches only the roots of the keep-alive scene, not their children. The loop runs to its
    // end, so of two roots with one name the later is returned; no match gives null.
    SceneObject* Named(std::string_view name) {
        SceneObject* found = nullptr;
        for (SceneObject* root : World().KeepAliveScene().Roots())
            if (root->Name() == name) found = root;
        return found;
    }
};

TEST_F(SetupTest, TheStartUpHookMakesThePersistentObjectsAndPublishesTheFacades) {
    // Opened before the hooks run, so the counts at the end of the test cover the whole start-up.
    LogCapture log;
    StartupHooks::RunAll();

    // The names are compared as one ordered list, so an extra root, a missing one or a changed
    // order of creation each fails the test.
    std::vector<std::string> roots;
    for (SceneObject* root : World().KeepAliveScene().Roots()) roots.emplace_back(root->Name());
    // The strip is made while PellkinSDK is being added.
    EXPECT_EQ(roots, (std::vector<std::string>{"AttributionHost", "PellkinSDK", "BannerBackground", "AnalyticsHost"}));
    EXPECT_NE(Named("AttributionHost")->Get<Pellkin::Internal::Analytics::AttributionAdapter>(), nullptr);
    EXPECT_NE(Named("AnalyticsHost")->Get<services::AnalyticsServiceHost>(), nullptr);

    SceneObject* sdk = Named("PellkinSDK");
    // An assertion rather than an expectation, because the lines below dereference both pointers.
    ASSERT_NE(sdk, nullptr);
    ASSERT_NE(PellkinSDK::Instance(), nullptr);
    EXPECT_EQ(&PellkinSDK::Instance()->Host(), sdk);
    // Comparing addresses shows that each static accessor hands out the component on this very
    // object, not another instance of the same class.
    EXPECT_EQ(PellkinSDK::CrossPromo(), sdk->Get<Pellkin::VorloSDK::CrossPromo::CrossPromoManager>());
    EXPECT_EQ(PellkinSDK::Advertisement(), sdk->Get<Pellkin::VorloSDK::Advertisement::AdvertisementManager>());
    EXPECT_EQ(PellkinSDK::Analytics(), sdk->Get<Pellkin::VorloSDK::Analytics::AnalyticsManager>());
    EXPECT_EQ(PellkinInternal::CrossPromo(), sdk->Get<Pellkin::Internal::CrossPromo::CrossPromoManager>());
    // The equality above would also hold with null on both sides; this rules that out.
    EXPECT_NE(PellkinInternal::CrossPromo(), nullptr);

    // Ads were initialised (no provider), then analytics (the launch reports).
    EXPECT_EQ(log.CountOf(LogKind::Info, "Advertisement configuration not present"), 1);
    EXPECT_EQ(Events("analytics").size(), 2u);
    EXPECT_EQ(log.CountOf(LogKind::Error), 0);
    EXPECT_EQ(log.CountOf(LogKind::Warning), 0);
}

TEST_F(SetupTest, ASecondSetupChangesNothing) {
    LogCapture log;
    SDKSetup::SetupSDK();
    PellkinSDK* first = PellkinSDK::Instance();
    // Counted between the two calls, so a second set of persistent objects would show as a larger
    // number even if Instance() still returned the first.
    std::size_t roots = World().KeepAliveScene().Roots().size();
    SDKSetup::SetupSDK();
    EXPECT_EQ(PellkinSDK::Instance(), first);
    EXPECT_EQ(World().KeepAliveScene().Roots().size(), roots);
    // Still the two events of the first setup: the second call sends no further launch reports.
    EXPECT_EQ(Events("analytics").size(), 2u);
}

TEST_F(SetupTest, WithoutAssetsTheDefaultsApplyAndTheStripIs168High) {
    LogCapture log;
    SDKSetup::SetupSDK();
    // The two configurations differ when their asset is absent: the settings object is null, while
    // the constants can still be read and hold their defaults.
    EXPECT_EQ(PellkinInternal::ConfigurationObject(), nullptr);
    EXPECT_EQ(PellkinInternal::ConfigurationConstants().InterstitialDelay, 30);
    EXPECT_EQ(PellkinInternal::ConfigurationConstants().BannerHeight, 168);
    EXPECT_FALSE(services::AttributionService::Current().HasDeveloperKey());

    Image* strip = PellkinSDK::Advertisement()->BannerBackroundImage();
    ASSERT_NE(strip, nullptr);
    // The fixture's template makes the strip 50 high, so 168 can only come from setup applying the
    // BannerHeight constant to it.
    EXPECT_EQ(strip->HostRect()->SizeDelta().y, 168);
    // The strip exists after setup but starts inactive.
    EXPECT_FALSE(PellkinSDK::Advertisement()->BannerBackground()->ActiveSelf());
}

TEST_F(SetupTest, TheAssetsComeFromContentByName) {
    // Both assets are written before SetupSDK, which reads them while it builds the objects; the
    // strip's height, for one, is taken from the constants at that point.
    Write("PellkinConstants", R"({"kind": "asset", "type": "Pellkin.Internal.PellkinCustomConstants",
                                  "name": "PellkinConstants", "fields": {"InterstitialDelay": 45, "BannerHeight": 200}})");
    Write("PellkinSettings", R"({"kind": "asset", "type": "Pellkin.Internal.GameInfos", "name": "PellkinSettings",
        "fields": {"StudioName": "Studio", "GameName": "Game", "GameId": 12,
                   "IosConfiguration": {"AttributionApiKey": "ios-key", "AttributionAppId": "id42",
                       "AndroidManifestValues": [{"ManifestType": 1, "Name": "n", "Value": "v"}],
                       "MediationAdapters": [{"AdapterName": "A", "IosPackages": ["p"], "AndroidPackages": []}]},
                   "AndroidConfiguration": {"AttributionApiKey": "android-key"},
                   "SKAdNetworksId": ["x.skadnetwork"],
                   "UnrecommendedEngineVersions": [{"Min": "1.0", "Max": "1.2"}]}})");
    LogCapture log;
    SDKSetup::SetupSDK();
    EXPECT_EQ(log.CountOf(LogKind::Error), 0);

    Pellkin::Internal::GameInfos* settings = PellkinInternal::ConfigurationObject();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GameName, "Game");
    // This BannerHeight belongs to the settings and is separate from the constant of the same
    // name, which the asset above sets to 200.
    EXPECT_EQ(settings->BannerHeight, 180);  // its default
    // This desktop build reads the iOS record, as every platform but Android.
    EXPECT_EQ(&settings->GetConfigurationForCurrentPlatform(), &settings->IosConfiguration);
    EXPECT_EQ(settings->IosConfiguration.MediationAdapters.at(0).IosPackages, std::vector<std::string>{"p"});
    // The same check is false in the test without assets, so the key came from the settings file.
    // It tells that a key is set, not which one.
    EXPECT_TRUE(services::AttributionService::Current().HasDeveloperKey());
    // The ads manager was made before the settings were loaded.
    EXPECT_EQ(PellkinInternal::Advertisement().Configuration(), nullptr);

    EXPECT_EQ(PellkinInternal::ConfigurationConstants().InterstitialDelay, 45);
    // Neither the template's 50 nor the settings' 180: the strip follows the constants asset.
    EXPECT_EQ(PellkinSDK::Advertisement()->BannerBackroundImage()->HostRect()->SizeDelta().y, 200);
}

TEST_F(SetupTest, AnAssetOfAnotherClassIsReportedAndNotUsed) {
    // The file is found under the requested name and its type is a real one, but GameInfos is not
    // the class the constants are read as.
    Write("PellkinConstants", R"({"kind": "asset", "type": "Pellkin.Internal.GameInfos", "name": "PellkinConstants"})");
    LogCapture log;
    // No setup is run here: reading the constants is enough to load the asset, report the mismatch
    // and fall back to the default 168.
    EXPECT_EQ(PellkinInternal::ConfigurationConstants().BannerHeight, 168);
    EXPECT_EQ(log.CountOf(LogKind::Error, "PellkinConstants"), 1);
}

TEST_F(SetupTest, TheCrossPromotionFacadeAnswersByDefaultAndNeverCallsBack) {
    {
        // Takes the start-up messages and closes with this block, so the capture opened below
        // holds only what the facade itself logs.
        LogCapture quiet;
        SDKSetup::SetupSDK();
    }
    auto& crossPromo = *PellkinSDK::CrossPromo();
    LogCapture log;
    EXPECT_TRUE(crossPromo.CheckGdprCountry());
    EXPECT_EQ(log.CountOf(LogKind::Info, "Cross Promo sdk is not imported, will return default value: true"), 1);
    // Asked again, it logs again, taking the count from 1 to 2: the message goes with each call,
    // not just the first.
    EXPECT_TRUE(crossPromo.CheckGdprCountry());
    EXPECT_EQ(log.CountOf(LogKind::Info, "Cross Promo sdk is not imported, will return default value: true"), 2);
    EXPECT_TRUE(crossPromo.GetGdprValue());

    int called = 0;
    // Each callback raises the same counter, so a single call from any of the three would make it
    // non-zero.
    crossPromo.Initialize([&] { ++called; });
    crossPromo.ShowGdpr([&] { ++called; });
    crossPromo.ShowInterstitial([&] { ++called; });
    crossPromo.ShowSquare();
    crossPromo.ShowSquare(1, 2);
    crossPromo.HideSquare();
    // Gives a callback put off to a later frame the chance to run before the counter is checked.
    Frames(3);
    EXPECT_EQ(called, 0);
    // The two entries are those of CheckGdprCountry, so GetGdprValue and the initialise, show and
    // hide calls logged nothing.
    EXPECT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(Pellkin::VorloSDK::CrossPromo::CrossPromoManager::DefaultSquarePosition, Vector2(400, 600));
}

}  // namespace publisher_test
