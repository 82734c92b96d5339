/*
 * Turns analytics calls into JSON objects and appends them to one event file. Each reporting
 * method puts the kind of event first, spells enum values through the ToString overloads, and
 * returns what the append returned. The file opens itself on the first append, so Initialize only
 * brings that moment forward and reporting does not depend on it.
 */
#include "engine/services/AnalyticsService.h"

#include "engine/math/Scalar.h"

namespace engine::services {

std::string_view ToString(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

std::string_view ToString(AdAction action) {
    switch (action) {
    case AdAction::Request:
        return "Request";
    case AdAction::Loaded:
        return "Loaded";
    case AdAction::Show:
        return "Show";
    case AdAction::Click:
        return "Click";
    case AdAction::FailedShow:
        return "FailedShow";
    case AdAction::RewardReceived:
        return "RewardReceived";
    }
    return "?";
}

std::string_view ToString(AdType type) {
    switch (type) {
    case AdType::Interstitial:
        return "Interstitial";
    case AdType::RewardedVideo:
        return "RewardedVideo";
    case AdType::Banner:
        return "Banner";
    }
    return "?";
}

AnalyticsService::AnalyticsService(World&) : m_file("analytics", std::string(kFile)) {}

AnalyticsService& AnalyticsService::Current() { return World::Current().Service<AnalyticsService>(); }

bool AnalyticsService::Initialize() {
    if (m_initialized) return true;
    // A failed open leaves the flag false, so a later call tries again.
    m_initialized = m_file.Open();
    return m_initialized;
}

bool AnalyticsService::Progression(ProgressionStatus status, std::string_view level, std::optional<int> score) {
    EventFields e = {{"event", "progression"}, {"status", ToString(status)}, {"level", level}};
    // Tests whether a score was given, not its value: a score of 0 is recorded.
    if (score) e["score"] = *score;
    return m_file.Append(e);
}

bool AnalyticsService::Design(std::string_view name, std::optional<float> value) {
    EventFields e = {{"event", "design"}, {"name", name}};
    // Storing the float directly would widen it to double, and 11.95 would be written as
    // 11.949999809265137.
    if (value) e["value"] = ShortestDecimal(*value);
    return m_file.Append(e);
}

bool AnalyticsService::Ad(AdAction action, AdType type, std::string_view sdkName, std::string_view placement) {
    return m_file.Append({{"event", "ad"},
                          {"action", ToString(action)},
                          {"adType", ToString(type)},
                          {"sdk", sdkName},
                          {"placement", placement}});
}

}  // namespace engine::services
