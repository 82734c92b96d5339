#pragma once
// AppVersion: remembers the application's version in the stored settings
// ("AppVersion") and tells whether this run is the first of a new version.
// One is made before the first scene (SingletonAutoInitialize).
//
// The first run after an install reports an update from "0.0.0"; a run with
// the version the last run stored reports none.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/core/SingletonAutoInitialize.h"

namespace PellkinTools::Core::Helpers {

class AppVersion : public DesignPatterns::SingletonAutoInitialize<AppVersion> {
    TOLM_CLASS(AppVersion, DesignPatterns::SingletonAutoInitialize<AppVersion>)
public:
    static constexpr int executionOrder = -1100;
    static constexpr std::string_view kStoredKey = "AppVersion";
    static constexpr std::string_view kNoVersion = "0.0.0";

    using UpdateCallback = std::function<void(const std::string& previousVersion, const std::string& currentVersion)>;

    // Once the version has been checked: calls the callback at once with
    // (previous, current) if this run is an update, otherwise never. Before
    // that (another start-up hook may run first) it is kept and called by
    // the check.
    static void WhenUpdated(UpdateCallback callback);

    static bool HasBeenUpdated() { return hasBeenUpdated; }
    static const std::string& PreviousVersion() { return previousVersion; }
    static const std::string& CurrentVersion() { return currentVersion; }
    static bool IsInitialized() { return isInitialized; }

protected:
    // The check: reads the stored version, compares it with the running one,
    // calls the pending callbacks on an update, then stores the running one.
    void OnCreate() override;

private:
    static inline bool hasBeenUpdated = false;
    static inline std::string previousVersion;
    static inline std::string currentVersion;
    static inline bool isInitialized = false;
    // Class-level rather than the instance's: a callback may come before any
    // instance exists, and there is only ever one instance to hand it to.
    static inline std::vector<UpdateCallback> whenUpdated;
};

}  // namespace PellkinTools::Core::Helpers
