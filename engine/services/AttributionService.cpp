/*
 * Keeps the settings from Initialize, opens the event file in Start, and appends each named event
 * with its values as one line. SendEvent requires neither call first, since Append opens the file
 * on demand.
 */
#include "engine/services/AttributionService.h"

#include "engine/core/Log.h"

namespace engine::services {

AttributionService::AttributionService(World&) : m_file("attribution", std::string(kFile)) {}

AttributionService& AttributionService::Current() { return World::Current().Service<AttributionService>(); }

void AttributionService::Initialize(std::string_view developerKey, std::string_view appId,
                                    AttributionListener* listener) {
    m_developerKey = developerKey;
    m_appId = appId;
    m_listener = listener;
}

bool AttributionService::Start() {
    if (m_developerKey.empty()) Log::Info("attribution: started without a developer key; events are recorded locally");
    m_started = m_file.Open();
    // m_started is already set, so a listener calling Started() from here sees the new result.
    if (m_listener) m_listener->OnAttributionStarted(m_started);
    return m_started;
}

bool AttributionService::SendEvent(std::string_view name, const Values& values) {
    // Made an object explicitly, so an event without values records {} and not null.
    EventFields map = EventFields::object();
    for (const auto& [key, value] : values) map[key] = value;
    return m_file.Append({{"event", name}, {"values", map}});
}

}  // namespace engine::services
