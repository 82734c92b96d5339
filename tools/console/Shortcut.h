#pragma once
// Shortcut: a key, and a tap of several fingers at once, that run authored
// calls. The console window's template binds one to the window's Toggle, so
// the window shows and hides from the keyboard or a touch screen as well as
// from its opener button.
//
// The tap: from the first finger down on an empty screen to the last one
// up, exactly `fingers` fingers were down together at some moment (never
// more), none slid farther than a twentieth of the screen's shorter side
// from where it landed, none was cancelled by the platform, and it all took
// at most `tapSeconds` of unscaled time. The calls run in the frame the last
// finger lifts. A mouse reported as a touch counts as one finger.
//
// Cost: one key read and one pass over the touches a frame. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/PersistentCalls.h"
#include "engine/input/Keys.h"
#include "engine/math/Vector.h"

namespace PellkinTools::Nimbel {

class Shortcut : public engine::Component {
    TOLM_CLASS(Shortcut, engine::Component)
public:
    // The key, by its name in the runtime's key list ("Backquote"); empty:
    // no key. A name that is no key is logged once, naming this object.
    std::string key = "Backquote";
    // How many fingers the tap takes; 0: no tap.
    int fingers = 3;
    // The longest a tap lasts, first finger down to last finger up (seconds).
    float tapSeconds = 0.5f;
    // What the key and the tap run.
    engine::PersistentCalls onPress;

    // Runs onPress, as the key and the tap do.
    void Press();

protected:
    void OnCreate() override;
    void Update() override;

private:
    struct Landing {
        int finger;
        engine::Vector2 at;  // screen pixels
    };
    void FollowTouches();

    std::optional<engine::Key> m_key;
    bool m_tracking = false;  // fingers are on the screen
    bool m_spoiled = false;   // what they do is no tap
    int m_most = 0;           // the most fingers down together
    float m_since = 0;        // unscaled time of the first landing
    std::vector<Landing> m_landings;
};

}  // namespace PellkinTools::Nimbel
