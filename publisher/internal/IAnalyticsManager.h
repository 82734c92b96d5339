#pragma once
// IAnalyticsManager: one analytics service behind the publisher layer. The
// internal analytics manager sends every report to each adapter it holds,
// in order. Level names are tracker names ("Level_0007"); values are floats.

#include <string>

namespace Pellkin::Internal::Analytics {

class IAnalyticsManager {
public:
    virtual ~IAnalyticsManager() = default;

    virtual bool IsInitialized() const = 0;
    virtual void IsInitialized(bool value) = 0;
    virtual void Initialize() = 0;
    // Ad revenue reports; impressionData carries the ad's revenue data (or
    // is empty when there is none).
    virtual void InterstitialShowed(const std::string& impressionData, const std::string& adUnit,
                                    const std::string& countryCode, const std::string& networkName) = 0;
    virtual void RewardVideoValidated(const std::string& impressionData, const std::string& adUnit,
                                      const std::string& countryCode, const std::string& networkName) = 0;
    virtual void BannerLoaded(const std::string& impressionData, const std::string& adUnit,
                              const std::string& countryCode, const std::string& networkName) = 0;
    virtual void ApplicationInstalled() = 0;
    virtual void ApplicationSession() = 0;
    // The user's answer to the system's tracking-permission prompt.
    virtual void SendAttResult(const std::string& eventName) = 0;
    virtual void LevelStarted(const std::string& levelName) = 0;
    virtual void LevelPassed(const std::string& levelName, int score) = 0;
    virtual void LevelFailed(const std::string& levelName, int score) = 0;
    virtual void CustomEvent(const std::string& eventName) = 0;
    virtual void CustomEvent(const std::string& eventName, float eventValue) = 0;
};

}  // namespace Pellkin::Internal::Analytics
