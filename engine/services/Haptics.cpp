/*
 * Plays haptic requests as rumble on game controllers, and as vibration in a browser that allows
 * it, and keeps a record of them. Play counts the request, trims the history, then stores the
 * kind, the time and the number of controllers that Rumble reached. Rumble starts SDL's controller
 * subsystem on first use and opens newly attached controllers on each call; the destructor closes
 * what was opened.
 */
#include "engine/services/Haptics.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <algorithm>

#include "engine/core/Time.h"

namespace engine::services {

std::string_view ToString(HapticKind kind) {
    switch (kind) {
    case HapticKind::Success:
        return "Success";
    case HapticKind::Failure:
        return "Failure";
    case HapticKind::LightImpact:
        return "LightImpact";
    case HapticKind::MediumImpact:
        return "MediumImpact";
    }
    return "?";
}

HapticPattern PatternOf(HapticKind kind) {
    switch (kind) {
    case HapticKind::Success:
        return {0.35f, 0.7f, 120};
    case HapticKind::Failure:
        return {0.9f, 0.4f, 300};
    case HapticKind::LightImpact:
        return {0.15f, 0.3f, 25};
    case HapticKind::MediumImpact:
        return {0.4f, 0.55f, 45};
    }
    return {};
}

Haptics::Haptics(World&) {}

Haptics::~Haptics() {
    // Controllers are closed first, while the subsystem that owns them is still running.
    for (void* c : m_controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (m_controllersOpened) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Haptics& Haptics::Current() { return World::Current().Service<Haptics>(); }

void Haptics::Play(HapticKind kind) {
    // While disabled, a request is neither counted nor recorded.
    if (!m_enabled) return;
    ++m_played[static_cast<std::size_t>(kind)];
    // Dropping a whole batch at once keeps the cost per request constant.
    if (m_requests.size() >= 2 * kKeptRequests)
        m_requests.erase(m_requests.begin(), m_requests.end() - static_cast<std::ptrdiff_t>(kKeptRequests));
    m_requests.push_back({kind, Time::RealTimeSinceStart(), Rumble(PatternOf(kind))});
#ifdef __EMSCRIPTEN__
    // A phone's browser vibrates through the page where it has the call, and
    // only once the page has been touched (it refuses, with a warning, before).
    EM_ASM(
            {
                if (navigator.vibrate && navigator.userActivation && navigator.userActivation.hasBeenActive)
                    navigator.vibrate($0);
            },
            PatternOf(kind).milliseconds);
#endif
}

// Returns how many controllers accepted the rumble; 0 also when SDL video is not running or the
// controller subsystem cannot start, which is tried again on the next call.
int Haptics::Rumble(const HapticPattern& pattern) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
    if (!m_controllersOpened) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return 0;
        m_controllersOpened = true;
    }
    // Pick up controllers attached since the last request.
    SDL_GameControllerUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // The index `i` can shift as devices come and go, while the instance id stays with one
        // connection, so it tells whether this controller is already open.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool known = false;
        for (void* c : m_controllers)
            known |= SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(c))) == id;
        if (!known)
            if (SDL_GameController* c = SDL_GameControllerOpen(i)) m_controllers.push_back(c);
    }
    // Maps 0 to 1 onto SDL's 16-bit range: 0.35 gives 22937. Clamping first keeps the conversion
    // in range.
    auto strength = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 0xFFFF); };
    int rumbled = 0;
    for (void* c : m_controllers) {
        auto* controller = static_cast<SDL_GameController*>(c);
        // An unplugged controller stays in the list until the destructor closes it, and is passed
        // over here.
        if (!SDL_GameControllerGetAttached(controller)) continue;
        if (SDL_GameControllerRumble(controller, strength(pattern.low), strength(pattern.high), pattern.milliseconds) ==
            0)
            ++rumbled;
    }
    return rumbled;
}

}  // namespace engine::services
