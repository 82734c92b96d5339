/*
 * Compares the version stored by the last run with the running one and passes both to listeners
 * when they differ. Listeners that register before the check wait in a static list which the check
 * drains; later ones are answered on the spot from the same static results. The new version is
 * stored only after the drain, so if the process dies midway, the next run reports the update
 * again.
 */
#include "tools/core/AppVersion.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Version.h"
#include "engine/storage/StoredSettings.h"

namespace PellkinTools::Core::Helpers {
namespace {
void Call(const AppVersion::UpdateCallback& callback, const std::string& previous, const std::string& current) {
    if (!callback) return;
    // One failing listener must not keep the others from hearing, nor the
    // new version from being stored.
    try {
        callback(previous, current);
    } catch (const std::exception& e) {
        engine::Log::Exception(e, "AppVersion.WhenUpdated callback");
    } catch (...) {
        engine::Log::Exception("AppVersion.WhenUpdated callback: unknown exception");
    }
}
}  // namespace

TOLM_REFLECT(AppVersion, "PellkinTools.Core.Helpers.AppVersion") {}

void AppVersion::WhenUpdated(UpdateCallback callback) {
    if (!isInitialized) {
        whenUpdated.push_back(std::move(callback));
        return;
    }
    if (hasBeenUpdated) Call(callback, previousVersion, currentVersion);
}

void AppVersion::OnCreate() {
    SingletonAutoInitialize::OnCreate();
    engine::StoredSettings& settings = engine::StoredSettings::Shared();
    previousVersion = settings.GetString(kStoredKey, kNoVersion);
    currentVersion = engine::ApplicationVersion();
    // Any difference counts: going from 1.2.0 back to 1.1.0 is an update too.
    hasBeenUpdated = previousVersion != currentVersion;
    // Callbacks added by callbacks join the round instead of being dropped.
    while (!whenUpdated.empty()) {
        // Emptying the shared list first lets a callback call WhenUpdated without disturbing the
        // loop over pending.
        std::vector<UpdateCallback> pending = std::move(whenUpdated);
        whenUpdated.clear();
        if (hasBeenUpdated)
            for (const UpdateCallback& callback : pending) Call(callback, previousVersion, currentVersion);
    }
    isInitialized = true;
    settings.SetString(kStoredKey, currentVersion);
}

}  // namespace PellkinTools::Core::Helpers
