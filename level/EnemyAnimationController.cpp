/*
 * Turns the enemy's attack event into visuals: creation subscribes a handler, and each raise sets
 * a trigger on the animation driver and plays the attack tween. The trigger's hash is computed
 * once in the constructor, so the handler does no string work.
 */
#include "level/EnemyAnimationController.h"

#include "engine/core/World.h"
#include "level/EnemyController.h"

TOLM_REFLECT(EnemyAnimationController, "EnemyAnimationController") {
    t.Field<&EnemyAnimationController::enemyController>("enemyController");
    t.Field<&EnemyAnimationController::attackAnim>("attackAnim");
}

EnemyAnimationController::EnemyAnimationController()
    : attackTriggerHash(engine::AnimationDriver::StringToHash("Attack")) {}

engine::AnimationDriver* EnemyAnimationController::AnimationDriver() {
    if (!animationDriver) animationDriver = Get<engine::AnimationDriver>();
    return animationDriver.Get();
}

void EnemyAnimationController::OnCreate() {
    if (EnemyController* enemy = enemyController.Get())
        enemy->OnAttack.Add(this, &EnemyAnimationController::EnemyController_OnAttack);
}

void EnemyAnimationController::OnDestroy() {
    // The enemy may already be gone here, so the Ref is tested again; if it still lives, its event
    // must not keep a handler bound to this component.
    if (EnemyController* enemy = enemyController.Get())
        enemy->OnAttack.Remove(this, &EnemyAnimationController::EnemyController_OnAttack);
}

void EnemyAnimationController::EnemyController_OnAttack() {
    if (engine::AnimationDriver* driver = AnimationDriver()) driver->SetTrigger(attackTriggerHash);
    if (attackAnim) attackAnim->Play(true, true);
}
