#pragma once
// DebugAdvertisementManager: a simulated ad provider. Every ad is
// available; an interstitial or a rewarded video is the on-screen panel
// "Debug/DebugInterstitial", closable after 3 s (7 s for a rewarded
// video), and the banner only toggles the facade's strip. Nothing installs
// it in the game; tests and a developer's build do, through
// PellkinInternal::Advertisement().Provider(...).

#include "publisher/internal/AdvertisementBase.h"

namespace Pellkin::VorloSDK::Advertisement {

class DebugAdvertisementManager : public Internal::Advertisement::AdvertisementBase {
public:
    static constexpr const char* kPanelTemplate = "Debug/DebugInterstitial";
    static constexpr float kInterstitialLock = 3;
    static constexpr float kRewardedVideoLock = 7;

    void Initialize() override;
    bool IsInterstitialAvailable() override { return true; }
    bool IsRewardedVideoAvailable() override { return true; }
    // The panel; onShown(true) when it is closed by its button, and
    // onShown(false) at once when it cannot be shown.
    void ShowInterstitial(ShownCallback onShown) override;
    void ShowRewardedVideo(ShownCallback onRewardedFinished) override;
    void ShowBanner(DoneCallback onShown) override;
    void HideBanner(DoneCallback onHidden) override;
    void ShowTestSuite() override;
    void RefreshUserConsent(bool result) override;

private:
    void ShowPanel(float lock, int type, ShownCallback onClosed);
};

}  // namespace Pellkin::VorloSDK::Advertisement
