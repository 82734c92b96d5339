/*
 * Animates an object's local scale along three curves, one for each axis. Load copies a preset's
 * settings into the component, the Play overloads start or resume the timer, and Update advances
 * it and writes the scale. The scale found in OnCreate is the base for two of the modes and the
 * value restored when a run stops or ends without looping.
 */
#include "ui/SizeAnimation.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void SizeAnimation::OnCreate() {
    // Must be read before any run changes the scale, since Stop and the end of a run return to it.
    m_initialSize = HostTransform().LocalScale();
    if (playOnCreate) {
        if (current != nullptr) Load(current.Get());
        Play(true);
    }
}

// The settings are copied, so later edits to a preset take effect only at the next Load. A null
// preset leaves the present settings as they are.
void SizeAnimation::Load(const SizeAnimationPreset* preset) {
    if (!preset) return;
    curve = preset->curve;
    duration = preset->duration;
    loop = preset->loop;
    mode = preset->mode;
}

void SizeAnimation::Play(bool restart) {
    // While `current` is set, its settings replace the component's own on each call, including the
    // one Update makes for a new loop.
    if (current != nullptr) Load(current.Get());
    m_playing = true;
    if (restart) m_timer = 0;
}

void SizeAnimation::Play(SizeAnimationPreset* preset) {
    if (!preset) return;
    Load(preset);
    Play(true);
}

void SizeAnimation::Play(std::string_view name) {
    for (const engine::Ref<SizeAnimationPreset>& p : presets) {
        SizeAnimationPreset* preset = p.Get();
        // The first preset with a matching name is taken, and empty entries are passed over.
        if (preset && preset->Name() == name) {
            Load(preset);
            Play(true);
            return;
        }
    }
    engine::Log::Info("No SizeAnimationPreset with name " + std::string(name) + " found in component.");
}

void SizeAnimation::Pause() { m_playing = false; }

// Does not touch m_playing: a paused animation stays paused and begins from zero when resumed.
void SizeAnimation::Restart() { m_timer = 0; }

// Unlike a run that reaches its end, this does not raise onAnimationEnd.
void SizeAnimation::Stop() {
    m_playing = false;
    m_timer = 0;
    HostTransform().LocalScale(m_initialSize);
}

void SizeAnimation::Clean() { onAnimationEnd.Clear(); }

void SizeAnimation::Update() {
    if (!m_playing) return;
    engine::Transform& t = HostTransform();
    // The end is noticed one Update late. With a duration of 1, a timer that steps from 0.98 to
    // 1.03 is still drawn at 1.03, and the next call ends the run.
    if (m_timer > duration) {
        // Cleared before the event is raised, so a listener that calls Play from its handler
        // leaves the animation playing.
        m_playing = false;
        onAnimationEnd.Raise();
        if (loop || overrideLoop) {
            m_timer = 0;
            Play(false);
        } else {
            t.LocalScale(m_initialSize);
        }
        return;
    }
    m_timer += engine::Time::DeltaTime() * speed;
    // A run of no length shows its end.
    const float progress = duration > 0 ? m_timer / duration : 1.0f;
    const engine::Vector3 c{curve.x.Evaluate(progress), curve.y.Evaluate(progress), curve.z.Evaluate(progress)};
    const float k = intensity;
    const engine::Vector3& i = m_initialSize;
    // With an initial scale of 2, a curve value of 1.5 and intensity 0.5, APPLY gives 0.75,
    // MULTIPLY gives 1.5 and ADD gives 2.75. Intensity scales the whole product in MULTIPLY but
    // only the curve's share in ADD.
    switch (mode) {
    case SizeAnimationPreset::Mode::APPLY:
        t.LocalScale(c * k);
        break;
    case SizeAnimationPreset::Mode::MULTIPLY:
        t.LocalScale(engine::Vector3::Scale(i, c) * k);
        break;
    case SizeAnimationPreset::Mode::ADD:
    default:
        t.LocalScale(i + c * k);
        break;
    }
}

TOLM_REFLECT_RECORD(SizeAnimationCurve, "SizeAnimation.Curve") {
    r.Field<&SizeAnimationCurve::x>("x");
    r.Field<&SizeAnimationCurve::y>("y");
    r.Field<&SizeAnimationCurve::z>("z");
}

TOLM_REFLECT_ENUM(SizeAnimationPreset::Mode, "SizeAnimationPreset.Mode") {
    e.Value("ADD", SizeAnimationPreset::Mode::ADD)
            .Value("APPLY", SizeAnimationPreset::Mode::APPLY)
            .Value("MULTIPLY", SizeAnimationPreset::Mode::MULTIPLY);
}

TOLM_REFLECT(SizeAnimationPreset, "SizeAnimationPreset") {
    t.Field<&SizeAnimationPreset::curve>("curve");
    t.Field<&SizeAnimationPreset::duration>("duration");
    t.Field<&SizeAnimationPreset::loop>("loop");
    t.Field<&SizeAnimationPreset::mode>("mode");
}

TOLM_REFLECT(SizeAnimation, "SizeAnimation") {
    t.Field<&SizeAnimation::current>("current");
    t.Field<&SizeAnimation::presets>("presets");
    t.Field<&SizeAnimation::curve>("curve");
    t.Field<&SizeAnimation::duration>("duration");
    t.Field<&SizeAnimation::loop>("loop");
    t.Field<&SizeAnimation::mode>("mode");
    t.Field<&SizeAnimation::playOnCreate>("playOnCreate");
    t.Field<&SizeAnimation::intensity>("intensity");
    t.Field<&SizeAnimation::speed>("speed");
    t.Field<&SizeAnimation::overrideLoop>("overrideLoop");
    // The cast picks the bool version from the three Play overloads; the name alone would be
    // ambiguous.
    t.Method("Play", static_cast<void (SizeAnimation::*)(bool)>(&SizeAnimation::Play), {"restart"}, {true});
    t.Method("Pause", &SizeAnimation::Pause);
    t.Method("Restart", &SizeAnimation::Restart);
    t.Method("Stop", &SizeAnimation::Stop);
}
