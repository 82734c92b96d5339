/*
 * Smoke check: a world with one object runs two frames.
 */
#include "tests/support/TestWorld.h"
using tolm::testing::TestWorld;
using ObjectTest = TestWorld;
TEST_F(ObjectTest, Smoke) { Make("a"); Frames(2); }
