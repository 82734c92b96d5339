/*
 * Translates the publisher layer's reports into calls on the analytics SDK, looking the service up
 * afresh for each one. A single flag, set by Initialize, decides whether level and custom events
 * go through; those arriving earlier are dropped, not queued. Launch reports rest on two stored
 * values that outlive the process, so their results depend on earlier runs as well as on this one.
 */
#include "publisher/internal/AnalyticsServiceAdapter.h"

#include "engine/services/AnalyticsService.h"
#include "engine/storage/StoredSettings.h"

namespace Pellkin::Internal::Analytics {

using engine::services::AdAction;
using engine::services::AdType;
using engine::services::AnalyticsService;
using engine::services::ProgressionStatus;

namespace {
// The ad events name no ad SDK or placement of their own.
constexpr const char* kDefault = "default";
}  // namespace

void AnalyticsServiceAdapter::Initialize() {
    if (m_initialized) return;
    // The flag is raised after the SDK call returns, so reports made from inside that call still
    // count as too early.
    AnalyticsService::Current().Initialize();
    m_initialized = true;
}

// The impression details are ignored in all three ad reports; only the ad type tells the events
// apart.
void AnalyticsServiceAdapter::InterstitialShowed(const std::string&, const std::string&, const std::string&,
                                                 const std::string&) {
    AnalyticsService::Current().Ad(AdAction::Show, AdType::Interstitial, kDefault, kDefault);
}

void AnalyticsServiceAdapter::RewardVideoValidated(const std::string&, const std::string&, const std::string&,
                                                   const std::string&) {
    AnalyticsService::Current().Ad(AdAction::Show, AdType::RewardedVideo, kDefault, kDefault);
}

void AnalyticsServiceAdapter::BannerLoaded(const std::string&, const std::string&, const std::string&,
                                           const std::string&) {
    AnalyticsService::Current().Ad(AdAction::Show, AdType::Banner, kDefault, kDefault);
}

void AnalyticsServiceAdapter::ApplicationInstalled() {
    engine::StoredSettings& settings = engine::StoredSettings::Shared();
    // A second gate, independent of the manager's install key. A missing key reads 1, so the first
    // call sends the event and stores 0; later calls read 0 and return. Clearing only one of the
    // two keys therefore does not bring this event back.
    if (settings.GetInt(kFirstLaunchKey, 1) != 1) return;
    AnalyticsService::Current().Design("FirstAppLaunch");
    settings.SetInt(kFirstLaunchKey, 0);
}

void AnalyticsServiceAdapter::ApplicationSession() {
    engine::StoredSettings& settings = engine::StoredSettings::Shared();
    // The stored value counts earlier sessions: with 4 stored, this run sends 5 and then stores 5.
    // Calling this twice in one run counts two sessions. The conversion to float is exact up to
    // 16777216.
    std::int32_t count = settings.GetInt(kSessionCountKey, 0) + 1;
    AnalyticsService::Current().Design("AppLaunch", static_cast<float>(count));
    settings.SetInt(kSessionCountKey, count);
}

// Nothing is sent here; the attribution adapter is the one that reports this answer.
void AnalyticsServiceAdapter::SendAttResult(const std::string&) {}

void AnalyticsServiceAdapter::LevelStarted(const std::string& levelName) {
    if (m_initialized) AnalyticsService::Current().Progression(ProgressionStatus::Start, levelName);
}

void AnalyticsServiceAdapter::LevelPassed(const std::string& levelName, int score) {
    if (m_initialized) AnalyticsService::Current().Progression(ProgressionStatus::Complete, levelName, score);
}

void AnalyticsServiceAdapter::LevelFailed(const std::string& levelName, int score) {
    if (m_initialized) AnalyticsService::Current().Progression(ProgressionStatus::Fail, levelName, score);
}

void AnalyticsServiceAdapter::CustomEvent(const std::string& eventName) {
    if (m_initialized) AnalyticsService::Current().Design(eventName);
}

void AnalyticsServiceAdapter::CustomEvent(const std::string& eventName, float eventValue) {
    if (m_initialized) AnalyticsService::Current().Design(eventName, eventValue);
}

}  // namespace Pellkin::Internal::Analytics
