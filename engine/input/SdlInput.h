#pragma once
// SdlInput: the SDL event queue as an input source. Mouse, wheel, keys, text,
// window resizes, quit and the window's focus (losing it also cancels the
// touches that are down); touches from SDL's finger events on direct touch
// devices (screens; touchpads are not touches), with SDL's finger ids mapped
// to small ones (0 first, then the lowest free). Each pump tells the system
// whether a touch screen is present, so that the left mouse button is
// reported as a touch only where there is none.
//
// SDL's video subsystem must be initialised (a window opens it). Positions
// are converted to drawable pixels with y up.

#include <cstdint>
#include <vector>

#include "engine/input/InputSystem.h"

union SDL_Event;

namespace engine {

class SdlInput final : public InputSource {
public:
    enum class Take : std::uint8_t {
        Everything,
        WindowOnly,  // quit and resizes only: another source plays the player (--input)
    };

    explicit SdlInput(InputSystem& system, Take take = Take::Everything);
    void Pump(std::int64_t frame, std::vector<InputEvent>& out) override;

    // Converts one SDL event (exposed for tests); false when it is not input.
    bool Convert(const SDL_Event& event, std::vector<InputEvent>& out);

private:
    struct Finger {
        std::int64_t device = 0, sdlId = 0;
        int id = 0;
    };
    int MapFinger(std::int64_t device, std::int64_t sdlId, bool create);

    InputSystem* m_system;
    Take m_take;
    std::vector<Finger> m_fingers;
    // Ids of lifted fingers, with the pump they were lifted in. The system
    // lists a touch for a frame after it ends (two, when it began in the
    // same frame), so an id is given out again only after that.
    std::vector<std::pair<int, std::int64_t>> m_freed;
    std::int64_t m_pumps = 0;
};

}  // namespace engine
