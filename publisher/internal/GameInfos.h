#pragma once
// The publisher layer's two configuration assets, loaded from content by
// PellkinInternal: the game's settings ("PellkinSettings", a GameInfos) and
// its tuning constants ("PellkinConstants", a PellkinCustomConstants).
// Both are optional; see PellkinInternal for what their absence gives.
//
// The keys and secrets in GameConfiguration are serialized but hidden from
// inspectors and the tweak console, and nothing in the layer logs or
// records them. At run time only AttributionApiKey and AttributionAppId are
// read (by the attribution adapter); the other fields serve the ad provider
// and the build tooling.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"

namespace Pellkin::Internal {

// A value the build tooling writes into the Android manifest or build
// scripts.
struct ManifestValue {
    TOLM_RECORD(ManifestValue)
    std::int32_t ManifestType = 0;
    std::string Name;
    std::string Value;
};

// An SDK version the build tooling installs.
struct SdkVersion {
    TOLM_RECORD(SdkVersion)
    std::string Name;
    std::string Version;
};

// A mediation adapter and the packages that bring it in.
struct MediationAdapter {
    TOLM_RECORD(MediationAdapter)
    std::string AdapterName;
    std::vector<std::string> IosPackages;
    std::vector<std::string> AndroidPackages;
};

// Engine versions the game should not be built with, Min..Max.
struct VersionRange {
    TOLM_RECORD(VersionRange)
    std::string Min;
    std::string Max;
};

// The settings of one platform.
struct GameConfiguration {
    TOLM_RECORD(GameConfiguration)
    std::string SocialAppId;
    std::string AnalyticsSecretKey;  // secret
    std::string AnalyticsGameKey;    // secret
    std::string MediationAppId;
    std::string MediationName;
    std::string AdNetworkAppId;
    std::string SecondAttributionToken;  // secret
    std::string RewardedVideoId;
    std::string InterstitialId;
    std::string BannerId;
    std::string AttributionApiKey;  // secret: the attribution SDK's developer key
    std::string AttributionAppId;   // the store id the attribution SDK uses on iOS
    std::string CrossPromotionBundle;
    std::vector<ManifestValue> AndroidManifestValues;
    std::vector<ManifestValue> BuildScriptValues;
    std::vector<SdkVersion> SdkList;
    std::vector<MediationAdapter> MediationAdapters;
};

// "PellkinSettings".
class GameInfos : public engine::DataAsset {
    TOLM_CLASS(GameInfos, engine::DataAsset)
public:
    std::string StudioName;
    std::string GameName;
    std::int32_t GameId = 0;
    GameConfiguration IosConfiguration;
    GameConfiguration AndroidConfiguration;
    std::vector<std::string> SKAdNetworksId;
    std::vector<VersionRange> UnrecommendedEngineVersions;
    float BannerHeight = 180;
    std::int32_t GameState = 0;

    // AndroidConfiguration on Android, IosConfiguration everywhere else
    // (this desktop build included).
    const GameConfiguration& GetConfigurationForCurrentPlatform() const;
};

// "PellkinConstants".
class PellkinCustomConstants : public engine::DataAsset {
    TOLM_CLASS(PellkinCustomConstants, engine::DataAsset)
public:
    // Seconds; kept for the ad provider, not read by the layer itself.
    std::int32_t InterstitialDelay = 30;
    // Height of the banner's background strip, in UI units.
    std::int32_t BannerHeight = 168;
};

}  // namespace Pellkin::Internal
