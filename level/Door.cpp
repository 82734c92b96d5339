/*
 * Counts a door's kills down, opens it at zero and shuts it again once the player has passed.
 * EnemyKilled drives the counter and calls Open; the trigger calls Close. The opened and closed
 * flags make each of these two steps happen once, while Open and Close themselves check neither
 * flag.
 */
#include "level/Door.h"

#include <string>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/GameAudio.h"
#include "game/GameFeel.h"
#include "player/PlayerController.h"

TOLM_REFLECT(Door, "Door") {
    t.Field<&Door::neededKillCount>("neededKillCount");
    t.Field<&Door::canvas>("canvas");
    t.Field<&Door::killCountFrame>("killCountFrame");
    t.Field<&Door::killCountText>("killCountText");
    t.Field<&Door::doors>("doors");
    t.Field<&Door::blocker>("blocker");
    t.Method("EnemyKilled", &Door::EnemyKilled);
    t.Method("Open", &Door::Open, {"duration"}, {0.5});
    t.Method("Close", &Door::Close, {"duration", "triggerEvents"}, {0.5, true});
}

void Door::OnCreate() {
    // Captured before any punch runs, as later punches restart from this scale.
    if (killCountFrame) frameScale = killCountFrame->LocalScale();
    // Shuts instantly and without OnClose, so listeners don't take the setup for the player's
    // passing; closed stays untouched for the trigger.
    Close(0, false);
    RefreshKillCountText(false);
}

void Door::RefreshKillCountText(bool scale) {
    if (killCountText) killCountText->Text(std::to_string(neededKillCount));
    if (!scale) return;
    // Restarting from the captured scale keeps rapid kills from stacking
    // their punches on top of each other.
    punchScaleTween.Kill(false);
    if (!killCountFrame) return;
    killCountFrame->LocalScale(frameScale);
    punchScaleTween = engine::Tweens::Current().PunchScale(*killCountFrame, {0.5f, 0.5f, 0.5f}, 0.25f, 10, 1);
}

// Returns true just for the kill that opens the door: from 2 the first kill ticks and returns
// false, the second opens.
bool Door::EnemyKilled() {
    if (opened) return false;
    --neededKillCount;
    RefreshKillCountText(true);
    const engine::Vector3 at = HostTransform().Position();
    if (neededKillCount > 0) {
        GameAudio::Play(Cue::DoorTick, at);
        return false;
    }
    // Set before Open raises OnOpen, so a kill reported from a handler is not counted again.
    opened = true;
    GameAudio::Play(Cue::DoorOpen, at);
    if (GameFeel* feel = GameFeel::Instance()) feel->DoorOpened(killCountFrame ? killCountFrame->Position() : at);
    Open(0.5f);
    return true;
}

void Door::Open(float duration) {
    if (blocker) blocker->SetActive(false);
    ScaleDoors(1, duration);
    if (canvas) canvas->SetActive(false);
    OnOpen.Raise();
}

void Door::Close(float duration, bool triggerEvents) {
    if (blocker) blocker->SetActive(true);
    ScaleDoors(5, duration);
    if (triggerEvents) OnClose.Raise();
}

// Changes the leaves' local X scale alone: 5 is shut, 1 is open.
void Door::ScaleDoors(float scale, float duration) {
    for (const engine::Ref<engine::Transform>& leaf : doors)
        if (leaf) engine::Tweens::Current().LocalScaleX(*leaf, scale, duration).Easing(engine::Ease::InOutSine);
}

void Door::OnTriggerBegin(engine::Collider& other) {
    // Looks through the parents because the collider may sit on a child of the player.
    if (closed || !other.Host().GetInParents<PlayerController>()) return;
    closed = true;
    Close(0.5f, true);
}
