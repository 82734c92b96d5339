/*
 * Simulates ads by spawning a panel and turning its closing event into the caller's callback.
 * Interstitials and rewarded videos share ShowPanel and differ only in lock time and kind. Their
 * callback comes later, from the event, unless the panel cannot be made, whereas the banner calls
 * set the facade's state and call back before returning.
 */
#include "publisher/DebugAdvertisementManager.h"

#include <memory>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "publisher/AdvertisementManager.h"
#include "publisher/DebugInterstitial.h"
#include "publisher/PellkinSDK.h"

namespace Pellkin::VorloSDK::Advertisement {

void DebugAdvertisementManager::Initialize() {
    IsInitialized(true);
    engine::Log::Info("Debug advertisement manager in use, nothing to initialize");
}

// The kind travels as an int, so the header needs no declaration of InterstitialDebugType; it is
// cast back below.
void DebugAdvertisementManager::ShowPanel(float lock, int type, ShownCallback onClosed) {
    auto* tmpl = engine::Resources::Load<engine::SceneObject>(kPanelTemplate);
    engine::SceneObject* panel = tmpl ? engine::World::Current().Spawn(*tmpl) : nullptr;
    DebugInterstitial* interstitial = panel ? panel->Get<DebugInterstitial>() : nullptr;
    if (!interstitial) {
        // Every show ends in its callback, this one too.
        engine::Log::Error(engine::Resources::DisplayName(kPanelTemplate) +
                           (tmpl ? ": no DebugInterstitial at its root" : ": no such template") +
                           "; the ad is reported as not shown");
        // A panel without its DebugInterstitial has nothing to report its closing, so it is
        // removed before the failure is passed on.
        if (panel) engine::Destroy(panel);
        if (onClosed) onClosed(false);
        return;
    }
    interstitial->Initialize(lock, static_cast<InterstitialDebugType>(type));
    // One-shot: the handler takes itself off before anything else runs.
    auto token = std::make_shared<engine::Event<bool>::Token>(0);
    // The handler's token exists only once Add has returned, after the lambda has made its
    // captures. Sharing it through a pointer lets the handler read the final value instead of a
    // copied 0.
    engine::Ref<engine::SceneObject> instance(panel);
    engine::Ref<DebugInterstitial> source(interstitial);
    *token = interstitial->OnInterstitialClosed.Add([token, instance, source, onClosed](bool success) {
        if (DebugInterstitial* s = source.Get()) s->OnInterstitialClosed.Remove(*token);
        if (onClosed) onClosed(success);
        // The callback has run by now and may itself have destroyed the panel; the Ref then reads
        // as none and nothing is destroyed twice.
        if (engine::SceneObject* p = instance.Get()) engine::Destroy(p);
    });
}

void DebugAdvertisementManager::ShowInterstitial(ShownCallback onShown) {
    ShowPanel(kInterstitialLock, static_cast<int>(InterstitialDebugType::Interstitial), std::move(onShown));
}

void DebugAdvertisementManager::ShowRewardedVideo(ShownCallback onRewardedFinished) {
    ShowPanel(kRewardedVideoLock, static_cast<int>(InterstitialDebugType::RewardedVideo),
              std::move(onRewardedFinished));
}

// The callback runs even when there is no facade to update, so a caller waiting on it is not left
// hanging.
void DebugAdvertisementManager::ShowBanner(DoneCallback onShown) {
    if (auto* ads = PellkinSDK::Advertisement()) ads->BannerDisplayed(true);
    if (onShown) onShown();
}

void DebugAdvertisementManager::HideBanner(DoneCallback onHidden) {
    if (auto* ads = PellkinSDK::Advertisement()) ads->BannerDisplayed(false);
    if (onHidden) onHidden();
}

void DebugAdvertisementManager::ShowTestSuite() { engine::Log::Warning("Editor cannot show mediation test"); }

// The consent answer is ignored, and the log line is the whole effect.
void DebugAdvertisementManager::RefreshUserConsent(bool) {
    engine::Log::Warning("Mediation GDPR updated, re-fetching Banners/Inters/Rewarded!");
}

}  // namespace Pellkin::VorloSDK::Advertisement
