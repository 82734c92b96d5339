/*
 * Forwards analytics events to the internal manager and keeps one level object per name. Events
 * given by name go straight through and do not touch that list.
 */
#include "publisher/AnalyticsManager.h"

#include "engine/core/Log.h"
#include "publisher/internal/AnalyticsManager.h"
#include "publisher/internal/PellkinInternal.h"

namespace Pellkin::VorloSDK::Analytics {

using Internal::PellkinInternal;

TOLM_REFLECT(AnalyticsManager, "Pellkin.VorloSDK.Analytics.AnalyticsManager") {}

// The number becomes its decimal text, so 7 and "7" share one object while "07" gets another.
ILevel& AnalyticsManager::GetLevel(int levelNumber) { return GetLevel(std::to_string(levelNumber)); }

ILevel& AnalyticsManager::GetLevel(const std::string& levelName) {
    for (const auto& level : _analyticsLevels)
        if (level->LevelNumber() == levelName) return *level;
    // Each level is held through a pointer, so references handed out earlier stay valid when the
    // vector grows.
    _analyticsLevels.push_back(std::make_unique<Level>(PellkinInternal::Analytics(), levelName));
    return *_analyticsLevels.back();
}

void AnalyticsManager::Initialize() {
    // The cross-promotion component comes first on the SDK object; without
    // it the layer was not set up by SDKSetup.
    if (!PellkinInternal::CrossPromo())
        engine::Log::Warning("Analytics: initialised before the cross-promotion component exists");
    // Runs even after the warning above, which only reports the order.
    PellkinInternal::Analytics().Initialize();
}

void AnalyticsManager::LevelStarted(const std::string& levelName) {
    PellkinInternal::Analytics().LevelStarted(levelName);
}

void AnalyticsManager::LevelPassed(const std::string& levelName, int score) {
    PellkinInternal::Analytics().LevelPassed(levelName, score);
}

void AnalyticsManager::LevelFailed(const std::string& levelName, int score) {
    PellkinInternal::Analytics().LevelFailed(levelName, score);
}

void AnalyticsManager::CustomEvent(const std::string& eventName) {
    PellkinInternal::Analytics().CustomEvent(eventName);
}

void AnalyticsManager::CustomEvent(const std::string& eventName, float eventValue) {
    PellkinInternal::Analytics().CustomEvent(eventName, eventValue);
}

// Destroys the level objects, so references obtained from GetLevel must not be used afterwards;
// the next request creates a new object.
void AnalyticsManager::ForgetLevels() { _analyticsLevels.clear(); }

}  // namespace Pellkin::VorloSDK::Analytics
