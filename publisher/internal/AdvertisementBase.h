#pragma once
// AdvertisementBase: the contract of an ad provider. A provider backed by
// an ad mediation service implements it; DebugAdvertisementManager
// (publisher/) simulates one with an on-screen panel.
//
// Callback rule: every show operation ends in exactly one call of its
// callback, on the main thread (they touch UI objects), with false when
// nothing was shown or earned.

#include <cstdint>
#include <functional>

#include "engine/core/Object.h"

namespace Pellkin::Internal {
class GameInfos;
}

namespace Pellkin::Internal::Advertisement {

enum class ConfigType : std::int32_t { Ios = 0, Android = 1 };

class AdvertisementBase {
public:
    using ShownCallback = std::function<void(bool)>;
    using DoneCallback = std::function<void()>;

    // Android, with the settings asset PellkinInternal holds now (none
    // while it is being set up).
    AdvertisementBase();
    virtual ~AdvertisementBase() = default;

    ConfigType ConfigurationType() const { return m_configurationType; }
    void ConfigurationType(ConfigType type) { m_configurationType = type; }
    // The game's settings asset, or none.
    GameInfos* Configuration() const;
    void Configuration(GameInfos* configuration);
    bool IsInitialized() const { return m_isInitialized; }
    void IsInitialized(bool value) { m_isInitialized = value; }

    virtual void Initialize() = 0;
    virtual bool IsInterstitialAvailable() = 0;
    // onShown(shown).
    virtual void ShowInterstitial(ShownCallback onShown) = 0;
    virtual bool IsRewardedVideoAvailable() = 0;
    // onRewardedFinished(earned).
    virtual void ShowRewardedVideo(ShownCallback onRewardedFinished) = 0;
    virtual void ShowBanner(DoneCallback onShown) = 0;
    virtual void HideBanner(DoneCallback onHidden) = 0;
    // Opens the mediation service's test screen.
    virtual void ShowTestSuite() = 0;
    // Passes the user's consent answer on to the ad service.
    virtual void RefreshUserConsent(bool result) = 0;

private:
    ConfigType m_configurationType = ConfigType::Android;
    engine::Ref<GameInfos> m_configuration;
    bool m_isInitialized = false;
};

}  // namespace Pellkin::Internal::Advertisement
