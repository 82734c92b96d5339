#pragma once
// The public analytics facade, a component on the persistent "PellkinSDK"
// object, reached through PellkinSDK::Analytics(). It hands out level
// trackers and forwards plain events, unchanged, to the internal manager.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "publisher/Level.h"

namespace Pellkin::VorloSDK::Analytics {

class AnalyticsManager : public engine::Component {
    TOLM_CLASS(AnalyticsManager, engine::Component)
public:
    // The tracker for the decimal text of levelNumber; GetLevel(7) and
    // GetLevel("7") are the same tracker. Made on first request and kept
    // for the whole process (the reference stays valid).
    ILevel& GetLevel(int levelNumber);
    ILevel& GetLevel(const std::string& levelName);

    // Initialises the internal manager: adapters, install and session
    // reports, the social SDK. Once per launch (PellkinSDK does it).
    void Initialize();

    void LevelStarted(const std::string& levelName);
    void LevelPassed(const std::string& levelName, int score);
    void LevelFailed(const std::string& levelName, int score);
    void CustomEvent(const std::string& eventName);
    void CustomEvent(const std::string& eventName, float eventValue);

    // Forgets every tracker (with the rest of the layer, when the last World
    // ends: publisher/SDKSetup.cpp).
    static void ForgetLevels();

private:
    static inline std::vector<std::unique_ptr<Level>> _analyticsLevels;
};

}  // namespace Pellkin::VorloSDK::Analytics
