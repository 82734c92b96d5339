#pragma once
// AutoplayBot: plays the game through the pointer, as a person at the
// screen would. It is an input source: every frame it looks at the scene as
// the main camera shows it (the player, the living enemies on screen, the
// doors and whether their counters still show) and answers with pointer
// presses, moves and releases only, which the input system folds like any
// other backend's events.
//
// How it plays: a press starts the level; holding fire aimed below the
// shoulder climbs by recoil, steered sideways towards the next door; the
// nearest enemy on screen within the gun's reach is shot instead; below a
// door that is still closed it hovers by releasing and pressing again; an
// open door is climbed through.
//
// It draws no random numbers and reads no clock but the frame number, so
// the same seed and content give the same run. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Vector.h"

class GameController;

namespace autoplay {

class AutoplayBot final : public engine::InputSource {
public:
    // Plays in `world`, which must outlive the bot (the world's input system
    // owns it when it is added as a source).
    explicit AutoplayBot(engine::World& world) : m_world(&world) {}

    // Appends this frame's pointer events (none while the game is not on
    // screen yet, or when nothing changes). Cost: one pass over the enemies
    // and doors of the world.
    void Pump(std::int64_t frame, std::vector<engine::InputEvent>& out) override;

    // Whether the bot's pointer is pressed at the moment.
    bool Pressing() const { return m_pressing; }

private:
    engine::World* m_world;
    engine::Ref<GameController> m_game;  // found on first use
    bool m_pressing = false;
    engine::Vector2 m_pointer;
    bool m_havePrevious = false;
    engine::Vector3 m_previousBody;
    std::int64_t m_previousFrame = 0;
};

}  // namespace autoplay
