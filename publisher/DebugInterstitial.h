#pragma once
// DebugInterstitial: the root of the simulated ad panel (the content
// template "Debug/DebugInterstitial": a canvas, a text label and a
// HideButton among its children). The panel closes through its hide
// button, once that unlocks.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class TextLabel;
}

namespace Pellkin::VorloSDK::Advertisement {

class HideButton;

enum class InterstitialDebugType : std::int32_t { Interstitial = 0, RewardedVideo = 1 };
TOLM_ENUM(InterstitialDebugType)

class DebugInterstitial : public engine::Component {
    TOLM_CLASS(DebugInterstitial, engine::Component)
public:
    // Drawn above the game's UI.
    static constexpr int kSortingOrder = 10;

    // Raised with true when the panel is closed by its button, false when
    // the ad failed.
    engine::Event<bool> OnInterstitialClosed;

    // Puts the panel above the game, locks its hide button for `timer`
    // seconds and says which kind of ad it stands for.
    void Initialize(float timer, InterstitialDebugType type);
    void CloseInterstitial();
    void MarkInterstitialAsFail();

    // What Initialize found, or none.
    HideButton* GetHideButton() const;
    engine::TextLabel* InterstitialText() const;

private:
    engine::Ref<HideButton> _hideButton;
    engine::Ref<engine::TextLabel> _interstitialText;
};

}  // namespace Pellkin::VorloSDK::Advertisement
