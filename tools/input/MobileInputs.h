#pragma once
// MobileInputs: a small static reader of the first finger, independent of
// the touch manager. Once per frame its owner calls Tick (the video-capture
// hand does); the tick reports whether a press began, is held or ended,
// where the pointer is and how far it moved, and recognises swipes: a press
// that travels at least swipeMinLength pixels and is released within
// swipeMaxDuration seconds, in one of four directions.
//
// Positions are screen pixels, origin bottom-left, y up; times are seconds
// of scaled frame time (Time::DeltaTime). The state is global, lives for the
// whole run and is changed only by Tick (and by Reset). Main thread only,
// one owner ticking once per frame: two owners would halve every timer and
// swallow every movement.
//
// Callback order within a tick:
//   press    onTap(p), then onNextTap(p)
//   release  onSwipe(swipe), then onNextSwipe(swipe) (a recognised swipe
//            only), then onUp(p), then onNextUp(p)
// A one-shot callback is cleared before it runs, so a handler that sets a
// new one keeps it for the next time. A callback that throws is logged and
// the tick goes on (the remaining handlers of that one list are skipped).
//
// A tap is reported when the finger goes down, so every swipe also raised
// onTap at its start.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/math/Vector.h"

namespace PellkinTools::MobileInputs {

// Clockwise from up, as the swipe angle runs.
enum class Direction : std::int32_t { UP = 0, RIGHT = 1, DOWN = 2, LEFT = 3 };

// "UP", "RIGHT", "DOWN" or "LEFT"; "" for a value outside the enum.
std::string_view DirectionName(Direction direction);

// The direction an angle in degrees (clockwise from up) points to: below 45
// or at least 315 UP, [45, 135) RIGHT, [135, 225) DOWN, [225, 315) LEFT.
// Angles outside [0, 360) are wrapped into it first.
Direction DirectionFromAngle(float degrees);

// One swipe as it is tracked from press to release (MobileInputs keeps one
// record and reuses it). Positions in screen pixels.
struct SwipeInfo {
    engine::Vector2 start;
    engine::Vector2 end;
    float angle = 0;   // degrees clockwise from up, in [0, 360]; set by End
    float length = 0;  // pixels from start to end; set by End
    Direction direction = Direction::UP;
    bool started = false;
    bool ended = false;
    bool cancelled = false;

    // A press at pos: start = pos, started, not ended, not cancelled.
    void Start(engine::Vector2 pos);
    // The release at pos: end = pos, ended, no longer started; angle,
    // length and direction are computed. `cancelled` keeps its value.
    void End(engine::Vector2 pos);
    // Drops the swipe: start = end = zero, angle 0, neither started nor
    // ended, cancelled. `length` and `direction` keep their values.
    void Cancel();

    // Degrees clockwise from up from start to end: 0 up, 90 right, 180 down,
    // 270 left; 0 when the two points coincide. Computed in double precision
    // so that exact diagonals land on their boundary (45 is RIGHT).
    float Angle() const;
    // Pixels from start to end.
    float Length() const;
};

class MobileInputs {
public:
    MobileInputs() = delete;

    // --- settings ---
    static inline bool log = false;               // write the diagnostic messages
    static inline float swipeMaxDuration = 1.0f;  // seconds: longest press that can still be a swipe
    static inline float swipeMinLength = 500.0f;  // pixels: shortest press-to-release distance of a swipe

    // --- swipe tracking and callbacks ---
    static inline SwipeInfo swipe;                                    // the swipe being tracked
    static inline engine::Event<const SwipeInfo&> onSwipe;            // every recognised swipe
    static inline std::function<void(const SwipeInfo&)> onNextSwipe;  // once, the next swipe
    static inline engine::Event<engine::Vector2> onTap;               // every press (pixels)
    static inline std::function<void(engine::Vector2)> onNextTap;     // once, the next press
    static inline engine::Event<engine::Vector2> onUp;                // every release (pixels)
    static inline std::function<void(engine::Vector2)> onNextUp;      // once, the next release

    // --- this tick's state ---
    static inline engine::Vector2 position;         // pointer this tick; zero when no finger is down
    static inline engine::Vector2 direction;        // movement limited to length 1
    static inline engine::Vector2 movement;         // pixels moved since the previous tick
    static inline engine::Vector2 downPosition;     // where the current press began; zero after the release
    static inline bool down = false;                // a press began this tick
    static inline bool hold = false;                // a press is held this tick
    static inline bool up = false;                  // a press ended this tick
    static inline engine::Vector2 pFingerPosition;  // pointer at the previous tick that had one
    static inline float swipeTimer = 0;             // seconds left for the press to become a swipe

    // Follow the mouse's first button instead of the touch list, the way a
    // development session on a desktop without touch reporting works: the
    // button going down is a press, going up a release, held a hold, and the
    // pointer is the mouse position in every tick, pressed or not. A click
    // within one frame sets both `down` and `up` (and raises both). Off by
    // default; where the platform reports the mouse as a touch (a desktop
    // without a touch screen) the touch path already follows it.
    static inline bool followMouse = false;

    // The per-frame update: clears the flags, reads the first touch (or the
    // mouse, see followMouse), runs the press and release steps, and counts
    // the swipe timer down by the scaled frame time. O(1); allocates only
    // for log messages and in whatever the callbacks do.
    //
    // Rules worth knowing:
    //   - On the tick of a press both `down` and `hold` are set; on the tick
    //     of the release only `up`.
    //   - The first tick of a press measures `movement` from where the
    //     previous press was last seen (pFingerPosition survives releases).
    //   - A press still held when its timer has run out (about
    //     swipeMaxDuration after it began) is cancelled and its release
    //     raises onUp only.
    //   - A release whose press this reader never saw (ticking began while
    //     the finger was down) is no swipe: it raises onUp only.
    //   - A touch the platform cancels ends the press like a release (`up`,
    //     onUp) but is never a swipe, so the press cannot look held forever.
    static void Tick();

    // cPosition − pFingerPosition; pFingerPosition becomes cPosition.
    static engine::Vector2 GetMovement(engine::Vector2 cPosition);
    // position − pFingerPosition, changing nothing.
    static engine::Vector2 GetCurrentMovement();

    // Restores every field above to its initial value and empties the
    // callbacks: a fresh run. Done when the last World ends, and by a tool
    // that restarts the game in process.
    static void Reset();

private:
    static void Press(engine::Vector2 p);
    static void Release(engine::Vector2 p);
};

}  // namespace PellkinTools::MobileInputs
