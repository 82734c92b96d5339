#pragma once
// The internal analytics manager: holds the service adapters and sends
// every report to each of them, in list order (the analytics adapter, then
// the attribution adapter once Initialize has added it). Made once by
// PellkinInternal; reached through PellkinInternal::Analytics().
//
// The device's install report is gated by "AppInstalledEventFired" in the
// stored settings: sent once, before its key is set to 1.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "publisher/internal/IAnalyticsManager.h"

namespace Pellkin::Internal::Analytics {

class AnalyticsServiceAdapter;

class AnalyticsManager {
public:
    static constexpr const char* AppInstallEventKey = "AppInstalledEventFired";
    // The persistent object that carries the attribution adapter.
    static constexpr const char* kAttributionHostName = "AttributionHost";

    // The list starts with the analytics adapter.
    AnalyticsManager();
    ~AnalyticsManager();
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;

    // Once per launch: adds the attribution adapter found on
    // "AttributionHost" (an error is logged when there is none), initialises
    // every adapter, sends the install report on the device's first launch,
    // the session report, and starts the social SDK (its app activation).
    // A second call adds the attribution adapter again and resends the
    // session report.
    void Initialize();

    // True when "AppInstalledEventFired" reads 1.
    bool AppInstalledFired() const;

    void InterstitialShowed(const std::string& impressionData, const std::string& adUnit,
                            const std::string& countryCode, const std::string& networkName);
    void RewardVideoValidated(const std::string& impressionData, const std::string& adUnit,
                              const std::string& countryCode, const std::string& networkName);
    void BannerLoaded(const std::string& impressionData, const std::string& adUnit, const std::string& countryCode,
                      const std::string& networkName);
    void ApplicationInstalled();
    void ApplicationSession();
    void SendAttResult(const std::string& eventName);
    void LevelStarted(const std::string& levelName);
    void LevelPassed(const std::string& levelName, int score);
    void LevelFailed(const std::string& levelName, int score);
    void CustomEvent(const std::string& eventName);
    void CustomEvent(const std::string& eventName, float eventValue);

    // The adapters in order (an adapter on a destroyed object is skipped).
    std::vector<IAnalyticsManager*> Adapters() const;

private:
    // An adapter, and the scene object it lives on when it is a component
    // (so one destroyed with its World is skipped, never called).
    struct Entry {
        IAnalyticsManager* adapter = nullptr;
        engine::Ref<engine::Object> host;
        bool component = false;
    };
    template <class F>
    void Each(F&& f);

    std::unique_ptr<AnalyticsServiceAdapter> m_serviceAdapter;
    std::vector<Entry> _analyticsManagers;
};

}  // namespace Pellkin::Internal::Analytics
