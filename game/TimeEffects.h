#pragma once
// TimeEffects: the one owner of the engine's time scale during play.
//
// Effects that slow the game (a hit-stop, slow motion, a pause) each push an
// entry: a scale and how long it lasts in unscaled seconds (kForever: until
// released). The time scale in force is the lowest scale among the live
// entries, 1 when there are none, so overlapping effects never fight: a
// hit-stop inside a slow motion deepens it for its span, and when both run
// out the game is back at full speed. Clear() ends every entry at once (a
// level load), which is the final restore.
//
// The engine's time scale is written only when the scale the entries ask
// for changes (and by Clear()); nothing else in the game sets it. Main
// thread only.

#include <cstdint>
#include <limits>
#include <vector>

class TimeEffects {
public:
    // The span of an entry that lasts until Release().
    static constexpr float kForever = std::numeric_limits<float>::infinity();

    // Adds an entry: `scale` (clamped to 0..1) for `unscaledSeconds` (≤ 0
    // adds nothing and returns 0). Returns the entry's id for Release().
    // Applies the new scale at once.
    std::uint32_t Push(float scale, float unscaledSeconds);
    // Ends the entry `id` early; an id that has ended already is ignored.
    void Release(std::uint32_t id);
    // Ends every entry and puts the time scale back to 1.
    void Clear();
    // Ages every entry by `unscaledSeconds`, drops those that ran out, and
    // applies the scale. Called once a frame with the frame's unscaled step.
    void Tick(float unscaledSeconds);

    // The scale the entries ask for now (1 when none).
    float Scale() const;
    // Whether the entry `id` is still live.
    bool Active(std::uint32_t id) const;

private:
    struct Entry {
        std::uint32_t id;
        float scale;
        float remaining;
    };
    std::vector<Entry> entries;
    std::uint32_t nextId = 1;
    // The scale last written to the engine.
    float applied = 1;

    void Apply();
};
