/*
 * Turns three engine callbacks into event raises, so subscribers run inside this component's own
 * turn in the execution order.
 */
#include "tools/core/StateMachineUpdater.h"

namespace PellkinTools::Core::DesignPatterns::Helpers {

TOLM_REFLECT(StateMachineUpdater, "PellkinTools.Core.DesignPatterns.Helpers.StateMachineUpdater") {}

void StateMachineUpdater::Update() { OnUpdate.Raise(); }
void StateMachineUpdater::PhysicsStep() { OnPhysicsStep.Raise(); }
void StateMachineUpdater::LateFrame() { OnLateFrame.Raise(); }

}  // namespace PellkinTools::Core::DesignPatterns::Helpers
