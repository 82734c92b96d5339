/*
 * Registers the names by which reflection knows the build enums, the two assets and the text
 * record. The asset holds enum values where the record holds plain strings, and the record's
 * defaults "iOs" and "Development" are spelled like the enum names given here, so the two
 * spellings have to change together.
 */
#include "tools/core/BuildSetting.h"

namespace PellkinTools::Core::Helpers {

TOLM_REFLECT_ENUM(Platforms, "PellkinTools.Core.Helpers.Platforms") {
    e.Value("iOs", Platforms::iOs).Value("Android", Platforms::Android);
}

TOLM_REFLECT_ENUM(BuildTypes, "PellkinTools.Core.Helpers.BuildTypes") {
    e.Value("Development", BuildTypes::Development)
            .Value("UA", BuildTypes::UA)
            .Value("SoftLaunch", BuildTypes::SoftLaunch)
            .Value("Launch", BuildTypes::Launch);
}

TOLM_REFLECT(BuildSetting, "PellkinTools.Core.Helpers.BuildSetting") {
    // These members are private and have getters only, so reflection is how outside code fills
    // them.
    t.Field<&BuildSetting::platform>("platform", engine::kSerializedField);
    t.Field<&BuildSetting::buildType>("buildType", engine::kSerializedField);
    t.Field<&BuildSetting::versionNumber>("versionNumber", engine::kSerializedField);
    t.Field<&BuildSetting::buildNumber>("buildNumber", engine::kSerializedField);
}

TOLM_REFLECT_RECORD(BuildSettingJSON, "PellkinTools.Core.Helpers.BuildSettingJSON") {
    r.Field<&BuildSettingJSON::Platform>("Platform");
    r.Field<&BuildSettingJSON::BuildType>("BuildType");
    r.Field<&BuildSettingJSON::VersionNumber>("VersionNumber");
    r.Field<&BuildSettingJSON::BuildNumber>("BuildNumber");
}

TOLM_REFLECT(ScriptingSymbolManaged, "PellkinTools.Core.Helpers.ScriptingSymbolManaged") {}

}  // namespace PellkinTools::Core::Helpers
