#pragma once
// Door: the exit door at the top of a chunk, opened by kills.
//
// Closed (blocker on, leaves 5 wide, counter shown) → open when
// neededKillCount reaches 0 (blocker off, leaves 1 wide, counter hidden,
// OnOpen; the kill that opens it also plays GameFeel's door flash, shake and
// counter burst) → closed behind the player when the player's body enters the
// door's trigger (blocker on, leaves back to 5, OnClose). The trigger step
// may also come first; both steps happen at most once per door.
//
// Callbacks: OnCreate captures the frame's scale and shows the closed look
// without raising OnClose; OnTriggerBegin closes the door behind the
// player. Main thread only.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextLabel.h"

class Door : public engine::Component {
    TOLM_CLASS(Door, engine::Component)
public:
    // Kills still needed before the door opens; counts down at run time and
    // may go below 0 when authored at 0 or less.
    int neededKillCount = 10;
    // The world-space UI showing the counter; deactivated when the door opens.
    engine::Ref<engine::SceneObject> canvas;
    // The frame around the counter; it gets the punch-scale effect.
    engine::Ref<engine::Transform> killCountFrame;
    // Shows neededKillCount in decimal.
    engine::Ref<engine::TextLabel> killCountText;
    // The door leaves; their local X scale is tweened (5 closed, 1 open).
    std::vector<engine::Ref<engine::Transform>> doors;
    // A collider object that bars the way while the door is closed.
    engine::Ref<engine::SceneObject> blocker;

    // Raised once, when the kill count reaches 0.
    engine::Event<> OnOpen;
    // Raised once, when the player's body enters the trigger.
    engine::Event<> OnClose;

    // Counts one kill: the count drops by one and the counter punches. True
    // only for the kill that opened the door; an opened door ignores kills
    // and returns false. Constant time plus the OnOpen handlers.
    bool EnemyKilled();
    // Opens: blocker off, leaves to 1 wide over `duration` seconds (0: at
    // once), counter hidden, then OnOpen. Does not touch the kill count.
    void Open(float duration = 0.5f);
    // Closes: blocker on, leaves to 5 wide over `duration` seconds (0: at
    // once), then OnClose when triggerEvents.
    void Close(float duration = 0.5f, bool triggerEvents = true);

    bool IsOpened() const { return opened; }
    bool IsClosed() const { return closed; }
    // The running punch-scale tween of the frame (empty when none).
    const engine::TweenHandle& PunchScaleTween() const { return punchScaleTween; }

protected:
    void OnCreate() override;
    void OnTriggerBegin(engine::Collider& other) override;

private:
    bool opened = false;
    bool closed = false;
    engine::TweenHandle punchScaleTween;
    engine::Vector3 frameScale{1, 1, 1};

    void RefreshKillCountText(bool scale = true);
    void ScaleDoors(float scale, float duration);
};
