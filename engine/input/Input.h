#pragma once
// Input: what the player is doing this frame, for the current World. It
// reads the World's InputSystem, which the frame's input step
// (docs/architecture.md, The frame, step 2) fills from its backends; a World
// without one reads as no input. What the player sees it on is
// engine/core/Screen.h.
//
// The primary pointer is mouse button 0 or the first touch, whichever is
// down: it went down when nothing was pressing and something started to, and
// went up when the last press ended. A press shorter than a frame went down,
// was held and went up in that one frame, so a quick click is never lost.
//
// Touches are listed in the order the fingers went down. Finger ids are small
// (0 for the first finger, then the lowest id free). A touch that begins and
// ends within one frame is listed as began in that frame and as ended in the
// next, so every touch is seen beginning and ending. Where the platform has
// no touch screen, the left mouse button is reported as a touch too.

#include <cstdint>
#include <span>
#include <string>

#include "engine/input/Keys.h"
#include "engine/math/Vector.h"

namespace engine {

enum class FingerPhase : std::uint8_t {
    Began,       // went down this frame
    Moved,       // down, and moved since last frame
    Stationary,  // down, and did not move
    Ended,       // lifted this frame; gone from the list next frame
    Cancelled,   // taken away by the platform this frame; gone next frame
};

struct Touch {
    int fingerId = 0;
    Vector2 position;  // pixels, origin bottom-left
    Vector2 delta;     // position minus last frame's (zero in the frame it began)
    FingerPhase phase = FingerPhase::Began;
};

class Input {
public:
    // --- the primary pointer ---
    static bool PointerWentDown();
    static bool PointerHeld();
    static bool PointerWentUp();
    // Pixels, origin bottom-left: the first touch's while one is down,
    // otherwise the mouse's last position.
    static Vector2 PointerPosition();

    // --- mouse (button 0 left, 1 right, 2 middle) ---
    static bool MouseButtonHeld(int button);
    static bool MouseButtonWentDown(int button);
    static bool MouseButtonWentUp(int button);
    static Vector2 MousePosition();
    // Wheel movement this frame (y > 0: away from the user).
    static Vector2 WheelDelta();

    // --- touches ---
    // The touch at an index of the list; a default touch out of range.
    static Touch TouchAt(int index);
    static std::span<const Touch> Touches();
    // Whether the left mouse button is being reported as touch too.
    static bool MouseReportedAsTouch();

    // --- keys and text ---
    static bool KeyHeld(Key key);
    // Went down this frame (key repeat does not count).
    static bool KeyPressed(Key key);
    static bool KeyReleased(Key key);
    // UTF-8 text typed this frame, for text fields.
    static const std::string& TextTyped();

    // The user asked to close the window this frame.
    static bool QuitRequested();
    // The window lost (gained) the focus this frame: the player turned to
    // something else (came back). Both can happen in one frame.
    static bool FocusLost();
    static bool FocusGained();

    // A locked cursor is hidden and held in the window, for looking around
    // with the mouse; the mouse then reports movement, not a position.
    static bool CursorLocked();
    static void CursorLocked(bool locked);
};

}  // namespace engine
