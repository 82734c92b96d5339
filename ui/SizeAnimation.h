#pragma once
// SizeAnimation: a curve-driven scale pulse of its object (the console
// plays one on a widget it shows). Three curves over normalised time 0..1
// give x, y and z values; each frame the local scale is made from them and
// the scale captured at creation (initialSize), by the mode:
//   ADD       initialSize + curve × intensity
//   APPLY     curve × intensity
//   MULTIPLY  initialSize × curve × intensity
// A run lasts `duration` seconds of game time divided by `speed`. At its end
// onAnimationEnd is raised; then a looping animation (loop or overrideLoop)
// starts over, and any other one goes back to initialSize. The frame that
// ends a run moves nothing.
//
// SizeAnimationPreset holds a curve, duration, loop and mode to load by
// name or by reference (intensity, speed and overrideLoop stay the
// component's own).

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Curve.h"
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

// The three curves of a size animation (SizeAnimation::Curve).
struct SizeAnimationCurve {
    TOLM_RECORD(SizeAnimationCurve)

    engine::Curve x;
    engine::Curve y;
    engine::Curve z;
};

class SizeAnimationPreset : public engine::DataAsset {
    TOLM_CLASS(SizeAnimationPreset, engine::DataAsset)
public:
    enum class Mode : int { ADD = 0, APPLY = 1, MULTIPLY = 2 };

    SizeAnimationCurve curve;
    float duration = 1;  // seconds
    bool loop = true;
    Mode mode = Mode::ADD;
};
TOLM_ENUM(SizeAnimationPreset::Mode)

class SizeAnimation : public engine::Component {
    TOLM_CLASS(SizeAnimation, engine::Component)
public:
    using Curve = SizeAnimationCurve;

    // When set, loaded before every play (also before each loop's restart).
    engine::Ref<SizeAnimationPreset> current;
    // Presets playable by name.
    std::vector<engine::Ref<SizeAnimationPreset>> presets;
    Curve curve;
    float duration = 1;  // seconds of one run at speed 1
    bool loop = true;
    SizeAnimationPreset::Mode mode = SizeAnimationPreset::Mode::ADD;
    bool playOnCreate = false;
    float intensity = 1;        // multiplies the curve values
    float speed = 1;            // multiplies time
    bool overrideLoop = false;  // loop even when `loop` is false

    // Raised at the end of every run (before a loop starts over).
    engine::Event<> onAnimationEnd;

    // Loads `current` when set, then plays; restart: from the start,
    // otherwise from where a pause left it.
    void Play(bool restart = true);
    // Plays the first preset of `presets` with that name from the start; an
    // unknown name is logged and nothing plays.
    void Play(std::string_view name);
    // The same for a literal name (which would otherwise pick Play(bool)).
    void Play(const char* name) { Play(std::string_view(name ? name : "")); }
    // Loads the preset (none: nothing) and plays it from the start.
    void Play(SizeAnimationPreset* preset);
    // Copies the preset's curve, duration, loop and mode (none: nothing).
    void Load(const SizeAnimationPreset* preset);
    // Stops where it is (time and scale stay); Play(false) goes on.
    void Pause();
    // Back to the start of the run; playing or not is unchanged.
    void Restart();
    // Stops, rewinds and puts the scale back to initialSize.
    void Stop();
    // Removes every handler of onAnimationEnd.
    void Clean();
    bool IsPlaying() const { return m_playing; }

    // The per-frame step (the runtime calls it; public so a driver can too).
    void Update() override;

    // The local scale captured at creation.
    engine::Vector3 InitialSize() const { return m_initialSize; }
    // Seconds into the current run (already multiplied by speed).
    float Timer() const { return m_timer; }

protected:
    void OnCreate() override;

private:
    bool m_playing = false;
    engine::Vector3 m_initialSize = engine::Vector3::one;
    float m_timer = 0;
};
