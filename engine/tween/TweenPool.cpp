#include "engine/tween/TweenPool.h"

namespace engine::detail {

TweenState::~TweenState() {
    if (driver) driver->~TweenDriver();  // built in place next to this state
    if (cold) {
        cold->~TweenCold();
        pool->cold.Deallocate(cold, sizeof(TweenCold));
    }
}

}  // namespace engine::detail
