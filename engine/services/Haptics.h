#pragma once
// Haptics: short vibrations the game asks for on wins, losses, shots and
// hits. Each request is recorded (kind and real time) in order, the latest
// thousand or more kept; where a game controller with rumble is attached it
// rumbles with the kind's pattern. The browser build also vibrates the
// phone through the page (for the pattern's length); the desktop has no
// vibrator, so there the record is what a test or a person checks.
//
// Controllers are looked for only in a windowed run (SDL's video is up);
// headless and test runs record without touching SDL. A controller that
// refuses to rumble is skipped without a message (most pads without motors
// do); the request is recorded all the same.
//
// One per World (World::Service). Main thread only.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace engine::services {

enum class HapticKind : std::uint8_t { Success, Failure, LightImpact, MediumImpact };

// "Success", "Failure", "LightImpact", "MediumImpact".
std::string_view ToString(HapticKind kind);

// A rumble: the strength of the low- and high-frequency motors (0..1) and
// how long, in milliseconds.
struct HapticPattern {
    float low = 0;
    float high = 0;
    std::uint32_t milliseconds = 0;
};
HapticPattern PatternOf(HapticKind kind);

class Haptics : public WorldService {
public:
    struct Request {
        HapticKind kind;
        double realTime;  // engine::Time::RealTimeSinceStart at the request
        int rumbled;      // controllers that took the rumble
    };

    explicit Haptics(World& world);
    ~Haptics() override;
    static Haptics& Current();

    // Records the request and rumbles every attached controller. Cost: a
    // vector append, plus an SDL call per controller when there is one.
    // Switched off (the player's "vibration" setting), it does nothing.
    void Play(HapticKind kind);
    void Enabled(bool on) { m_enabled = on; }
    bool Enabled() const { return m_enabled; }
    // Requests played since this World began, of the kind (every one, however
    // many the record still keeps).
    std::uint64_t Played(HapticKind kind) const { return m_played[static_cast<std::size_t>(kind)]; }

    // Requests kept at least: older ones are dropped in batches, so that a
    // game that shoots for hours holds at most twice this many (48 KB).
    static constexpr std::size_t kKeptRequests = 1024;

    // The latest requests, oldest first: every one since this World began
    // until there have been kKeptRequests; after that at least the last
    // kKeptRequests of them.
    const std::vector<Request>& Requests() const { return m_requests; }

private:
    int Rumble(const HapticPattern& pattern);

    std::vector<Request> m_requests;
    std::vector<void*> m_controllers;  // SDL_GameController*, opened on first use
    bool m_controllersOpened = false;
    bool m_enabled = true;
    std::uint64_t m_played[4] = {};
};

}  // namespace engine::services
