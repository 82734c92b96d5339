/*
 * Fans each report out to a list of adapters that share the IAnalyticsManager interface. The
 * constructor seeds the list with the owned analytics adapter, and Initialize appends the
 * attribution adapter it finds in the scene. The report methods all go through Each, which walks a
 * fresh list of the adapters still alive. Initialize must come before the other reports: it
 * prepares the adapters, then sends the install and session reports, then activates the social
 * SDK. A stored flag carries the install state from one launch to the next.
 */
#include "publisher/internal/AnalyticsManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/SocialService.h"
#include "engine/storage/StoredSettings.h"
#include "publisher/internal/AnalyticsServiceAdapter.h"

namespace Pellkin::Internal::Analytics {

// The list holds a raw pointer while m_serviceAdapter keeps ownership, so the two must live and
// die together. The false marks an entry with no scene object, which keeps its null host from
// being read as a destroyed one.
AnalyticsManager::AnalyticsManager() : m_serviceAdapter(std::make_unique<AnalyticsServiceAdapter>()) {
    _analyticsManagers.push_back({m_serviceAdapter.get(), {}, false});
}

// Defined here because the header only forward-declares AnalyticsServiceAdapter, and unique_ptr
// needs the complete type to delete it.
AnalyticsManager::~AnalyticsManager() = default;

template <class F>
void AnalyticsManager::Each(F&& f) {
    // A copy: an adapter may report again from inside its call.
    const std::vector<IAnalyticsManager*> adapters = Adapters();
    for (IAnalyticsManager* adapter : adapters) f(*adapter);
}

// A component entry is left out once its host reference reads null, so its raw adapter pointer is
// not touched after the object is gone. Entries are filtered, not erased; the stored list keeps
// its size.
std::vector<IAnalyticsManager*> AnalyticsManager::Adapters() const {
    std::vector<IAnalyticsManager*> out;
    out.reserve(_analyticsManagers.size());
    for (const Entry& e : _analyticsManagers)
        if (!e.component || e.host != nullptr) out.push_back(e.adapter);
    return out;
}

namespace {
// Walks the scene for the first component that implements IAnalyticsManager on an object with the
// expected name. The component is returned so the caller can track its lifetime, and the same
// object is handed out through the pointer as the interface to call. With no World or no match it
// returns null and leaves the out pointer untouched.
engine::Component* FindAttributionAdapter(IAnalyticsManager** adapter) {
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return nullptr;
    engine::Component* found = nullptr;
    world->ForEachObject(
            [&](engine::SceneObject& o) {
                // Returning true continues the walk and false ends it, so a matching object
                // without an adapter does not stop the search.
                if (o.Name() != AnalyticsManager::kAttributionHostName) return true;
                for (engine::Component* c : o.Components())
                    if (auto* a = dynamic_cast<IAnalyticsManager*>(c)) {
                        *adapter = a;
                        found = c;
                        return false;
                    }
                return true;
            },
            true);
    return found;
}
}  // namespace

void AnalyticsManager::Initialize() {
    IAnalyticsManager* attribution = nullptr;
    // The adapter has to join the list before the calls below, or it would miss its own Initialize
    // and the install and session reports.
    if (engine::Component* host = FindAttributionAdapter(&attribution))
        _analyticsManagers.push_back({attribution, engine::Ref<engine::Object>(host), true});
    else
        engine::Log::Error(std::string("Analytics: no attribution adapter on an object named ") + kAttributionHostName +
                           "; attribution events are not sent");

    Each([](IAnalyticsManager& a) { a.Initialize(); });
    // On a first launch the key is missing and reads 0, so the report goes out and 1 is stored;
    // the next launch reads 1 and skips it. Storing after sending means a launch cut short in
    // between reports again instead of losing the install.
    if (!AppInstalledFired()) {
        Each([](IAnalyticsManager& a) { a.ApplicationInstalled(); });
        engine::StoredSettings::Shared().SetInt(AppInstallEventKey, 1);
    }
    Each([](IAnalyticsManager& a) { a.ApplicationSession(); });

    // Activation needs an initialised SDK. If it is not ready, activation moves into the
    // completion callback, which looks the service up again instead of keeping this reference for
    // later.
    engine::services::SocialService& social = engine::services::SocialService::Current();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        social.Initialize([](bool success) {
            if (success)
                engine::services::SocialService::Current().ActivateApp();
            else
                engine::Log::Warning("The social SDK failed to initialize");
        });
    }
}

bool AnalyticsManager::AppInstalledFired() const {
    return engine::StoredSettings::Shared().GetInt(AppInstallEventKey, 0) == 1;
}

void AnalyticsManager::InterstitialShowed(const std::string& impressionData, const std::string& adUnit,
                                          const std::string& countryCode, const std::string& networkName) {
    Each([&](IAnalyticsManager& a) { a.InterstitialShowed(impressionData, adUnit, countryCode, networkName); });
}

void AnalyticsManager::RewardVideoValidated(const std::string& impressionData, const std::string& adUnit,
                                            const std::string& countryCode, const std::string& networkName) {
    Each([&](IAnalyticsManager& a) { a.RewardVideoValidated(impressionData, adUnit, countryCode, networkName); });
}

void AnalyticsManager::BannerLoaded(const std::string& impressionData, const std::string& adUnit,
                                    const std::string& countryCode, const std::string& networkName) {
    Each([&](IAnalyticsManager& a) { a.BannerLoaded(impressionData, adUnit, countryCode, networkName); });
}

// Forwards directly, without reading or setting the stored install key; only Initialize applies
// that gate.
void AnalyticsManager::ApplicationInstalled() {
    Each([](IAnalyticsManager& a) { a.ApplicationInstalled(); });
}

void AnalyticsManager::ApplicationSession() {
    Each([](IAnalyticsManager& a) { a.ApplicationSession(); });
}

void AnalyticsManager::SendAttResult(const std::string& eventName) {
    Each([&](IAnalyticsManager& a) { a.SendAttResult(eventName); });
}

void AnalyticsManager::LevelStarted(const std::string& levelName) {
    Each([&](IAnalyticsManager& a) { a.LevelStarted(levelName); });
}

void AnalyticsManager::LevelPassed(const std::string& levelName, int score) {
    Each([&](IAnalyticsManager& a) { a.LevelPassed(levelName, score); });
}

void AnalyticsManager::LevelFailed(const std::string& levelName, int score) {
    Each([&](IAnalyticsManager& a) { a.LevelFailed(levelName, score); });
}

void AnalyticsManager::CustomEvent(const std::string& eventName) {
    Each([&](IAnalyticsManager& a) { a.CustomEvent(eventName); });
}

void AnalyticsManager::CustomEvent(const std::string& eventName, float eventValue) {
    Each([&](IAnalyticsManager& a) { a.CustomEvent(eventName, eventValue); });
}

}  // namespace Pellkin::Internal::Analytics
