/*
 * Turns a key name into a key once, then flips the target's active flag on each press.
 */
#include "ui/KeyToggle.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

void KeyToggle::OnCreate() {
    // Resolved only here, so changing `key` later has no effect on the toggle.
    m_key = engine::KeyFromName(key);
    if (!m_key)
        engine::Log::Error("KeyToggle on '" + std::string(Host().Name()) + "': \"" + key +
                           "\" is no key name; the toggle is off");
}

void KeyToggle::Update() {
    if (!m_key || !engine::Input::KeyPressed(*m_key)) return;
    if (engine::SceneObject* object = target.Get()) object->SetActive(!object->ActiveSelf());
}

TOLM_REFLECT(KeyToggle, "KeyToggle") {
    t.Field<&KeyToggle::key>("key");
    t.Field<&KeyToggle::target>("target");
}
