/*
 * Turns the publisher layer's reports into named events with key-value lists for the attribution
 * SDK. Initialize hands the SDK the key and this adapter as its listener, and OnDestroy withdraws
 * the listener. The ad reports share one builder, AdWatched; the install, session and
 * tracking-permission reports send a single value each; level and custom events end in a debug
 * line.
 */
#include "publisher/internal/AttributionAdapter.h"

#include "engine/core/Log.h"
#include "publisher/internal/PellkinInternal.h"

namespace Pellkin::Internal::Analytics {

using engine::services::AttributionService;

TOLM_REFLECT(AttributionAdapter, "Pellkin.Internal.Analytics.AttributionAdapter") {}

namespace {
void NotUsed(const char* event) {
    engine::Log::Debug(std::string(event) + " event is not used by the attribution service");
}
}  // namespace

void AttributionAdapter::Initialize() {
    _configuration = PellkinInternal::ConfigurationObject();
    // Without a settings asset the key keeps its earlier value, empty on a first call, and the SDK
    // is still started with it.
    if (GameInfos* configuration = _configuration.Get()) {
        const GameConfiguration& platform = configuration->GetConfigurationForCurrentPlatform();
        _attributionKey = platform.AttributionApiKey;
        _iosAppId = platform.AttributionAppId;
    }
    AttributionService& sdk = AttributionService::Current();
    // The Android form: no application id.
    sdk.Initialize(_attributionKey, {}, this);
    sdk.Start();
    // Set whatever result OnAttributionStarted receives: a failed start is logged there and does
    // not clear the flag.
    m_initialized = true;
}

void AttributionAdapter::OnAttributionStarted(bool success) {
    if (!success) engine::Log::Warning("The attribution service could not start; its events may not be recorded");
}

// Initialize gave the service a bare pointer to this adapter, so it is cleared here before the
// object goes; the service may already be absent, hence the null test.
void AttributionAdapter::OnDestroy() {
    // The service outlives no World, but this adapter may go first.
    if (auto* sdk = engine::World::Current().FindService<AttributionService>()) sdk->Listener(nullptr);
}

void AttributionAdapter::AdWatched(const char* eventName, const char* placement, const std::string& impressionData,
                                   const std::string& adUnit, const std::string& countryCode,
                                   const std::string& networkName) {
    AttributionService::Values values{{"af_placement", placement}};
    // Empty revenue data drops the ad unit, country and network as well, even when they are
    // filled: a banner with impressionData "" and countryCode "US" sends only af_placement =
    // BANNER.
    if (!impressionData.empty()) {
        values.emplace_back("af_revenue", impressionData);
        values.emplace_back("af_ad_unit_identifier", adUnit);
        values.emplace_back("af_country_code", countryCode);
        values.emplace_back("af_network_name", networkName);
    }
    AttributionService::Current().SendEvent(eventName, values);
}

void AttributionAdapter::InterstitialShowed(const std::string& impressionData, const std::string& adUnit,
                                            const std::string& countryCode, const std::string& networkName) {
    // Interstitials and rewarded videos share this event name and differ only in af_placement;
    // banners have an event name of their own.
    AdWatched("af_ads_watched", "INTERSTITIAL", impressionData, adUnit, countryCode, networkName);
}

void AttributionAdapter::RewardVideoValidated(const std::string& impressionData, const std::string& adUnit,
                                              const std::string& countryCode, const std::string& networkName) {
    AdWatched("af_ads_watched", "REWARD_VIDEO", impressionData, adUnit, countryCode, networkName);
}

void AttributionAdapter::BannerLoaded(const std::string& impressionData, const std::string& adUnit,
                                      const std::string& countryCode, const std::string& networkName) {
    AdWatched("af_ads_banner_watched", "BANNER", impressionData, adUnit, countryCode, networkName);
}

void AttributionAdapter::ApplicationInstalled() {
    // Keeps no record of having been sent, so each call sends again; the once-per-device gate is
    // in the internal analytics manager.
    AttributionService::Current().SendEvent("af_app_install2", {{"af_install", ""}});
}

void AttributionAdapter::ApplicationSession() {
    AttributionService::Current().SendEvent("af_app_session", {{"af_session", ""}});
}

void AttributionAdapter::SendAttResult(const std::string& eventName) {
    engine::Log::Info("Sending the tracking permission result to the attribution service: " + eventName);
    // The answer travels as the value; the event's own name is fixed.
    AttributionService::Current().SendEvent("af_optin_att2", {{"af_value", eventName}});
}

// Only the method's name reaches the log: LevelStarted("Level_0007") logs "LevelStarted event is
// not used by the attribution service", without the level.
void AttributionAdapter::LevelStarted(const std::string&) { NotUsed("LevelStarted"); }
void AttributionAdapter::LevelPassed(const std::string&, int) { NotUsed("LevelPassed"); }
void AttributionAdapter::LevelFailed(const std::string&, int) { NotUsed("LevelFailed"); }
void AttributionAdapter::CustomEvent(const std::string&) { NotUsed("CustomEvent"); }
void AttributionAdapter::CustomEvent(const std::string&, float) { NotUsed("CustomEvent"); }

}  // namespace Pellkin::Internal::Analytics
