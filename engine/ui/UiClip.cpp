/*
 * Registers UiClip and its clipSelf flag with the reflection system.
 */
#include "engine/ui/UiClip.h"

#include "engine/core/World.h"

namespace engine {

TOLM_REFLECT(UiClip, "UiClip") { t.Field<&UiClip::clipSelf>("clipSelf"); }

}  // namespace engine
