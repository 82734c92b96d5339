/*
 * Gives the pure virtual destructor the body that derived destructors call.
 */
#include "tools/levels/SceneLevel.h"

namespace PellkinTools::LevelManager {

SceneLevel::~SceneLevel() = default;

TOLM_REFLECT(SceneLevel, "PellkinTools.LevelManager.SceneLevel") {}

}  // namespace PellkinTools::LevelManager
