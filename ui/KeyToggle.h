#pragma once
// KeyToggle: a key that shows and hides an object, for developer overlays
// (the frame-time display) that stay out of the player's way until asked for.
// Cost: one key-state read a frame.

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Keys.h"

namespace engine {
class SceneObject;
}

class KeyToggle : public engine::Component {
    TOLM_CLASS(KeyToggle, engine::Component)
public:
    // The key, by its name in the runtime's key list ("F3", "Backquote").
    // A name that is no key is logged once, naming this object, and the
    // toggle then does nothing.
    std::string key = "F3";
    // The object whose active flag each press flips; none: nothing happens.
    // Keep it apart from this component's own object, which must stay active
    // to hear the key.
    engine::Ref<engine::SceneObject> target;

protected:
    void OnCreate() override;
    void Update() override;

private:
    std::optional<engine::Key> m_key;
};
