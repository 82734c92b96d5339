#pragma once
// TweenSequence: one timeline of tween animations, pauses and authored
// callbacks, built from a list of parts each time it plays.
//
// Building a sequence plays every Append and Insert part's animation at once
// (TweenAnimation::Play(true, true)), so each jumps to its start value in
// part order, even those the timeline reaches later; each animation's tween
// keeps its own ease, loops and time setting inside the sequence. The
// sequence is not started explicitly: the world's tweens start it on their
// next update. A part that cannot be used (an Append or Insert part without
// an animation, an add method out of range) is skipped with a warning naming
// the object and the part's index; the rest of the sequence still builds.
//
// In content:
//     {"type": "PellkinTools.TweenAnimations.TweenSequence", "sequenceParts": [
//         {"addMethod": "Append", "animation": "#Lid"},
//         {"addMethod": "AppendInterval", "intervalDuration": 0.25},
//         {"addMethod": "Insert", "insertAtPosition": 0.1, "animation": "#Light"},
//         {"addMethod": "AppendCallback", "callback": {"calls": [{"target": "#Lid", "method": "SetToStartValue"}]}}
//     ]}

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/PersistentCalls.h"
#include "engine/tween/Tweens.h"
#include "tools/tweens/TweenAnimation.h"

namespace PellkinTools::TweenAnimations {

// How a part joins the timeline.
enum class AddMethod { Append = 0, Insert = 1, AppendInterval = 2, AppendCallback = 3 };
TOLM_ENUM(AddMethod)

// One step of a sequence; only the fields its add method uses are read.
struct SequencePart {
    TOLM_RECORD(SequencePart)

    AddMethod addMethod = AddMethod::Append;
    // Insert: seconds from the sequence start.
    float insertAtPosition = 0;
    // Append and Insert.
    engine::Ref<TweenAnimation> animation;
    // AppendInterval: seconds of nothing.
    float intervalDuration = 0;
    // AppendCallback: invoked in order when the timeline reaches the part.
    engine::PersistentCalls callback;

    // Plays the animation forward from its start value and returns its new
    // tween; an empty handle (and a warning) without an animation.
    engine::TweenHandle AnimationTween() const;
    // Whether the add method needs an animation (Append, Insert).
    bool MustHaveAnimation() const { return static_cast<int>(addMethod) < 2; }
};

class TweenSequence : public engine::Component {
    TOLM_CLASS(TweenSequence, engine::Component)
public:
    std::vector<SequencePart> sequenceParts;
    // Authoring-time preview position in [0, 1] (see RefreshPreview).
    float preview = 0;
    // The sequence the last Play built; owned by this component.
    engine::SequenceHandle sequence;
    // Authoring-time state; not read at run time.
    bool previewing = false;
    float startTime = 0;
    // The last preview position RefreshPreview saw.
    float previousPreview = 0;

    // Kills the previous sequence without completing it, then builds a new
    // one from the parts in order (which plays their animations, see above).
    // Returns it, also kept in `sequence`. Cost: one tween per part.
    engine::SequenceHandle Play();

    // Each part's animation, in part order, to its start value (forward) or
    // its end value; parts without an animation are skipped.
    void SetToStartValue() { SetValues(true); }
    void SetToEndValue() { SetValues(false); }

    // For authoring tools, after they changed a field: when `preview` moved,
    // rebuilds the sequence and holds it, paused, at `preview` × its whole
    // length (every loop). Always remembers `preview` as seen.
    void RefreshPreview();

private:
    void SetValues(bool forward);
    // "TweenSequence on 'object'", for log lines.
    std::string Describe() const;
    // Runs part `index`'s callback list, if this component and the part
    // still exist when the timeline gets there.
    static void InvokeCallback(engine::Ref<TweenSequence> self, std::size_t index);
};

}  // namespace PellkinTools::TweenAnimations
