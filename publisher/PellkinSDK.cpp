#include "publisher/PellkinSDK.h"

#include "engine/core/World.h"
#include "publisher/AdvertisementManager.h"
#include "publisher/AnalyticsManager.h"
#include "publisher/CrossPromoManager.h"

namespace Pellkin::VorloSDK {

TOLM_REFLECT(PellkinSDK, "Pellkin.VorloSDK.PellkinSDK") {}

namespace {
// Inside PellkinSDK the facade namespaces are hidden by the properties of
// the same names.
using AdsFacade = Advertisement::AdvertisementManager;
using AnalyticsFacade = Analytics::AnalyticsManager;
using CrossPromoFacade = CrossPromo::CrossPromoManager;

engine::Ref<PellkinSDK> s_instance;
engine::Ref<AdsFacade> s_advertisement;
engine::Ref<AnalyticsFacade> s_analytics;
engine::Ref<CrossPromoFacade> s_crossPromo;
}  // namespace

PellkinSDK* PellkinSDK::Instance() { return s_instance.Get(); }
void PellkinSDK::Instance(PellkinSDK* sdk) { s_instance = sdk; }
AdsFacade* PellkinSDK::Advertisement() { return s_advertisement.Get(); }
void PellkinSDK::Advertisement(AdsFacade* manager) { s_advertisement = manager; }
AnalyticsFacade* PellkinSDK::Analytics() { return s_analytics.Get(); }
void PellkinSDK::Analytics(AnalyticsFacade* manager) { s_analytics = manager; }
CrossPromoFacade* PellkinSDK::CrossPromo() { return s_crossPromo.Get(); }
void PellkinSDK::CrossPromo(CrossPromoFacade* manager) { s_crossPromo = manager; }

void PellkinSDK::OnCreate() {
    // Each facade's creation step runs as it is added: the cross-promotion
    // facade makes the internal component analytics relies on.
    auto* crossPromo = Host().Add<CrossPromoFacade>();
    auto* advertisement = Host().Add<AdsFacade>();
    auto* analytics = Host().Add<AnalyticsFacade>();
    CrossPromo(crossPromo);
    Advertisement(advertisement);
    Analytics(analytics);
    Instance(this);
    Initialize();
}

void PellkinSDK::Initialize() {
    if (auto* ads = Advertisement()) ads->Initialize();
    if (auto* analytics = Analytics()) analytics->Initialize();
}

}  // namespace Pellkin::VorloSDK
