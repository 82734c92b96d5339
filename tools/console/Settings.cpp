/*
 * Registers the console's shared colours, fonts and sizes with reflection and checks the authored
 * numbers, adding one problem with the field's path for each bad value.
 */
#include "tools/console/Settings.h"

#include <string>

namespace PellkinTools::Nimbel {

TOLM_REFLECT(Settings, "PellkinTools.Nimbel.Settings") {
    t.Field<&Settings::button>("button");
    t.Field<&Settings::back>("back");
    t.Field<&Settings::forward>("forward");
    t.Field<&Settings::dark>("dark");
    t.Field<&Settings::basic>("basic");
    t.Field<&Settings::focus>("focus");
    t.Field<&Settings::close>("close");
    t.Field<&Settings::size>("size");
    t.Field<&Settings::headerFontSize>("headerFontSize");
    t.Field<&Settings::parapgraphFontSize>("parapgraphFontSize");
}

// The checks are independent, so one pass can report all three fields.
void Settings::CheckAuthored(std::vector<engine::ContentProblem>& problems) const {
    // Written as a negated range test so that NaN, which fails both comparisons, is reported too;
    // 0.25 and 1.25 themselves pass.
    if (!(size >= kMinSize && size <= kMaxSize))
        problems.push_back({"/size", "size must be within 0.25..1.25 (got " + std::to_string(size) + ")"});
    if (!(headerFontSize > 0.0f))
        problems.push_back(
                {"/headerFontSize", "headerFontSize must be above 0 (got " + std::to_string(headerFontSize) + ")"});
    if (!(parapgraphFontSize > 0.0f))
        problems.push_back({"/parapgraphFontSize",
                            "parapgraphFontSize must be above 0 (got " + std::to_string(parapgraphFontSize) + ")"});
}

}  // namespace PellkinTools::Nimbel
