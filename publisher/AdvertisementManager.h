#pragma once
// The public ads facade, a component on the persistent "PellkinSDK" object,
// reached through PellkinSDK::Advertisement(). Every operation forwards to
// the internal ads manager (PellkinInternal::Advertisement()); the facade
// adds the banner's background strip and waits for the provider before
// showing a banner.
//
// The strip is an instance of the content template "BannerBackground",
// kept alive across scene loads and hidden until a banner shows; its first
// UI image is the strip (its colour the strip's colour, its height
// PellkinCustomConstants::BannerHeight, in UI units).
//
// With no provider installed (the shipped game), ShowBanner never
// completes: it waits for a provider's initialisation for as long as this
// component lives.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

namespace engine {
class Image;
class SceneObject;
}  // namespace engine

namespace Pellkin::VorloSDK::Advertisement {

class AdvertisementManager : public engine::Component {
    TOLM_CLASS(AdvertisementManager, engine::Component)
public:
    static constexpr const char* kBannerTemplate = "BannerBackground";

    void Initialize();
    bool IsInterstitialAvailable();
    bool IsRewardedVideoAvailable();
    // onDone(shown); answered at once (an interstitial is never shown).
    void ShowInterstitial(std::function<void(bool)> onDone);
    // rewardedFinished(earned), when the provider answers.
    void ShowRewardedVideo(std::function<void(bool)> rewardedFinished);
    void ShowTestSuite();
    // Once the provider is initialised: shows the banner; its completion
    // calls onDone, then hides the strip.
    void ShowBanner(std::function<void()> onDone);
    // The same; after onDone the strip takes bannerColor.
    void ShowBanner(engine::Color bannerColor, std::function<void()> onDone);
    // Hides the banner and the strip at once, without waiting for the
    // provider.
    void HideBanner();

    bool BannerDisplayed() const { return _bannerDisplayed; }
    // Shows or hides the strip when the value changes; the same value
    // changes nothing.
    void BannerDisplayed(bool displayed);

    // The strip's instance and its image (none when the template is
    // missing or has no image).
    engine::SceneObject* BannerBackground() const;
    engine::Image* BannerBackroundImage() const;

protected:
    void OnCreate() override;

private:
    engine::Routine WaitUntilInitialized(std::function<void()> onDone);
    void ShowBannerThen(std::function<void()> afterShown);

    bool _bannerDisplayed = false;
    engine::Ref<engine::SceneObject> m_bannerBackground;
    engine::Ref<engine::Image> m_bannerBackgroundImage;
};

}  // namespace Pellkin::VorloSDK::Advertisement
