// The names content uses for the tween settings' enumerations.

#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

namespace engine {

// Restart replays each loop from the start, Yoyo runs odd loops backwards, and Incremental adds
// the whole change once per finished loop: a tween from 0 to 10 covers 20 to 30 in its third.
TOLM_REFLECT_ENUM(LoopType, "engine.LoopType") {
    e.Value("Restart", LoopType::Restart).Value("Yoyo", LoopType::Yoyo).Value("Incremental", LoopType::Incremental);
}

// From 350 to 10 degrees, Shortest turns by +20 and Full by -340. The Add modes take the vector as
// a turn, not as end angles: AddWorld multiplies it in before the starting world rotation,
// AddLocal after the local one.
TOLM_REFLECT_ENUM(RotateMode, "engine.RotateMode") {
    e.Value("Shortest", RotateMode::Shortest)
            .Value("Full", RotateMode::Full)
            .Value("AddWorld", RotateMode::AddWorld)
            .Value("AddLocal", RotateMode::AddLocal);
}

// A new ease needs an entry here, a case in Shape and a new last member in kEaseCount. Without the
// case it would quietly play as the default ease.
TOLM_REFLECT_ENUM(Ease, "engine.Ease") {
    e.Value("Unset", Ease::Unset)
            .Value("Linear", Ease::Linear)
            .Value("InSine", Ease::InSine)
            .Value("OutSine", Ease::OutSine)
            .Value("InOutSine", Ease::InOutSine)
            .Value("InQuad", Ease::InQuad)
            .Value("OutQuad", Ease::OutQuad)
            .Value("InOutQuad", Ease::InOutQuad)
            .Value("InCubic", Ease::InCubic)
            .Value("OutCubic", Ease::OutCubic)
            .Value("InOutCubic", Ease::InOutCubic)
            .Value("InQuart", Ease::InQuart)
            .Value("OutQuart", Ease::OutQuart)
            .Value("InOutQuart", Ease::InOutQuart)
            .Value("InQuint", Ease::InQuint)
            .Value("OutQuint", Ease::OutQuint)
            .Value("InOutQuint", Ease::InOutQuint)
            .Value("InExpo", Ease::InExpo)
            .Value("OutExpo", Ease::OutExpo)
            .Value("InOutExpo", Ease::InOutExpo)
            .Value("InCirc", Ease::InCirc)
            .Value("OutCirc", Ease::OutCirc)
            .Value("InOutCirc", Ease::InOutCirc)
            .Value("InElastic", Ease::InElastic)
            .Value("OutElastic", Ease::OutElastic)
            .Value("InOutElastic", Ease::InOutElastic)
            .Value("InBack", Ease::InBack)
            .Value("OutBack", Ease::OutBack)
            .Value("InOutBack", Ease::InOutBack)
            .Value("InBounce", Ease::InBounce)
            .Value("OutBounce", Ease::OutBounce)
            .Value("InOutBounce", Ease::InOutBounce);
}

}  // namespace engine
