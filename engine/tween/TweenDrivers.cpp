// The kinds of tween the service makes itself: what each one changes (its
// driver, or a float written in place) and the Tweens function that makes it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/math/Scalar.h"
#include "engine/tween/TweenPool.h"

namespace engine {

using detail::TweenState;

namespace {

// Tweens a float reached through the caller's functions. Both are called without a check, so they
// must hold a function.
struct FloatDriver final : TweenDriver {
    // What every update reads first, the getter (read once, at the start) last.
    Ref<Object> owner;
    float start = 0;
    float end = 0;
    Tweens::Setter set;
    Tweens::Getter get;

    // A tween without an owner counts as alive. Once a given owner is gone, the service ends the
    // tween without calling the setter again.
    bool Alive() const override { return owner.IsNone() || owner.Get() != nullptr; }
    // Runs after the delay, so the tween departs from the value at that moment, not the one at
    // creation.
    bool Begin() override {
        start = get();
        return true;
    }
    // Each finished incremental loop adds the whole change once more. From 2 to 5 with k 0.5 and 2
    // increments, the value is 2 + 3 * 2.5 = 9.5.
    void Apply(float k, int increments) override { set(start + (end - start) * (k + static_cast<float>(increments))); }
};

// Picks the accessors used by both Read and Apply; a new value needs a case in each switch.
enum class VectorProperty : std::uint8_t { Position, LocalPosition, LocalScale };

struct VectorDriver final : TweenDriver {
    Ref<Transform> target;
    VectorProperty property = VectorProperty::Position;
    bool axes[3] = {true, true, true};  // the components this tween owns
    Vector3 start;
    Vector3 end;

    // Serves twice: for the start value, and in Apply for the components this tween must not
    // change.
    Vector3 Read(const Transform& t) const {
        switch (property) {
        case VectorProperty::Position:
            return t.Position();
        case VectorProperty::LocalPosition:
            return t.LocalPosition();
        case VectorProperty::LocalScale:
            return t.LocalScale();
        }
        // Reached only if property holds none of the listed values.
        return {};
    }
    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        Transform* t = target.Get();
        if (!t) return false;
        start = Read(*t);
        return true;
    }
    void Apply(float k, int increments) override {
        // The target is looked up on each call, never kept as a pointer between updates, because
        // it may be destroyed meanwhile.
        Transform* t = target.Get();
        if (!t) return;
        const float f = k + static_cast<float>(increments);
        // Other tweens may own the other components: leave them as they are now.
        Vector3 v = axes[0] && axes[1] && axes[2] ? Vector3{} : Read(*t);
        // Only owned components are computed, so a LocalX and a LocalY tween can run on one
        // transform without undoing each other.
        for (int i = 0; i < 3; ++i)
            if (axes[i]) v[i] = start[i] + (end[i] - start[i]) * f;
        switch (property) {
        case VectorProperty::Position:
            t->Position(v);
            break;
        case VectorProperty::LocalPosition:
            t->LocalPosition(v);
            break;
        case VectorProperty::LocalScale:
            t->LocalScale(v);
            break;
        }
    }
};

// Shortest and Full interpolate Euler angles and use startEuler and change. The Add modes put a
// growing turn on startRotation.
struct RotationDriver final : TweenDriver {
    Ref<Transform> target;
    // Read only by Shortest and Full; for the Add modes the mode itself chooses the space.
    bool local = false;
    RotateMode mode = RotateMode::Shortest;
    Vector3 end;  // the end angles, or the turn for the Add modes
    Vector3 startEuler;
    Vector3 change;
    Quaternion startRotation;

    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        Transform* t = target.Get();
        if (!t) return false;
        switch (mode) {
        case RotateMode::Shortest:
        case RotateMode::Full:
            startEuler = local ? t->LocalEulerAngles() : t->EulerAngles();
            // Full keeps the plain difference, so going from 350 to 10 turns by -340. Shortest
            // takes its change from DeltaAngle.
            for (int i = 0; i < 3; ++i)
                change[i] = mode == RotateMode::Shortest ? DeltaAngle(startEuler[i], end[i]) : end[i] - startEuler[i];
            break;
        case RotateMode::AddWorld:
            startRotation = t->Rotation();
            break;
        case RotateMode::AddLocal:
            startRotation = t->LocalRotation();
            break;
        }
        return true;
    }
    void Apply(float k, int increments) override {
        Transform* t = target.Get();
        if (!t) return;
        const float f = k + static_cast<float>(increments);
        switch (mode) {
        case RotateMode::Shortest:
        case RotateMode::Full: {
            // The sum is not wrapped, so a Full turn from 0 to 720 passes through 180 at a quarter
            // of the way and makes two whole turns.
            const Vector3 e = startEuler + change * f;
            if (local)
                t->LocalEulerAngles(e);
            else
                t->EulerAngles(e);
            break;
        }
        case RotateMode::AddWorld:
            // The angles are scaled before they become a quaternion, so turns beyond 360 degrees
            // survive. The order matters: the turn stands left of the start rotation here and
            // right of it in AddLocal.
            t->Rotation(Quaternion::Euler(end * f) * startRotation);
            break;
        case RotateMode::AddLocal:
            t->LocalRotation(startRotation * Quaternion::Euler(end * f));
            break;
        }
    }
};

// A whole rotation: slerp from the start to the end. Incremental loops
// apply the start-to-end turn once more per loop before the slerp.
struct QuaternionDriver final : TweenDriver {
    Ref<Transform> target;
    bool local = false;
    Quaternion end;
    Quaternion start;
    Quaternion turn;  // start to end

    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        Transform* t = target.Get();
        if (!t) return false;
        start = local ? t->LocalRotation() : t->Rotation();
        // Chosen so that turn * start gives end, which lets Apply continue from the end of one
        // loop into the next.
        turn = end * Quaternion::Inverse(start);
        return true;
    }
    void Apply(float k, int increments) override {
        Transform* t = target.Get();
        if (!t) return;
        // Unclamped, so a k outside 0 to 1 carries on past the ends.
        Quaternion q = Quaternion::SlerpUnclamped(start, end, k);
        // For a 90 degree turn with k 0.5 and 2 increments, the slerp gives 45 degrees and the
        // loop adds 180. The work grows with the number of finished loops.
        for (int i = 0; i < increments; ++i) q = turn * q;
        if (local)
            t->LocalRotation(q);
        else
            t->Rotation(q);
    }
};

// Swings the local scale around its start in shrinking waves and comes back to it.
struct PunchDriver final : TweenDriver {
    Ref<Transform> target;
    Vector3 punch;
    int vibrato = 10;
    float elasticity = 1;
    Vector3 start;

    bool Alive() const override { return target.Get() != nullptr; }
    bool Begin() override {
        Transform* t = target.Get();
        if (!t) return false;
        start = t->LocalScale();
        return true;
    }
    // Increments are ignored, so incremental loops repeat the punch from the same start scale
    // instead of drifting.
    void Apply(float k, int) override {
        Transform* t = target.Get();
        if (!t) return;
        // Makes vibrato full waves per loop. With vibrato 1 and elasticity 0.5, k 0.25 gives 0.75
        // of the punch, and k 0.75 gives -1 * 0.5 * 0.25 = -0.125.
        float swing = std::sin(2 * kPi * static_cast<float>(vibrato) * k);
        // Elasticity scales only the swing against the punch; at 0 the scale never passes its
        // start on that side.
        if (swing < 0) swing *= elasticity;
        // Exactly the start scale at the end, whatever rounding sin leaves.
        const float amount = k >= 1 ? 0.0f : (1 - k) * swing;
        t->LocalScale(start + punch * amount);
    }
};

VectorDriver MakeVector(Transform& t, VectorProperty property, const Vector3& end) {
    VectorDriver d;
    d.target = &t;
    d.property = property;
    d.end = end;
    return d;
}

// The axis is an index from 0 to 2. The other components of end stay unused because their axes
// flags are false.
VectorDriver MakeAxis(Transform& t, VectorProperty property, int axis, float end) {
    VectorDriver d = MakeVector(t, property, {});
    d.end[axis] = end;
    for (int i = 0; i < 3; ++i) d.axes[i] = i == axis;
    return d;
}

}  // namespace

// With a duration of 0 or less, AddState starts the tween and applies its end at once, so both
// functions run before this returns.
TweenHandle Tweens::Float(Getter get, Setter set, float end, float duration, Ref<Object> owner) {
    FloatDriver d;
    d.get = std::move(get);
    d.set = std::move(set);
    d.end = end;
    d.owner = owner;
    return Add(std::move(d), duration);
}

// Has no driver: the service writes the float itself and can move it through its fast runs. The
// float must outlive the tween, or belong to an owner that disappears with it.
TweenHandle Tweens::Float(float& value, float end, float duration, Ref<Object> owner) {
    auto state = std::allocate_shared<TweenState>(detail::TweenAllocator<TweenState>(m_pool));
    state->direct = &value;
    state->owner = owner;
    state->end = end;
    return AddState(std::move(state), duration, true);
}

TweenHandle Tweens::Position(Transform& t, const Vector3& end, float duration) {
    return Add(MakeVector(t, VectorProperty::Position, end), duration);
}

TweenHandle Tweens::LocalPosition(Transform& t, const Vector3& end, float duration) {
    return Add(MakeVector(t, VectorProperty::LocalPosition, end), duration);
}

// Owns only x, so y and z remain free for other tweens or direct changes.
TweenHandle Tweens::LocalX(Transform& t, float end, float duration) {
    return Add(MakeAxis(t, VectorProperty::LocalPosition, 0, end), duration);
}

TweenHandle Tweens::LocalY(Transform& t, float end, float duration) {
    return Add(MakeAxis(t, VectorProperty::LocalPosition, 1, end), duration);
}

TweenHandle Tweens::LocalZ(Transform& t, float end, float duration) {
    return Add(MakeAxis(t, VectorProperty::LocalPosition, 2, end), duration);
}

TweenHandle Tweens::LocalScale(Transform& t, const Vector3& end, float duration) {
    return Add(MakeVector(t, VectorProperty::LocalScale, end), duration);
}

TweenHandle Tweens::LocalScaleX(Transform& t, float end, float duration) {
    return Add(MakeAxis(t, VectorProperty::LocalScale, 0, end), duration);
}

TweenHandle Tweens::Rotation(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    RotationDriver d;
    d.target = &t;
    d.mode = mode;
    d.end = endEuler;
    return Add(std::move(d), duration);
}

TweenHandle Tweens::LocalRotation(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    RotationDriver d;
    d.target = &t;
    d.local = true;
    d.mode = mode;
    d.end = endEuler;
    return Add(std::move(d), duration);
}

TweenHandle Tweens::Rotation(Transform& t, const Quaternion& end, float duration) {
    QuaternionDriver d;
    d.target = &t;
    // Slerp works between unit quaternions, so the caller's value is brought to length 1 first.
    d.end = end.Normalized();
    return Add(std::move(d), duration);
}

TweenHandle Tweens::LocalRotation(Transform& t, const Quaternion& end, float duration) {
    QuaternionDriver d;
    d.target = &t;
    d.local = true;
    d.end = end.Normalized();
    return Add(std::move(d), duration);
}

TweenHandle Tweens::PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    PunchDriver d;
    d.target = &t;
    d.punch = punch;
    // With 0 waves the sine would stay at 0 and nothing would move.
    d.vibrato = std::max(1, vibrato);
    d.elasticity = Clamp01(elasticity);
    TweenHandle h = Add(std::move(d), duration);
    // The driver shapes its own fading, and a curved ease would distort the spacing of the waves.
    // The caller can still set another ease on the returned handle.
    h.Easing(Ease::Linear);
    return h;
}

}  // namespace engine
