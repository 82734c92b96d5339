#pragma once
// Immediate-mode drawing, for Component::OnImmediateGui.
//
// Each call draws at once, over the canvases (which have drawn by then), in
// call order, through the same UI path as canvases. Call it only from
// OnImmediateGui: anywhere else the frame is not being drawn, and nothing
// shows.
//
// Rectangles are screen pixels with the origin at the bottom left, y up,
// like every other screen position here (docs/architecture.md, Coordinates). A display that is
// thought of from the top-left corner converts with FromTop, which says
// where its rect lands on the current screen.

#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class Gui {
public:
    // Draws text in `rect` (screen pixels, origin bottom-left), aligned to
    // its upper-left corner, at fontSize pixels in the default font, tinted
    // `color`. Rich-text tags apply; lines wrap at the rect's width and may
    // run past its bottom. A layout is kept per call position within the
    // dispatch, so a label that repeats its text each frame is not laid out
    // again. Cost: the layout when the text changed, and one draw command.
    static void Label(const Rect& rect, std::string_view text, int fontSize, const Color& color);

    // The rect `width` × `height` whose top-left corner is `left` pixels
    // from the screen's left edge and `top` pixels below its top edge, in
    // the bottom-left convention Label takes.
    static Rect FromTop(float left, float top, float width, float height);

    // What the labels of the current frame's dispatch drew so far (the last
    // frame's until the first label of a new frame), in screen pixels; kept
    // headless too, for tests and tools.
    static const UiDrawList& FrameDrawList();
};

}  // namespace engine
