#pragma once
// The internal ads manager: decorates the installed ad provider, answers
// on its behalf when there is none (the shipped configuration: nothing
// installs one), answers interstitial requests itself (never shown), and
// reports banner impressions to the internal analytics manager. Made once
// by PellkinInternal; reached through PellkinInternal::Advertisement().
//
// Without a provider, callbacks run first and the log line follows:
//   Initialize, IsInterstitialAvailable, IsRewardedVideoAvailable,
//   ShowInterstitial (onShown(false)), ShowBanner (onShown())
//       "Advertisement configuration not present"
//   ShowRewardedVideo (onRewardedFinished(false)), ShowTestSuite
//       "Advertisement configuration no present"
//   HideBanner, RefreshUserConsent: nothing.

#include <memory>

#include "publisher/internal/AdvertisementBase.h"

namespace Pellkin::Internal::Advertisement {

class AdvertisementManager : public AdvertisementBase {
public:
    static constexpr const char* kNotPresent = "Advertisement configuration not present";
    static constexpr const char* kNoPresent = "Advertisement configuration no present";

    void Initialize() override;
    bool IsInterstitialAvailable() override;
    // Always onShown(false) at once; the provider is not asked.
    void ShowInterstitial(ShownCallback onShown) override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo(ShownCallback onRewardedFinished) override;
    // The provider's completion first reports a banner impression, then
    // calls onShown.
    void ShowBanner(DoneCallback onShown) override;
    void HideBanner(DoneCallback onHidden) override;
    void ShowTestSuite() override;
    void RefreshUserConsent(bool result) override;

    // The provider's IsInitialized, false without one.
    bool IsSdkInitialized() const;

    // The installed provider (owned), or none. No code of the game installs
    // one; tests and a real provider's start-up do.
    AdvertisementBase* Provider() const { return _advertisement.get(); }
    void Provider(std::unique_ptr<AdvertisementBase> provider) { _advertisement = std::move(provider); }

private:
    std::unique_ptr<AdvertisementBase> _advertisement;
};

}  // namespace Pellkin::Internal::Advertisement
