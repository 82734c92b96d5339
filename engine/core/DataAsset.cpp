/*
 * Reflects DataAsset as "engine.DataAsset" with an empty body that lists no fields.
 */
#include "engine/core/DataAsset.h"

namespace engine {

TOLM_REFLECT(DataAsset, "engine.DataAsset") {}

}  // namespace engine
