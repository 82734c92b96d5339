#pragma once
// AttributionAdapter: the adapter over the attribution SDK
// (engine::services::AttributionService), a component on the persistent
// object "AttributionHost" (made by SDKSetup). It reports installs,
// sessions, ad views and the tracking-permission answer; level and custom
// events are not used by the attribution service and are dropped with a
// log line.
//
// Its developer key comes from the settings asset and is a secret: it is
// handed to the SDK and never logged.

#include <string>

#include "engine/core/Component.h"
#include "engine/services/AttributionService.h"
#include "publisher/internal/GameInfos.h"
#include "publisher/internal/IAnalyticsManager.h"

namespace Pellkin::Internal::Analytics {

class AttributionAdapter : public engine::Component,
                           public IAnalyticsManager,
                           public engine::services::AttributionListener {
    TOLM_CLASS(AttributionAdapter, engine::Component)
public:
    bool IsInitialized() const override { return m_initialized; }
    void IsInitialized(bool value) override { m_initialized = value; }
    // Reads the key and app id of the current platform from the settings
    // asset (none without one), starts the SDK with this adapter as its
    // listener.
    void Initialize() override;
    void InterstitialShowed(const std::string& impressionData, const std::string& adUnit,
                            const std::string& countryCode, const std::string& networkName) override;
    void RewardVideoValidated(const std::string& impressionData, const std::string& adUnit,
                              const std::string& countryCode, const std::string& networkName) override;
    void BannerLoaded(const std::string& impressionData, const std::string& adUnit, const std::string& countryCode,
                      const std::string& networkName) override;
    void ApplicationInstalled() override;
    void ApplicationSession() override;
    void SendAttResult(const std::string& eventName) override;
    void LevelStarted(const std::string& levelName) override;
    void LevelPassed(const std::string& levelName, int score) override;
    void LevelFailed(const std::string& levelName, int score) override;
    void CustomEvent(const std::string& eventName) override;
    void CustomEvent(const std::string& eventName, float eventValue) override;

    void OnAttributionStarted(bool success) override;

protected:
    void OnDestroy() override;

private:
    void AdWatched(const char* eventName, const char* placement, const std::string& impressionData,
                   const std::string& adUnit, const std::string& countryCode, const std::string& networkName);

    engine::Ref<GameInfos> _configuration;
    std::string _attributionKey;
    std::string _iosAppId;
    bool m_initialized = false;
};

}  // namespace Pellkin::Internal::Analytics
