#include "tools/console/Command.h"

namespace PellkinTools::Nimbel {

namespace {
// Below this squared length a range reads as (0, 0): not set.
constexpr double kAbsentRange = 1e-10;

bool RangeSet(double min, double max) { return min * min + max * max >= kAbsentRange; }
}  // namespace

bool Command::HasRangeInt() const { return RangeSet(rangeInt.first, rangeInt.second); }

bool Command::HasRangeFloat() const { return RangeSet(rangeFloat.first, rangeFloat.second); }

}  // namespace PellkinTools::Nimbel
