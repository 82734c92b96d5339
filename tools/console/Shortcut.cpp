/*
 * Turns a key press or a multi-finger tap into one call of the bound actions. Creation resolves
 * the key name once; after that each frame polls the key, then feeds the current touches to a
 * small gesture tracker. The tracker's state lasts from the first landing until no finger is down,
 * and both routes end in the same Press.
 */
#include "tools/console/Shortcut.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace PellkinTools::Nimbel {

namespace {
// How far a finger of a tap may slide, as a share of the screen's shorter side.
constexpr float kTapTravel = 0.05f;
}  // namespace

TOLM_REFLECT(Shortcut, "PellkinTools.Nimbel.Shortcut") {
    t.Field<&Shortcut::key>("key");
    t.Field<&Shortcut::fingers>("fingers");
    t.Field<&Shortcut::tapSeconds>("tapSeconds");
    t.Field<&Shortcut::onPress>("onPress");
    t.Method("Press", &Shortcut::Press);
}

// The name is read only here, so changing key later has no effect on m_key.
void Shortcut::OnCreate() {
    if (key.empty()) return;
    m_key = engine::KeyFromName(key);
    if (!m_key)
        engine::Log::Error("Shortcut on '" + std::string(Host().Name()) + "': \"" + key +
                           "\" is no key name; only the tap is on");
}

void Shortcut::Press() { onPress.Invoke(); }

void Shortcut::Update() {
    if (m_key && engine::Input::KeyPressed(*m_key)) Press();
    if (fingers > 0) FollowTouches();
}

void Shortcut::FollowTouches() {
    const auto touches = engine::Input::Touches();
    if (touches.empty()) {
        m_tracking = false;
        return;
    }
    // A new gesture must clear everything the last one left, or an old spoil or finger count would
    // decide this tap.
    if (!m_tracking) {
        m_tracking = true;
        m_spoiled = false;
        m_most = 0;
        m_since = engine::Time::UnscaledTime();
        m_landings.clear();
    }
    // Scales with the resolution: on a 1080 by 1920 screen a finger may slide 54 pixels.
    const float travel = kTapTravel * static_cast<float>(std::min(engine::Screen::Width(), engine::Screen::Height()));
    int down = 0;
    for (const engine::Touch& touch : touches) {
        auto landing = std::find_if(m_landings.begin(), m_landings.end(),
                                    [&](const Landing& l) { return l.finger == touch.fingerId; });
        if (touch.phase == engine::FingerPhase::Began) {
            // A finger id can come back within one gesture; its slide is then measured from the
            // new landing.
            if (landing == m_landings.end())
                landing = m_landings.insert(m_landings.end(), Landing{touch.fingerId, touch.position});
            else
                landing->at = touch.position;
        } else if (landing == m_landings.end()) {
            m_spoiled = true;  // down before the gesture began
            continue;
        }
        if (touch.phase == engine::FingerPhase::Cancelled) m_spoiled = true;
        if (engine::Vector2::Distance(touch.position, landing->at) > travel) m_spoiled = true;
        if (touch.phase != engine::FingerPhase::Ended && touch.phase != engine::FingerPhase::Cancelled) ++down;
    }
    // Keeps the peak, since fingers rarely lift together: counts of 2, 3, 1, 0 over four frames
    // leave 3.
    m_most = std::max(m_most, down);
    if (down > 0) return;
    // The last finger lifted this frame.
    m_tracking = false;
    if (!m_spoiled && m_most == fingers && engine::Time::UnscaledTime() - m_since <= tapSeconds) Press();
}

}  // namespace PellkinTools::Nimbel
