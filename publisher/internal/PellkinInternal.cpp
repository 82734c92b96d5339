/*
 * Keeps one State behind a function-local static pointer and hands out its parts through static
 * accessors. Apart from ConfigurationObjectIfLoaded and Reset, the accessors go through Get, so
 * whichever is called first builds both managers and then loads the two assets. The pointer is
 * filled before the assets are loaded, so code that runs during loading can already reach the
 * managers. Reset empties the pointer, and the next call to Get builds a new State.
 */
#include "publisher/internal/PellkinInternal.h"

#include <memory>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "publisher/internal/AdvertisementManager.h"
#include "publisher/internal/AnalyticsManager.h"
#include "publisher/internal/CrossPromoManager.h"
#include "publisher/internal/GameInfos.h"

namespace Pellkin::Internal {
namespace {

// An asset of the expected class, or none; a file of another class says so.
template <class T>
T* LoadAsset(const char* name, const char* className) {
    engine::Object* loaded = engine::Resources::Load(name);
    if (!loaded) return nullptr;
    // A missing asset and one of the wrong class both end as null, but only the second is logged.
    // Get therefore replaces constants of the wrong class with defaults, just as it does missing
    // ones.
    if (auto* asset = dynamic_cast<T*>(loaded)) return asset;
    engine::Log::Error(engine::Resources::DisplayName(name) + " is not a " + className + "; it is not used");
    return nullptr;
}

struct State {
    std::unique_ptr<Analytics::AnalyticsManager> analytics;
    std::unique_ptr<Advertisement::AdvertisementManager> advertisement;
    engine::Ref<GameInfos> configuration;
    engine::Ref<PellkinCustomConstants> constants;
    engine::Ref<CrossPromo::CrossPromoManager> crossPromo;
    bool configurationLoaded = false;

    // Runs while Slot is still empty. A manager constructor that called Get would start another
    // State, and so on without end; ConfigurationObjectIfLoaded can be asked from there instead.
    State() {
        analytics = std::make_unique<Analytics::AnalyticsManager>();
        advertisement = std::make_unique<Advertisement::AdvertisementManager>();
    }
};

std::unique_ptr<State>& Slot() {
    static std::unique_ptr<State> state;
    return state;
}

State& Get() {
    std::unique_ptr<State>& slot = Slot();
    if (!slot) {
        slot = std::make_unique<State>();
        slot->configuration = LoadAsset<GameInfos>(PellkinInternal::kSettingsAsset, "Pellkin.Internal.GameInfos");
        slot->configurationLoaded = true;
        slot->constants = LoadAsset<PellkinCustomConstants>(PellkinInternal::kConstantsAsset,
                                                            "Pellkin.Internal.PellkinCustomConstants");
        if (slot->constants == nullptr)
            slot->constants =
                    &engine::World::Current().CreateAsset<PellkinCustomConstants>(PellkinInternal::kConstantsAsset);
    }
    return *slot;
}

}  // namespace

Analytics::AnalyticsManager& PellkinInternal::Analytics() { return *Get().analytics; }

Advertisement::AdvertisementManager& PellkinInternal::Advertisement() { return *Get().advertisement; }

GameInfos* PellkinInternal::ConfigurationObject() { return Get().configuration.Get(); }

PellkinCustomConstants& PellkinInternal::ConfigurationConstants() {
    State& state = Get();
    // The constants belong to the World that loaded or made them; should
    // that World end first, the next one gets the defaults rather than a
    // dangling asset.
    if (state.constants == nullptr)
        state.constants = &engine::World::Current().CreateAsset<PellkinCustomConstants>(kConstantsAsset);
    return *state.constants.Get();
}

CrossPromo::CrossPromoManager* PellkinInternal::CrossPromo() { return Get().crossPromo.Get(); }

void PellkinInternal::CrossPromo(CrossPromo::CrossPromoManager* manager) { Get().crossPromo = manager; }

GameInfos* PellkinInternal::ConfigurationObjectIfLoaded() {
    // Reads Slot directly, so null can mean no holder, a load still under way, or no settings
    // asset.
    const std::unique_ptr<State>& slot = Slot();
    return slot && slot->configurationLoaded ? slot->configuration.Get() : nullptr;
}

// Destroys both managers, so references obtained earlier from Analytics or Advertisement dangle
// and must be fetched again.
void PellkinInternal::Reset() { Slot().reset(); }

}  // namespace Pellkin::Internal
