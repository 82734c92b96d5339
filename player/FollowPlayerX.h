#pragma once
// FollowPlayerX: keeps its object's world x on the target's every frame
// (backgrounds and walls that climb with the player); y and z stay.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class FollowPlayerX : public engine::Component {
    TOLM_CLASS(FollowPlayerX, engine::Component)
public:
    // Whose x to take; none: the object stays.
    engine::Ref<engine::Transform> target;

protected:
    void Update() override;
};
