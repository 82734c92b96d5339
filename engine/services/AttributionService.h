#pragma once
// AttributionService: the attribution SDK the publisher layer reports
// installs, sessions and ad views to, as a local service. It records every
// event in DATA/attribution/events.jsonl: "event" (the name) and "values"
// (its map of string keys to string values), after "ts", "id" and "seq".
//
// The developer key it is started with is a secret: it is kept in memory
// only, never logged and never written to the file.
//
// One per World (World::Service). Main thread only.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/EventFile.h"

namespace engine::services {

// Receives the service's answers. Called on the main thread, from inside
// Start.
class AttributionListener {
public:
    virtual ~AttributionListener() = default;
    // The service has started (success) or could not open its record.
    virtual void OnAttributionStarted(bool success) = 0;
};

class AttributionService : public WorldService {
public:
    static constexpr std::string_view kFile = "attribution/events.jsonl";
    // Keys and values in the order they are recorded; a repeated key keeps
    // its first place and its last value.
    using Values = std::vector<std::pair<std::string, std::string>>;

    explicit AttributionService(World& world);
    static AttributionService& Current();

    // Configures the service: the developer key, the store application id
    // (empty on Android), and who hears its answers (not owned; may be none;
    // must outlive the service or be cleared with Listener(nullptr)).
    void Initialize(std::string_view developerKey, std::string_view appId, AttributionListener* listener);
    void Listener(AttributionListener* listener) { m_listener = listener; }
    // Starts reporting: opens the record and tells the listener. An empty
    // developer key is noted in the log (a real service would refuse it);
    // events are recorded all the same.
    bool Start();
    bool Started() const { return m_started; }
    // True when Initialize was given a non-empty developer key.
    bool HasDeveloperKey() const { return !m_developerKey.empty(); }

    // Records one event; false (and an error logged) when it could not.
    bool SendEvent(std::string_view name, const Values& values);

    const EventFile& Events() const { return m_file; }

private:
    EventFile m_file;
    std::string m_developerKey;
    std::string m_appId;
    AttributionListener* m_listener = nullptr;
    bool m_started = false;
};

}  // namespace engine::services
