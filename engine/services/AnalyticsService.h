#pragma once
// AnalyticsService: the analytics SDK the publisher layer reports to, as a
// local service. It records every event it is sent in
// DATA/analytics/events.jsonl (see EventFile for the line format), so a
// person or a test can read exactly what was reported.
//
// Events and their fields (after "ts", "id" and "seq"):
//   progression  "event":"progression", "status": Start|Complete|Fail,
//                "level": name, and "score" when one is given
//   design       "event":"design", "name", and "value" when one is given
//                (a float, as its shortest decimal: 32.5, 11.95)
//   ad           "event":"ad", "action", "adType", "sdk", "placement"
//
// One per World (World::Service), so each test world has its own; the
// file is under the data directory of the moment it is first written.
// Main thread only.

#include <optional>
#include <string_view>

#include "engine/core/World.h"
#include "engine/services/EventFile.h"

namespace engine::services {

enum class ProgressionStatus : std::uint8_t { Start, Complete, Fail };
enum class AdAction : std::uint8_t { Request, Loaded, Show, Click, FailedShow, RewardReceived };
enum class AdType : std::uint8_t { Interstitial, RewardedVideo, Banner };

// "Start", "Complete", "Fail"; "Request", "Loaded", "Show", "Click",
// "FailedShow", "RewardReceived"; "Interstitial", "RewardedVideo", "Banner".
std::string_view ToString(ProgressionStatus status);
std::string_view ToString(AdAction action);
std::string_view ToString(AdType type);

class AnalyticsService : public WorldService {
public:
    static constexpr std::string_view kFile = "analytics/events.jsonl";

    explicit AnalyticsService(World& world);
    // The current World's service.
    static AnalyticsService& Current();

    // Opens the event file. The service needs no key of its own to record
    // locally. True when the file is ready; a second call does nothing more.
    // Events sent before it are recorded all the same.
    bool Initialize();
    bool IsInitialized() const { return m_initialized; }

    // Each records one line; false (and an error logged) when it could not.
    bool Progression(ProgressionStatus status, std::string_view level, std::optional<int> score = std::nullopt);
    bool Design(std::string_view name, std::optional<float> value = std::nullopt);
    bool Ad(AdAction action, AdType type, std::string_view sdkName, std::string_view placement);

    // Syncs the record to the disk (at quit; see AnalyticsServiceHost).
    bool Sync() { return m_file.Sync(); }

    const EventFile& Events() const { return m_file; }

private:
    EventFile m_file;
    bool m_initialized = false;
};

}  // namespace engine::services
