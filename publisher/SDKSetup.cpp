/*
 * Builds the publisher layer's persistent objects at start-up, with the main object's name as the
 * mark that set-up has run, and clears the layer's static state at teardown.
 */
#include "publisher/SDKSetup.h"

#include "engine/core/LifecycleHooks.h"
#include "engine/core/World.h"
#include "engine/services/AnalyticsServiceHost.h"
#include "publisher/AnalyticsManager.h"
#include "publisher/PellkinSDK.h"
#include "publisher/internal/AttributionAdapter.h"
#include "publisher/internal/PellkinInternal.h"

namespace Pellkin::VorloSDK {

namespace {
bool Exists(const char* name) {
    bool found = false;
    engine::World::Current().ForEachObject(
            [&](engine::SceneObject& o) {
                // Returning false ends the walk at the match; going on would let the next object's
                // name overwrite found.
                found = o.Name() == name;
                return !found;
            },
            true);
    return found;
}
}  // namespace

void SDKSetup::SetupSDK() {
    if (Exists(MainObjectName)) return;
    engine::World& world = engine::World::Current();

    // Comes before the main object: adding PellkinSDK initialises the layer, whose analytics
    // manager looks for the attribution adapter on this host and logs an error without it.
    engine::SceneObject& attribution = world.CreateObject(AttributionHostName, world.KeepAliveScene());
    attribution.Add<Internal::Analytics::AttributionAdapter>();

    engine::SceneObject& main = world.CreateObject(MainObjectName, world.KeepAliveScene());
    main.Add<PellkinSDK>();

    engine::SceneObject& analytics = world.CreateObject(AnalyticsHostName, world.KeepAliveScene());
    analytics.Add<engine::services::AnalyticsServiceHost>();
}

TOLM_STARTUP_HOOK(SetupPublisherSdk) { SDKSetup::SetupSDK(); }

TOLM_TEARDOWN_HOOK(ForgetPublisherLayer) {
    Analytics::AnalyticsManager::ForgetLevels();
    PellkinSDK::Instance(nullptr);
    PellkinSDK::Advertisement(nullptr);
    PellkinSDK::Analytics(nullptr);
    PellkinSDK::CrossPromo(nullptr);
    Internal::PellkinInternal::Reset();
}

}  // namespace Pellkin::VorloSDK
