#pragma once
// StateMachineUpdater: a per-frame event source for code that is not a scene
// component (StateMachineLite, plain objects). One is made before the first
// scene and kept for the whole run (SingletonAutoInitialize); reach it with
// Instance().
//
//     updater->OnUpdate.Add(this, &Ai::Tick);     // every frame
//     updater->OnUpdate.Remove(this, &Ai::Tick);
//
// Subscribers run in the order they were added; one added or removed while
// an event is raised takes effect from the next raise. As library
// singletons do, it runs ahead of ordinary components (execution order
// −1100), so its subscribers see a frame before the scene's components do.

#include "engine/core/Event.h"
#include "tools/core/SingletonAutoInitialize.h"

namespace PellkinTools::Core::DesignPatterns::Helpers {

class StateMachineUpdater : public SingletonAutoInitialize<StateMachineUpdater> {
    TOLM_CLASS(StateMachineUpdater, SingletonAutoInitialize<StateMachineUpdater>)
public:
    // Raised every frame, with the other components' Update.
    engine::Event<> OnUpdate;
    // Raised every physics step (0.02 s of game time).
    engine::Event<> OnPhysicsStep;
    // Raised every frame after all Updates, with the other LateFrames.
    engine::Event<> OnLateFrame;

protected:
    void Update() override;
    void PhysicsStep() override;
    void LateFrame() override;
};

}  // namespace PellkinTools::Core::DesignPatterns::Helpers
