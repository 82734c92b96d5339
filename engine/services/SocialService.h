#pragma once
// SocialService: the social-network SDK, as a local service. It records
// every event in DATA/social/events.jsonl ("event" after "ts", "id" and "seq").
// The publisher layer only reports app activations.
//
// One per World (World::Service). Main thread only.

#include <functional>
#include <string_view>

#include "engine/core/World.h"
#include "engine/services/EventFile.h"

namespace engine::services {

class SocialService : public WorldService {
public:
    static constexpr std::string_view kFile = "social/events.jsonl";

    explicit SocialService(World& world);
    static SocialService& Current();

    bool IsInitialized() const { return m_initialized; }
    // Opens the record; onDone(success) runs before the call returns (on
    // the main thread). Success means events can be recorded. A second call
    // after a success answers true at once.
    void Initialize(const std::function<void(bool)>& onDone);
    // Records "app_activation"; false (and an error logged) when it could
    // not.
    bool ActivateApp();

    const EventFile& Events() const { return m_file; }

private:
    EventFile m_file;
    bool m_initialized = false;
};

}  // namespace engine::services
