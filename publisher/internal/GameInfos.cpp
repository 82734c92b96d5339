/*
 * Describes the two configuration assets to the engine's reflection, field by field, so they can
 * be loaded and saved by name. The small records are registered first, followed by the platform
 * record that holds lists of them and the settings asset that holds two platform records. Fields
 * that carry keys get an explicit flag set in place of the default. The one piece of logic picks
 * the platform record, a choice fixed when the program is built.
 */
#include "publisher/internal/GameInfos.h"

namespace Pellkin::Internal {

namespace {
// Secrets load and save like any field, but stay out of every inspector.
constexpr std::uint32_t kSecret = engine::kPublicField | engine::kSerializedField | engine::kHiddenField;
}  // namespace

// The quoted names are separate from the C++ members: renaming a member leaves the registered name
// alone, while changing the string changes the name the field is known by. The same holds for the
// records and classes below.
TOLM_REFLECT_RECORD(ManifestValue, "Pellkin.Internal.ManifestValue") {
    r.Field<&ManifestValue::ManifestType>("ManifestType");
    r.Field<&ManifestValue::Name>("Name");
    r.Field<&ManifestValue::Value>("Value");
}

TOLM_REFLECT_RECORD(SdkVersion, "Pellkin.Internal.SdkVersion") {
    r.Field<&SdkVersion::Name>("Name");
    r.Field<&SdkVersion::Version>("Version");
}

TOLM_REFLECT_RECORD(MediationAdapter, "Pellkin.Internal.MediationAdapter") {
    r.Field<&MediationAdapter::AdapterName>("AdapterName");
    r.Field<&MediationAdapter::IosPackages>("IosPackages");
    r.Field<&MediationAdapter::AndroidPackages>("AndroidPackages");
}

TOLM_REFLECT_RECORD(VersionRange, "Pellkin.Internal.VersionRange") {
    r.Field<&VersionRange::Min>("Min");
    r.Field<&VersionRange::Max>("Max");
}

// Both platform configurations use this one description, so a field added here appears in each. A
// new key or token has to be given kSecret explicitly, as the four below are, or it is registered
// as an ordinary visible field.
TOLM_REFLECT_RECORD(GameConfiguration, "Pellkin.Internal.GameConfiguration") {
    r.Field<&GameConfiguration::SocialAppId>("SocialAppId");
    r.Field<&GameConfiguration::AnalyticsSecretKey>("AnalyticsSecretKey", kSecret);
    r.Field<&GameConfiguration::AnalyticsGameKey>("AnalyticsGameKey", kSecret);
    r.Field<&GameConfiguration::MediationAppId>("MediationAppId");
    r.Field<&GameConfiguration::MediationName>("MediationName");
    r.Field<&GameConfiguration::AdNetworkAppId>("AdNetworkAppId");
    r.Field<&GameConfiguration::SecondAttributionToken>("SecondAttributionToken", kSecret);
    r.Field<&GameConfiguration::RewardedVideoId>("RewardedVideoId");
    r.Field<&GameConfiguration::InterstitialId>("InterstitialId");
    r.Field<&GameConfiguration::BannerId>("BannerId");
    r.Field<&GameConfiguration::AttributionApiKey>("AttributionApiKey", kSecret);
    r.Field<&GameConfiguration::AttributionAppId>("AttributionAppId");
    r.Field<&GameConfiguration::CrossPromotionBundle>("CrossPromotionBundle");
    r.Field<&GameConfiguration::AndroidManifestValues>("AndroidManifestValues");
    r.Field<&GameConfiguration::BuildScriptValues>("BuildScriptValues");
    r.Field<&GameConfiguration::SdkList>("SdkList");
    r.Field<&GameConfiguration::MediationAdapters>("MediationAdapters");
}

TOLM_REFLECT(GameInfos, "Pellkin.Internal.GameInfos") {
    t.Field<&GameInfos::StudioName>("StudioName");
    t.Field<&GameInfos::GameName>("GameName");
    t.Field<&GameInfos::GameId>("GameId");
    t.Field<&GameInfos::IosConfiguration>("IosConfiguration");
    t.Field<&GameInfos::AndroidConfiguration>("AndroidConfiguration");
    t.Field<&GameInfos::SKAdNetworksId>("SKAdNetworksId");
    t.Field<&GameInfos::UnrecommendedEngineVersions>("UnrecommendedEngineVersions");
    // A float with default 180, unrelated to the integer of the same name in
    // PellkinCustomConstants, whose default is 168. Changing one does not affect the other.
    t.Field<&GameInfos::BannerHeight>("BannerHeight");
    t.Field<&GameInfos::GameState>("GameState");
}

// Returns a reference into this asset, not a copy, so it must not be kept longer than the asset
// itself. There is no fallback between platforms: a field left empty in the chosen record stays
// empty even if the other record fills it.
const GameConfiguration& GameInfos::GetConfigurationForCurrentPlatform() const {
#if defined(__ANDROID__)
    return AndroidConfiguration;
#else
    return IosConfiguration;
#endif
}

TOLM_REFLECT(PellkinCustomConstants, "Pellkin.Internal.PellkinCustomConstants") {
    t.Field<&PellkinCustomConstants::InterstitialDelay>("InterstitialDelay");
    t.Field<&PellkinCustomConstants::BannerHeight>("BannerHeight");
}

}  // namespace Pellkin::Internal
