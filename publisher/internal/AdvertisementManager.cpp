/*
 * Puts one ads interface in front of an optional provider. Calls go to the installed provider when
 * there is one; without it the manager answers with a fixed result so that game code needs no null
 * checks of its own. Interstitial requests are the exception, answered here in both cases. Banner
 * completions pass through a wrapper that informs the analytics manager before the caller, which
 * ties this class to PellkinInternal being ready by the time a banner loads.
 */
#include "publisher/internal/AdvertisementManager.h"

#include "engine/core/Log.h"
#include "publisher/internal/AnalyticsManager.h"
#include "publisher/internal/GameInfos.h"
#include "publisher/internal/PellkinInternal.h"

namespace Pellkin::Internal::Advertisement {

AdvertisementBase::AdvertisementBase() : m_configuration(PellkinInternal::ConfigurationObjectIfLoaded()) {}

GameInfos* AdvertisementBase::Configuration() const { return m_configuration.Get(); }
void AdvertisementBase::Configuration(GameInfos* configuration) { m_configuration = configuration; }

void AdvertisementManager::Initialize() {
    if (_advertisement) {
        _advertisement->Initialize();
        return;
    }
    engine::Log::Info(kNotPresent);
}

bool AdvertisementManager::IsInterstitialAvailable() {
    if (_advertisement) return _advertisement->IsInterstitialAvailable();
    engine::Log::Info(kNotPresent);
    return false;
}

bool AdvertisementManager::IsRewardedVideoAvailable() {
    if (_advertisement) return _advertisement->IsRewardedVideoAvailable();
    engine::Log::Info(kNotPresent);
    return false;
}

void AdvertisementManager::ShowInterstitial(ShownCallback onShown) {
    if (!_advertisement) {
        if (onShown) onShown(false);
        engine::Log::Info(kNotPresent);
        return;
    }
    if (onShown) onShown(false);
}

void AdvertisementManager::ShowRewardedVideo(ShownCallback onRewardedFinished) {
    if (!_advertisement) {
        if (onRewardedFinished) onRewardedFinished(false);
        engine::Log::Info(kNoPresent);
        return;
    }
    // The lambda holds its own copy of the callback, so the provider may finish long after this
    // call has returned. It also gives the provider a callable target even when the caller passed
    // an empty callback.
    _advertisement->ShowRewardedVideo([onRewardedFinished](bool earned) {
        if (onRewardedFinished) onRewardedFinished(earned);
    });
}

void AdvertisementManager::ShowBanner(DoneCallback onShown) {
    if (!_advertisement) {
        if (onShown) onShown();
        engine::Log::Info(kNotPresent);
        return;
    }
    _advertisement->ShowBanner([onShown] {
        PellkinInternal::Analytics().BannerLoaded("", "", "", "");
        if (onShown) onShown();
    });
}

void AdvertisementManager::HideBanner(DoneCallback onHidden) {
    // Without a provider onHidden is dropped uncalled, unlike the callback of ShowBanner, so
    // callers must not wait for it.
    if (_advertisement) _advertisement->HideBanner(std::move(onHidden));
}

void AdvertisementManager::ShowTestSuite() {
    if (_advertisement) {
        _advertisement->ShowTestSuite();
        return;
    }
    engine::Log::Info(kNoPresent);
}

void AdvertisementManager::RefreshUserConsent(bool result) {
    if (_advertisement) _advertisement->RefreshUserConsent(result);
}

bool AdvertisementManager::IsSdkInitialized() const { return _advertisement && _advertisement->IsInitialized(); }

}  // namespace Pellkin::Internal::Advertisement
