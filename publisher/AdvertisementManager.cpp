/*
 * Passes ad requests on to the internal manager and keeps a background strip for the banner.
 * OnCreate prepares the strip once, hidden. A banner request goes through ShowBannerThen, which
 * starts a routine that polls for initialisation and only then calls the internal manager.
 * Callbacks that outlive the call hold a Ref to the facade and look it up again before touching
 * it.
 */
#include "publisher/AdvertisementManager.h"

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "publisher/internal/AdvertisementManager.h"
#include "publisher/internal/GameInfos.h"
#include "publisher/internal/PellkinInternal.h"

namespace Pellkin::VorloSDK::Advertisement {

using Internal::PellkinInternal;

TOLM_REFLECT(AdvertisementManager, "Pellkin.VorloSDK.Advertisement.AdvertisementManager") {}

void AdvertisementManager::OnCreate() {
    auto* tmpl = engine::Resources::Load<engine::SceneObject>(kBannerTemplate);
    if (!tmpl) {
        engine::Log::Error(engine::Resources::DisplayName(kBannerTemplate) +
                           ": no banner background template; banners show without a strip");
        // Leaves both refs empty; the code that uses them checks for that, so requests still go
        // through.
        return;
    }
    engine::World& world = engine::World::Current();
    engine::SceneObject* strip = world.Spawn(*tmpl);
    if (!strip) return;
    // Only a strip without a parent is kept alive on its own account.
    if (!strip->Parent()) world.KeepAlive(*strip);
    m_bannerBackground = strip;
    engine::Image* image = strip->GetInChildren<engine::Image>(true);
    m_bannerBackgroundImage = image;
    if (image) {
        image->HostRect()->SetSizeWithCurrentAnchors(
                engine::Axis::Vertical, static_cast<float>(PellkinInternal::ConfigurationConstants().BannerHeight));
    } else {
        engine::Log::Error(engine::Resources::DisplayName(kBannerTemplate) + " has no UI image to colour");
    }
    // Matches the initial false of _bannerDisplayed; otherwise the first BannerDisplayed(false)
    // would return early and leave the strip visible.
    strip->SetActive(false);
}

engine::SceneObject* AdvertisementManager::BannerBackground() const { return m_bannerBackground.Get(); }
engine::Image* AdvertisementManager::BannerBackroundImage() const { return m_bannerBackgroundImage.Get(); }

void AdvertisementManager::BannerDisplayed(bool displayed) {
    if (displayed == _bannerDisplayed) return;
    // The flag is stored even without a strip, so the getter still reports the last value set.
    _bannerDisplayed = displayed;
    if (engine::SceneObject* strip = m_bannerBackground.Get()) strip->SetActive(displayed);
}

void AdvertisementManager::Initialize() { PellkinInternal::Advertisement().Initialize(); }

bool AdvertisementManager::IsInterstitialAvailable() {
    return PellkinInternal::Advertisement().IsInterstitialAvailable();
}

bool AdvertisementManager::IsRewardedVideoAvailable() {
    return PellkinInternal::Advertisement().IsRewardedVideoAvailable();
}

void AdvertisementManager::ShowInterstitial(std::function<void(bool)> onDone) {
    PellkinInternal::Advertisement().ShowInterstitial(std::move(onDone));
}

void AdvertisementManager::ShowRewardedVideo(std::function<void(bool)> rewardedFinished) {
    PellkinInternal::Advertisement().ShowRewardedVideo(std::move(rewardedFinished));
}

void AdvertisementManager::ShowTestSuite() { PellkinInternal::Advertisement().ShowTestSuite(); }

void AdvertisementManager::ShowBannerThen(std::function<void()> afterShown) {
    // The routine and the banner's completion run later, so they capture a Ref and not a bare
    // pointer. The caller's callback is held by value and is called even when the facade is gone.
    engine::Ref<AdvertisementManager> self(this);
    StartRoutine(WaitUntilInitialized([self, afterShown] {
        PellkinInternal::Advertisement().ShowBanner([self, afterShown] {
            if (afterShown) afterShown();
            // The facade may be gone by the time a provider answers.
            if (AdvertisementManager* me = self.Get()) me->BannerDisplayed(false);
        });
    }));
}

void AdvertisementManager::ShowBanner(std::function<void()> onDone) { ShowBannerThen(std::move(onDone)); }

void AdvertisementManager::ShowBanner(engine::Color bannerColor, std::function<void()> onDone) {
    engine::Ref<AdvertisementManager> self(this);
    // The caller's onDone runs first, so a strip colour that it sets is overwritten by
    // bannerColor.
    ShowBannerThen([self, bannerColor, onDone] {
        if (onDone) onDone();
        if (AdvertisementManager* me = self.Get())
            if (engine::Image* image = me->BannerBackroundImage()) {
                image->color = bannerColor;
                // The colour is a plain field write, so the image is marked for its vertices to be
                // rebuilt.
                image->SetVerticesDirty();
            }
    });
}

void AdvertisementManager::HideBanner() {
    // No completion is passed, because the strip is hidden on the next line without waiting for an
    // answer.
    PellkinInternal::Advertisement().HideBanner(nullptr);
    BannerDisplayed(false);
}

// Checks before it waits, so an initialised provider costs no extra frame. The callback is taken
// by value because the coroutine keeps its own copy across suspensions; a reference could dangle
// by the time it resumes.
engine::Routine AdvertisementManager::WaitUntilInitialized(std::function<void()> onDone) {
    while (!PellkinInternal::Advertisement().IsSdkInitialized()) co_await engine::NextFrame{};
    if (onDone) onDone();
}

}  // namespace Pellkin::VorloSDK::Advertisement
