#pragma once
// Tweens: values and transforms that change over time, and calls made after
// a delay, owned by one World and advanced in its frame after Update
// (docs/architecture.md, The frame, step 5).
//
// Sections: settings · handles · sequences · drivers · the service.
//
// A tween goes from the value it finds when it starts to an end value over
// its duration, shaped by an ease (or a Curve), optionally looping. Made
// with one of Tweens' functions, it starts by itself on the next tween
// update after its delay has run out: it takes its start value then (so
// settings and changes made right after creating it count), and that update's
// time already moves it. A zero duration applies the end value at once, in
// the creating call when there is no delay; the tween then completes on its
// first update (with the final value of all its loops and its callbacks).
//
// Loops: 0 and 1 both play once; a negative count loops forever and never
// completes by itself. Restart jumps back to the start value each loop, Yoyo
// plays every other loop backwards along the same path, Incremental adds the
// change again each loop (loop n ends at start + n * (end - start)).
//
// Callbacks, for each update that moves the tween: on update after the value
// is applied; on step complete at the end of each loop (once per loop, even
// when one update crosses several); on complete once, after the last step
// complete; on kill last, whenever the tween ends for any reason but a
// destroyed target.
//
// Kill versus complete:
//   Complete()     applies the final value (for an endless tween: the end of
//                  the loop in progress), then runs on update, on step
//                  complete, on complete and on kill. A delayed call calls.
//   Kill(true)     the same as Complete().
//   Kill(false)    leaves the value where it is and runs on kill only. A
//                  delayed call never calls.
//   A target destroyed (the transform, or the owner given to a float tween)
//   kills the tween quietly: no callback runs, not even on kill.
//   On an ended tween, and through a handle that names no tween, every
//   operation does nothing and the queries answer false.
//
// Callbacks may make, kill, pause or complete tweens, this one included:
// tweens made during the tween update start on the next one; a killed tween
// never applies a value or calls back again, even later in the same update.
// An exception thrown from a callback is logged; the tween goes on.
//
// Time: a scaled tween (the default) advances by Time::DeltaTime, an
// unscaled one by Time::UnscaledDeltaTime. At a time scale of 0 scaled tweens
// and delayed calls stand still (delays too) and unscaled ones run. Paused
// tweens do not advance, and one paused before it starts does not start.
//
// Tweens still running when the World ends are dropped without callbacks.
//
// Order within an update: in-place floats (Float(float&, ...)) that are in
// the middle of a loop and have no on update or curve are moved first, in
// one tight pass; then every other tween, in the order they were made. Two
// tweens writing the same value is a conflict either way: the one moved
// last in the update wins.
//
// Sequences: a timeline of tweens, intervals and callbacks that plays as one
// tween (with its own loops, delay, time and callbacks; its ease, Linear
// unless set, shapes its timeline). Each child keeps its ease and loops, and
// its delay moves it later on the timeline. A child takes its start value
// when the timeline first reaches it. Children belong to the sequence: Kill,
// Complete, Pause, Play and Goto on a child's handle do nothing; the
// sequence ends them all when it ends (their on kill runs then). Going
// forward, children's callbacks and the timeline's callbacks run as the
// time passes them; going back (yoyo loops) only values change. An endless
// child plays once. Incremental loops of a sequence replay it like restart
// ones. A child's place on the timeline is fixed when it is added, so its
// delay, duration and loops are set before; one that has already started
// (a zero duration starts at once) keeps the start value it took.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/Curve.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"

namespace engine {

// --- settings ---

enum class LoopType : std::uint8_t { Restart, Yoyo, Incremental };
TOLM_ENUM(LoopType)

// How a tween of Euler angles gets from the start rotation to the end.
enum class RotateMode : std::uint8_t {
    Shortest,  // each angle the short way round to the end angles
    Full,      // the end angles as given, turning beyond 360 when they say so
    AddWorld,  // turns by the given angles about the world axes
    AddLocal,  // turns by the given angles about the transform's own axes
};
TOLM_ENUM(RotateMode)

namespace detail {
struct TweenState;
struct DirectRun;
class TweenPool;
}  // namespace detail
class Tweens;

// --- handles ---

// Names one tween or delayed call. Copies name the same one; a handle
// outlives its tween safely (everything on it then does nothing). The
// setters return the handle so they chain after the creating call.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle& Easing(Ease ease);
    // The curve replaces the ease: its value at the progress (0..1) is the
    // eased progress.
    TweenHandle& Easing(Curve curve);
    TweenHandle& Loops(int count, LoopType type = LoopType::Restart);
    TweenHandle& Delay(float seconds);
    TweenHandle& Unscaled(bool unscaled = true);
    TweenHandle& OnUpdate(std::function<void()> fn);
    TweenHandle& OnStepComplete(std::function<void()> fn);
    TweenHandle& OnComplete(std::function<void()> fn);
    TweenHandle& OnKill(std::function<void()> fn);

    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();

    // Not yet ended (waiting, running or paused).
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    // Loops completed so far.
    int CompletedLoops() const;
    // Pauses and moves to `time` seconds after the start (past the delay,
    // over all loops, clamped to the end), running no callback. Play() goes
    // on from there; Goto to the end does not complete the tween.
    void Goto(float time);

    explicit operator bool() const { return IsActive(); }

protected:
    friend class Tweens;
    friend class SequenceHandle;
    explicit TweenHandle(std::weak_ptr<detail::TweenState> state) : m_state(std::move(state)) {}
    std::weak_ptr<detail::TweenState> m_state;
};

// --- sequences ---

// Builds a sequence (see the top of this file). Children are added before
// it starts; afterwards, and for a tween that has ended, is already in a
// sequence or is this one, the call is refused with a warning.
class SequenceHandle : public TweenHandle {
public:
    SequenceHandle() = default;

    // At the end of the timeline.
    SequenceHandle& Append(const TweenHandle& tween);
    // At the same time as the child added last (the start if none).
    SequenceHandle& Join(const TweenHandle& tween);
    // At `time` seconds into the timeline.
    SequenceHandle& Insert(float time, const TweenHandle& tween);
    // Lengthens the timeline by `seconds` of nothing.
    SequenceHandle& AppendInterval(float seconds);
    SequenceHandle& AppendCallback(std::function<void()> fn);
    SequenceHandle& InsertCallback(float time, std::function<void()> fn);

    // The timeline's length: one loop.
    float Duration() const;

private:
    friend class Tweens;
    explicit SequenceHandle(TweenHandle h) : TweenHandle(std::move(h)) {}
    bool Place(float time, const TweenHandle& tween);
};

// --- drivers ---

// What a tween changes. Begin takes the start value (false when the target
// is gone); Apply sets the value for eased progress k through the loop, plus
// `increments` whole changes (incremental loops). Alive answers false once
// the target is destroyed, which kills the tween quietly. A kind of tween
// defined outside this library (the UI widgets' tweens) is a driver handed
// to Tweens::Add.
struct TweenDriver {
    virtual ~TweenDriver() = default;
    virtual bool Alive() const = 0;
    virtual bool Begin() = 0;
    virtual void Apply(float k, int increments) = 0;
    // At the start of a restart loop, before the loop's first Apply.
    virtual void Rewind() {}
    // The tween ended.
    virtual void Ended() {}
};

namespace detail {
struct SequenceDriver;
}  // namespace detail

// --- the service ---

class Tweens : public WorldService, public WorldSystem {
public:
    using Getter = std::function<float()>;
    using Setter = std::function<void(float)>;

    // The world's tweens, made on first use; they live as long as the World.
    static Tweens& Of(World& world);
    static Tweens& Current();

    explicit Tweens(World& world);
    ~Tweens() override;

    // A float through a getter and a setter. With an owner, the tween is
    // killed quietly once the owner is destroyed.
    // Cost: two std::function calls per tween and update on top of the ease.
    TweenHandle Float(Getter get, Setter set, float end, float duration, Ref<Object> owner = {});
    // A float written in place: the tween reads `value` when it starts and
    // writes it on every update, with no call in between, which makes it the
    // cheap one for many tweens (about the cost of the ease itself). The
    // float belongs to `owner` (usually the component holding it as a field):
    // once the owner is destroyed the tween is killed quietly and never
    // touches the float again. Without an owner the caller keeps the float
    // alive, at the same address, until the tween ends.
    TweenHandle Float(float& value, float end, float duration, Ref<Object> owner = {});

    TweenHandle Position(Transform& t, const Vector3& end, float duration);
    TweenHandle LocalPosition(Transform& t, const Vector3& end, float duration);
    TweenHandle LocalX(Transform& t, float end, float duration);
    TweenHandle LocalY(Transform& t, float end, float duration);
    TweenHandle LocalZ(Transform& t, float end, float duration);
    TweenHandle LocalScale(Transform& t, const Vector3& end, float duration);
    TweenHandle LocalScaleX(Transform& t, float end, float duration);
    // Euler angles in degrees: the end angles, or for the Add modes the turn.
    // The Add modes turn the same way for both (the world rotation about the
    // world axes, or about the transform's own axes).
    TweenHandle Rotation(Transform& t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Shortest);
    TweenHandle LocalRotation(Transform& t, const Vector3& endEuler, float duration,
                              RotateMode mode = RotateMode::Shortest);
    // To a rotation given whole, along the shorter arc (spherical); the
    // incremental loops turn on by the same rotation each loop.
    TweenHandle Rotation(Transform& t, const Quaternion& end, float duration);
    TweenHandle LocalRotation(Transform& t, const Quaternion& end, float duration);
    // Swings the local scale by `punch` and back, `vibrato` times over the
    // duration with a linearly decaying amplitude, ending at the start scale.
    // Elasticity (0..1) is how far it swings past the start scale the other
    // way: 0 never goes below it, 1 as far as above. Its ease is Linear unless
    // set; incremental loops repeat like restart ones.
    TweenHandle PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1);

    // A tween of another kind: D is a TweenDriver, moved into the tween's
    // own block of memory. Defined in TweenPool.h, which the code making
    // such tweens includes.
    template <class D>
    TweenHandle Add(D driver, float duration);

    // Calls fn after `delay` seconds (of game time, or unscaled).
    TweenHandle DelayedCall(float delay, std::function<void()> fn, bool unscaled = false);

    // An empty sequence, to fill through the handle before it starts.
    SequenceHandle Sequence();

    // Tweens and delayed calls not yet ended.
    int ActiveCount() const;
    // Kills everything (complete: as Kill(true) on each).
    void KillAll(bool complete = false);

    void AfterUpdate() override;

private:
    friend class TweenHandle;
    friend class SequenceHandle;
    friend struct detail::SequenceDriver;
    // Adds a made tween. With applyAtOnce, one of zero duration applies its
    // end value now (a sequence waits for its children instead).
    TweenHandle AddState(std::shared_ptr<detail::TweenState> s, float duration, bool applyAtOnce);
    void GotoTime(detail::TweenState& s, float time);
    void Advance(detail::TweenState& s, float dt);
    bool Start(detail::TweenState& s);
    void Finish(detail::TweenState& s, bool quietly);
    void CompleteNow(detail::TweenState& s);
    void ApplyAt(detail::TweenState& s, int loop, float progress);
    void Call(detail::TweenState& s, const std::function<void()>& fn, const char* what);
    // A handle's tween, brought out of m_runs first so that its fields are
    // current and may be changed.
    static std::shared_ptr<detail::TweenState> Lock(const std::weak_ptr<detail::TweenState>& handle);
    void LeaveRun(detail::TweenState& s);
    bool CanRun(const detail::TweenState& s) const;
    static void FillRun(detail::DirectRun& r, detail::TweenState& s);
    void CompactRuns();

    World& m_world;
    std::shared_ptr<detail::TweenPool> m_pool;  // where tweens and their drivers live
    std::vector<std::shared_ptr<detail::TweenState>> m_tweens;
    std::vector<std::shared_ptr<detail::TweenState>> m_added;  // made during the update
    // What an update walks. In-place floats in the middle of a loop with
    // nothing to call back are copied into m_runs, a dense array updated in
    // one tight pass; every other live tween is in m_slow, in creation order.
    std::vector<detail::DirectRun> m_runs;
    std::vector<detail::TweenState*> m_slow;
    std::size_t m_runHoles = 0;  // entries of m_runs whose tween has left
    bool m_updating = false;
    bool m_silent = false;    // moving without callbacks (Goto)
    std::size_t m_ended = 0;  // tweens ended since m_tweens was last swept
};

}  // namespace engine
