#include "publisher/HideButton.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Pellkin::VorloSDK::Advertisement {

TOLM_REFLECT(HideButton, "Pellkin.VorloSDK.Advertisement.HideButton") {
    t.Field<&HideButton::HideTimer>("HideTimer");
    t.Field<&HideButton::HideImage>("HideImage");
}

namespace {
// A zero timer unlocks at once and shows a full fill (0 / 0 is no fill).
float Fill(float elapsed, float timer) { return timer > 0 ? std::clamp(elapsed / timer, 0.0f, 1.0f) : 1.0f; }
}  // namespace

void HideButton::OnCreate() {
    _hideButton = Host().Get<engine::Button>();
    if (HideImage == nullptr) HideImage = Host().Get<engine::Image>();
    _initialTimer = 0;
    if (engine::Image* image = HideImage.Get()) {
        // Content cannot name an image's kind (its "type" is the component's
        // class there), and this image is a fill by definition.
        image->type = engine::ImageType::Filled;
        image->fillAmount = 0;
        image->SetVerticesDirty();
    }
    if (engine::Button* button = _hideButton.Get())
        button->OnClick().Add(this, &HideButton::HideButtonClicked);
    else
        engine::Log::Error(std::string(Host().Name()) + ": HideButton needs a Button on its object");
}

void HideButton::OnDestroy() {
    if (engine::Button* button = _hideButton.Get()) button->OnClick().Remove(this, &HideButton::HideButtonClicked);
}

void HideButton::Update() {
    if (engine::Button* button = _hideButton.Get()) button->Interactable(_initialTimer >= HideTimer);
    if (_initialTimer < HideTimer) {
        _initialTimer = std::min(_initialTimer + engine::Time::DeltaTime(), HideTimer);
        if (engine::Image* image = HideImage.Get()) {
            image->fillAmount = Fill(_initialTimer, HideTimer);
            image->SetVerticesDirty();
        }
    }
}

void HideButton::HideButtonClicked() { OnHideButtonClicked.Raise(); }

}  // namespace Pellkin::VorloSDK::Advertisement
