/*
 * Prepares the simulated ad panel and reports how it ended. Initialize finds the canvas, button
 * and label among the children and subscribes to the button. A click then passes from HideButton
 * through CloseInterstitial to OnInterstitialClosed, where DebugAdvertisementManager listens; that
 * listener, not this component, destroys the panel.
 */
#include "publisher/DebugInterstitial.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "publisher/HideButton.h"

namespace Pellkin::VorloSDK::Advertisement {

TOLM_REFLECT_ENUM(InterstitialDebugType, "Pellkin.VorloSDK.Advertisement.InterstitialDebugType") {
    e.Value("Interstitial", InterstitialDebugType::Interstitial)
            .Value("RewardedVideo", InterstitialDebugType::RewardedVideo);
}

TOLM_REFLECT(DebugInterstitial, "Pellkin.VorloSDK.Advertisement.DebugInterstitial") {}

namespace {
// Seconds as a person writes them: 3, 7, 2.5.
std::string Seconds(float seconds) {
    // to_chars writes the shortest text that reads back as the same float, so 7.0 gives "7". It
    // adds no terminating zero, hence the string is built from the range up to end.
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, seconds);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}
}  // namespace

void DebugInterstitial::Initialize(float timer, InterstitialDebugType type) {
    if (engine::Canvas* canvas = Host().GetInChildren<engine::Canvas>(true)) canvas->sortingOrder = kSortingOrder;
    _hideButton = Host().GetInChildren<HideButton>(true);
    _interstitialText = Host().GetInChildren<engine::TextLabel>(true);
    if (HideButton* button = _hideButton.Get()) {
        // Each call of Initialize adds a subscription; ShowPanel calls it once per spawned panel.
        button->OnHideButtonClicked.Add(this, &DebugInterstitial::CloseInterstitial);
        // HideButton compares its elapsed time with this field on every update, so setting it
        // after the button was created still works: a rewarded video's 7 replaces the default 3.
        button->HideTimer = timer;
    } else {
        engine::Log::Error(std::string(Host().Name()) + ": the debug ad panel has no HideButton; it cannot be closed");
    }
    engine::TextLabel* label = _interstitialText.Get();
    // The label is optional, and without it the panel still closes through its button.
    if (!label) return;
    switch (type) {
    case InterstitialDebugType::Interstitial:
        label->Text("This is an interstitial debug UI for Editor Preview Purpose\n Hide Timer : " + Seconds(timer) +
                    "s");
        break;
    case InterstitialDebugType::RewardedVideo:
        label->Text("This is a rewarded video debug UI for Editor Preview Purpose \n Hide Timer : " + Seconds(timer) +
                    "s");
        break;
    }
}

HideButton* DebugInterstitial::GetHideButton() const { return _hideButton.Get(); }
engine::TextLabel* DebugInterstitial::InterstitialText() const { return _interstitialText.Get(); }

void DebugInterstitial::CloseInterstitial() { OnInterstitialClosed.Raise(true); }

// The listener added by ShowPanel passes this false to the ad's callback and destroys the panel,
// just as it does after a click.
void DebugInterstitial::MarkInterstitialAsFail() { OnInterstitialClosed.Raise(false); }

}  // namespace Pellkin::VorloSDK::Advertisement
