#pragma once
// Settings: the data asset that styles the tweak console: the colours of its
// page and watch buttons, the font of every console text, the watch button's
// icons, and the overall scale with the two text sizes it scales. The window
// holds a reference to one shared asset and its size control writes `size`
// into it, so every window and widget sees a resize at once.

#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/math/Color.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"

namespace PellkinTools::Nimbel {

class Settings : public engine::DataAsset {
    TOLM_CLASS(Settings, engine::DataAsset)
public:
    static constexpr float kMinSize = 0.25f;
    static constexpr float kMaxSize = 1.25f;

    // Colours (RGBA, 0..1). The defaults are a plain dark theme, for a window
    // made in code; content sets its own.
    engine::Color button{0.25f, 0.5f, 0.9f, 1.0f};   // selected page button
    engine::Color back{0.8f, 0.3f, 0.3f, 1.0f};      // watch button of the watched widget
    engine::Color forward{0.3f, 0.3f, 0.35f, 1.0f};  // watch button of the other widgets
    engine::Color dark{0.15f, 0.15f, 0.18f, 1.0f};   // unselected page button
    engine::Ref<engine::Font> basic;                 // every console text; none: the default font
    engine::Ref<engine::Sprite> focus;               // watch icon while not watched
    engine::Ref<engine::Sprite> close;               // watch icon while watched
    float size = 0.75f;                              // overall scale, kMinSize..kMaxSize
    float headerFontSize = 21.0f;                    // header text size before scaling by size
    float parapgraphFontSize = 12.0f;                // paragraph text size before scaling by size

    // The scaled text sizes every console text uses: size × parapgraphFontSize
    // and size × headerFontSize (9 and 15.75 with the defaults). Constant time.
    float ParagraphSize() const { return size * parapgraphFontSize; }
    float HeaderSize() const { return size * headerFontSize; }

    // Refuses a size outside kMinSize..kMaxSize and text sizes that are not
    // positive.
    void CheckAuthored(std::vector<engine::ContentProblem>& problems) const override;
};

}  // namespace PellkinTools::Nimbel
