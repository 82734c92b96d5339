#pragma once
// FingerTouch: what the touch manager knows of one finger that is down. The
// manager makes one record when the finger goes down (a shared_ptr) and
// updates it each frame until the finger is lifted; it never reuses a record.
// Callbacks receive it by const reference; a listener that wants to keep it
// past the call takes shared_from_this() and then sees later updates too.
// Positions are screen pixels (origin bottom-left, y up).

#include <cstdint>
#include <memory>

#include "engine/math/Vector.h"

namespace PellkinTools::TouchInput {

class FingerTouch : public std::enable_shared_from_this<FingerTouch> {
public:
    // The platform's finger id (0 for the first finger down).
    std::int32_t id = 0;
    // Position this frame.
    engine::Vector2 current;
    // Position at the end of the previous frame's processing.
    engine::Vector2 previous;
    // Where the touch began.
    engine::Vector2 start;
    // Seconds of scaled time accumulated in the frames the finger was
    // reported moved or stationary (the frame it began adds nothing).
    float holdDuration = 0;
    // The UI reports this finger over a UI element (refreshed each frame).
    bool isOverUI = false;

    // Movement since the previous frame, in pixels.
    engine::Vector2 delta() const { return current - previous; }
    // Movement since the touch began, in pixels.
    engine::Vector2 diff() const { return current - start; }
};

}  // namespace PellkinTools::TouchInput
