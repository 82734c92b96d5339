#pragma once
// HideButton: the close button of the simulated ad panel. It cannot be
// operated until HideTimer seconds of game time have passed since it was
// made; meanwhile its fill image grows linearly from 0 to 1.
//
// Needs a Button and an Image (the fill) on the same object; without them
// it does nothing and says so once.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace Pellkin::VorloSDK::Advertisement {

class HideButton : public engine::Component {
    TOLM_CLASS(HideButton, engine::Component)
public:
    // Seconds the button stays locked.
    float HideTimer = 3;
    engine::Ref<engine::Image> HideImage;
    // Raised by a click once the button can be operated.
    engine::Event<> OnHideButtonClicked;

    // Seconds of game time counted so far (stops at HideTimer).
    float Elapsed() const { return _initialTimer; }
    void HideButtonClicked();

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

private:
    float _initialTimer = 0;
    engine::Ref<engine::Button> _hideButton;
};

}  // namespace Pellkin::VorloSDK::Advertisement
