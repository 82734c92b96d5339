#pragma once
// PellkinSDK: the publisher layer's access point, a component on the
// persistent object "PellkinSDK" that SDKSetup makes before the first scene.
// When created it adds, in this order, the cross-promotion, ads and
// analytics facades to its object, publishes them through the static
// properties below, and initialises ads, then analytics (install and
// session reports, the social SDK).
//
// The static properties are empty until then, and read as none once their
// component is destroyed.

#include "engine/core/Component.h"

namespace Pellkin::VorloSDK {

namespace Advertisement {
class AdvertisementManager;
}
namespace Analytics {
class AnalyticsManager;
}
namespace CrossPromo {
class CrossPromoManager;
}

class PellkinSDK : public engine::Component {
    TOLM_CLASS(PellkinSDK, engine::Component)
public:
    static PellkinSDK* Instance();
    static void Instance(PellkinSDK* sdk);
    static ::Pellkin::VorloSDK::Advertisement::AdvertisementManager* Advertisement();
    static void Advertisement(::Pellkin::VorloSDK::Advertisement::AdvertisementManager* manager);
    static ::Pellkin::VorloSDK::Analytics::AnalyticsManager* Analytics();
    static void Analytics(::Pellkin::VorloSDK::Analytics::AnalyticsManager* manager);
    static ::Pellkin::VorloSDK::CrossPromo::CrossPromoManager* CrossPromo();
    static void CrossPromo(::Pellkin::VorloSDK::CrossPromo::CrossPromoManager* manager);

    // Ads first (without a provider this logs "Advertisement configuration
    // not present"), then analytics.
    void Initialize();

protected:
    void OnCreate() override;
};

}  // namespace Pellkin::VorloSDK
