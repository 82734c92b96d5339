#pragma once
// EnemyAnimationController: the attack's look. On the enemy's OnAttack it
// sets the "Attack" trigger of the animation driver on its own object and
// restarts the attack tween from its start value.

#include "engine/anim/AnimationDriver.h"
#include "engine/core/Component.h"
#include "tools/tweens/TweenAnimation.h"

class EnemyController;

class EnemyAnimationController : public engine::Component {
    TOLM_CLASS(EnemyAnimationController, engine::Component)
public:
    engine::Ref<EnemyController> enemyController;
    engine::Ref<PellkinTools::TweenAnimations::TweenAnimation> attackAnim;
    // The driver's hash of "Attack", computed at construction.
    const int attackTriggerHash;

    EnemyAnimationController();

    // The animation driver on the same object, looked up on first use and
    // cached; nullptr when there is none.
    engine::AnimationDriver* AnimationDriver();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::AnimationDriver> animationDriver;

    void EnemyController_OnAttack();
};
