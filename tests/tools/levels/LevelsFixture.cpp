/*
 * Gives NamedRecord its reflected name, adding no fields of its own.
 */
#include "tests/tools/levels/LevelsFixture.h"

namespace levels_test {

TOLM_REFLECT(NamedRecord, "levels_test.NamedRecord") {}

}  // namespace levels_test
