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
// It plays with a person's limits, not a machine's: an enemy is noticed
// only some time after it comes on screen, the finger slides across the
// glass at a bounded speed while the gun keeps firing, and the aim lands
// a little off the target, wandering as the hand trembles. How quick, how
// fast and how steady this player is comes from the seed (a hand of its
// own, drawn from a generator of its own, so the game's random numbers are
// untouched); within a run every frame's choice follows from the frame
// number and the scene. The same seed and content give the same run. Main
// thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"

class GameController;

namespace autoplay {

// The limits of the person the bot plays as.
struct Hand {
    float reaction = 0.22f;     // seconds from an enemy coming on screen to aiming at it
    float fingerSpeed = 2.6f;   // how far the pressed finger slides in a second, in screen heights
    float aimError = 0.035f;    // spread of the aim around the target, radians (one standard deviation)
    float tremorPeriod = 0.3f;  // seconds between changes of the aim's error on one target

    // A hand drawn from `seed`: quick or slow, steady or shaky, within what
    // people show on a phone. Equal seeds give equal hands.
    static Hand FromSeed(std::uint64_t seed);
};

class AutoplayBot final : public engine::InputSource {
public:
    // Plays in `world`, which must outlive the bot (the world's input system
    // owns it when it is added as a source), with the hand drawn from `seed`.
    AutoplayBot(engine::World& world, std::uint64_t seed);

    // Appends this frame's pointer events (none while the game is not on
    // screen yet, or when nothing changes). Cost: one pass over the enemies
    // and doors of the world.
    void Pump(std::int64_t frame, std::vector<engine::InputEvent>& out) override;

    // Whether the bot's pointer is pressed at the moment.
    bool Pressing() const { return m_pressing; }
    const Hand& GetHand() const { return m_hand; }

private:
    // The next aim error: a bell-shaped draw with the hand's spread.
    float DrawAimError();

    engine::World* m_world;
    engine::RandomGenerator m_random;  // the hand's own numbers, never the game's
    Hand m_hand;
    engine::Ref<GameController> m_game;  // found on first use
    bool m_pressing = false;
    engine::Vector2 m_pointer;
    float m_seconds = 0;  // game time the bot has watched
    // What the bot knows of an enemy on screen: when it came into sight,
    // and until when it is left alone after the bot gave up on it.
    struct Sighting {
        float since = 0;
        float ignoredUntil = 0;
    };
    // The enemies on screen by instance id; those that left it are forgotten.
    std::unordered_map<int, Sighting> m_seen;
    std::unordered_map<int, Sighting> m_seenNext;
    int m_targetId = 0;  // the enemy aimed at, 0 for none
    float m_targetSince = 0;
    float m_lostAt = 0;  // when the last target was killed or lost from sight
    float m_aimOffset = 0;
    float m_nextTremor = 0;
    bool m_havePrevious = false;
    engine::Vector3 m_previousBody;
    std::int64_t m_previousFrame = 0;
};

}  // namespace autoplay
