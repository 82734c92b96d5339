/*
 * Builds one engine sequence out of a list of authored parts. Play walks sequenceParts in order
 * and adds a tween, a pause or a callback to the new sequence for each usable part. Callback parts
 * are stored as a reference to the component plus an index, and InvokeCallback looks the part up
 * again when the timeline gets there. RefreshPreview goes through the same Play, then moves the
 * result to a chosen position.
 */
#include "tools/tweens/TweenSequence.h"

#include <string>

#include "engine/core/Log.h"

namespace PellkinTools::TweenAnimations {

// Play checks for the animation before it calls this, so the warning here serves other callers.
engine::TweenHandle SequencePart::AnimationTween() const {
    TweenAnimation* a = animation.Get();
    if (!a) {
        engine::Log::Warning("SequencePart: no animation to play");
        return {};
    }
    return a->Play(true, true);
}

engine::SequenceHandle TweenSequence::Play() {
    // The old sequence is killed before its handle is overwritten, since this component keeps no
    // other way to reach it.
    sequence.Kill(false);
    sequence = engine::Tweens::Current().Sequence();
    for (std::size_t i = 0; i < sequenceParts.size(); ++i) {
        const SequencePart& part = sequenceParts[i];
        auto skip = [&](const char* why) {
            engine::Log::Warning(Describe() + ": part " + std::to_string(i) + " " + why + "; skipped");
        };
        switch (part.addMethod) {
        case AddMethod::Append:
        case AddMethod::Insert: {
            // Checked here as well as in AnimationTween because only this loop knows the object
            // and index to put in the warning.
            if (!part.animation.Get()) {
                skip(part.addMethod == AddMethod::Append ? "(Append) has no animation" : "(Insert) has no animation");
                break;
            }
            const float at = part.insertAtPosition;
            engine::TweenHandle tween = part.AnimationTween();
            // The animation has already said why it made no tween.
            if (!tween) break;
            // Append follows what the sequence already holds, while Insert takes a time from its
            // start. After a 1 s Append and a 0.25 s interval, another Append begins at 1.25 s,
            // but an Insert at 0.1 overlaps the first tween.
            if (part.addMethod == AddMethod::Append)
                sequence.Append(tween);
            else
                sequence.Insert(at, tween);
            break;
        }
        case AddMethod::AppendInterval:
            sequence.AppendInterval(part.intervalDuration);
            break;
        case AddMethod::AppendCallback:
            // The index is captured by value and the component through a Ref, because the loop's
            // locals are gone by the time the timeline runs this.
            sequence.AppendCallback([self = engine::Ref<TweenSequence>(this), i] { InvokeCallback(self, i); });
            break;
        default:
            skip(("has an unknown add method " + std::to_string(static_cast<int>(part.addMethod))).c_str());
            break;
        }
    }
    return sequence;
}

void TweenSequence::InvokeCallback(engine::Ref<TweenSequence> self, std::size_t index) {
    TweenSequence* s = self.Get();
    if (!s) return;
    // The list is read when the callback fires, not when the sequence was built, so edits made
    // after Play count and the index has to be checked again.
    if (index >= s->sequenceParts.size()) {
        engine::Log::Warning(s->Describe() + ": part " + std::to_string(index) +
                             " is gone from sequenceParts; its callback is not run");
        return;
    }
    s->sequenceParts[index].callback.Invoke();
}

// The add method is not looked at: an animation reference left on an interval or callback part is
// set too.
void TweenSequence::SetValues(bool forward) {
    for (const SequencePart& part : sequenceParts)
        if (TweenAnimation* a = part.animation.Get()) a->SetToStartValue(forward);
}

void TweenSequence::RefreshPreview() {
    // A rebuild replays the parts' animations, so it happens only when the value differs. With
    // preview 0.5 and a 4 s sequence, Goto receives 2.
    if (preview != previousPreview) {
        engine::SequenceHandle s = Play();
        s.Goto(preview * s.Duration());
    }
    previousPreview = preview;
}

std::string TweenSequence::Describe() const { return "TweenSequence on '" + std::string(Name()) + "'"; }

TOLM_REFLECT_ENUM(AddMethod, "PellkinTools.TweenAnimations.AddMethod") {
    e.Value("Append", AddMethod::Append)
            .Value("Insert", AddMethod::Insert)
            .Value("AppendInterval", AddMethod::AppendInterval)
            .Value("AppendCallback", AddMethod::AppendCallback);
}

TOLM_REFLECT_RECORD(SequencePart, "PellkinTools.TweenAnimations.SequencePart") {
    r.Field<&SequencePart::addMethod>("addMethod");
    r.Field<&SequencePart::insertAtPosition>("insertAtPosition");
    r.Field<&SequencePart::animation>("animation");
    r.Field<&SequencePart::intervalDuration>("intervalDuration");
    r.Field<&SequencePart::callback>("callback");
}

TOLM_REFLECT(TweenSequence, "PellkinTools.TweenAnimations.TweenSequence") {
    t.Field<&TweenSequence::sequenceParts>("sequenceParts");
    t.Field<&TweenSequence::preview>("preview");
    t.Field<&TweenSequence::previewing>("previewing",
                                        engine::kPublicField | engine::kSerializedField | engine::kHiddenField);
    t.Field<&TweenSequence::startTime>("startTime");
    t.Field<&TweenSequence::previousPreview>("previousPreview");

    // Registered by name so that authored callbacks can call them, as the header's example does.
    t.Method("SetToStartValue", &TweenSequence::SetToStartValue);
    t.Method("SetToEndValue", &TweenSequence::SetToEndValue);
}

}  // namespace PellkinTools::TweenAnimations
