#pragma once
// PellkinInternal: the publisher layer's process-wide holder of its internal
// managers and its two configuration assets. Made on first use, in this
// order: the analytics manager, the ads manager (with no provider), the
// settings asset "PellkinSettings" (a GameInfos; none when content has no
// such asset), the constants "PellkinConstants" (a PellkinCustomConstants;
// the defaults when there is none), and an empty cross-promotion slot.
//
// Main thread only. The assets belong to the World that loaded them.

#include "engine/core/Object.h"

namespace Pellkin::Internal {

class GameInfos;
class PellkinCustomConstants;
namespace Analytics {
class AnalyticsManager;
}
namespace Advertisement {
class AdvertisementManager;
}
namespace CrossPromo {
class CrossPromoManager;
}

class PellkinInternal {
public:
    static constexpr const char* kSettingsAsset = "PellkinSettings";
    static constexpr const char* kConstantsAsset = "PellkinConstants";

    static ::Pellkin::Internal::Analytics::AnalyticsManager& Analytics();
    static ::Pellkin::Internal::Advertisement::AdvertisementManager& Advertisement();
    // The settings asset, or none.
    static GameInfos* ConfigurationObject();
    static PellkinCustomConstants& ConfigurationConstants();
    // The internal cross-promotion component, once the public facade has
    // set it; none before.
    static ::Pellkin::Internal::CrossPromo::CrossPromoManager* CrossPromo();
    static void CrossPromo(::Pellkin::Internal::CrossPromo::CrossPromoManager* manager);

    // The settings asset if the holder exists and has loaded it; never
    // makes the holder (the ads manager's constructor asks while the
    // holder is being made).
    static GameInfos* ConfigurationObjectIfLoaded();

    // Forgets everything, so that the next use starts afresh: run when the
    // last World ends (publisher/SDKSetup.cpp).
    static void Reset();
};

}  // namespace Pellkin::Internal
