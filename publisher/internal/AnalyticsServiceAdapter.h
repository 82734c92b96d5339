#pragma once
// AnalyticsServiceAdapter: the adapter over the analytics SDK
// (engine::services::AnalyticsService). Level and custom events become
// progression and design events, and are sent only once it is initialised;
// ad reports become ad events with action Show, sent either way. It keeps
// the device's "FirstLaunch" and "SessionCount" in the stored settings.

#include "publisher/internal/IAnalyticsManager.h"

namespace Pellkin::Internal::Analytics {

class AnalyticsServiceAdapter : public IAnalyticsManager {
public:
    static constexpr const char* kFirstLaunchKey = "FirstLaunch";
    static constexpr const char* kSessionCountKey = "SessionCount";

    bool IsInitialized() const override { return m_initialized; }
    void IsInitialized(bool value) override { m_initialized = value; }
    // Initialises the SDK once; later calls do nothing.
    void Initialize() override;
    void InterstitialShowed(const std::string& impressionData, const std::string& adUnit,
                            const std::string& countryCode, const std::string& networkName) override;
    void RewardVideoValidated(const std::string& impressionData, const std::string& adUnit,
                              const std::string& countryCode, const std::string& networkName) override;
    void BannerLoaded(const std::string& impressionData, const std::string& adUnit, const std::string& countryCode,
                      const std::string& networkName) override;
    // "FirstAppLaunch" while "FirstLaunch" reads 1 (its default), then 0.
    void ApplicationInstalled() override;
    // "AppLaunch" with the session's number, 1 on the first launch.
    void ApplicationSession() override;
    void SendAttResult(const std::string& eventName) override;
    void LevelStarted(const std::string& levelName) override;
    void LevelPassed(const std::string& levelName, int score) override;
    void LevelFailed(const std::string& levelName, int score) override;
    void CustomEvent(const std::string& eventName) override;
    void CustomEvent(const std::string& eventName, float eventValue) override;

private:
    bool m_initialized = false;
};

}  // namespace Pellkin::Internal::Analytics
