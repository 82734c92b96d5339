#pragma once
// Build records: what the build tooling writes about a build (platform,
// build type, version and build number), as a data asset the library loads
// before the first scene ("BuildHelpersSetting") and as a plain record for
// text files. Only the authoring and build tooling read them; nothing in
// the game's run depends on them.

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/core/SingletonAsset.h"

namespace PellkinTools::Core::Helpers {

enum class Platforms : std::int32_t { iOs = 0, Android = 1 };
TOLM_ENUM(Platforms)

enum class BuildTypes : std::int32_t { Development = 0, UA = 1, SoftLaunch = 2, Launch = 3 };
TOLM_ENUM(BuildTypes)

class BuildSetting : public DesignPatterns::SingletonAsset<BuildSetting> {
    TOLM_CLASS(BuildSetting, DesignPatterns::SingletonAsset<BuildSetting>)
public:
    static constexpr DesignPatterns::SingletonAssetAttribute singletonAssetAttribute{"BuildHelpersSetting"};
    // Prefix of the build-type scripting symbols ("PELLKINBUILD_Launch").
    static constexpr std::string_view SymbolPrefix = "PELLKINBUILD_";

    Platforms Platform() const { return platform; }
    BuildTypes BuildType() const { return buildType; }
    const std::string& VersionNumber() const { return versionNumber; }
    const std::string& BuildNumber() const { return buildNumber; }

private:
    Platforms platform = Platforms::iOs;
    BuildTypes buildType = BuildTypes::Development;
    std::string versionNumber = "0.0.0";
    std::string buildNumber = "0";
};

// The same facts as text, for files the build tooling reads and writes.
struct BuildSettingJSON {
    TOLM_RECORD(BuildSettingJSON)
    std::string Platform = "iOs";
    std::string BuildType = "Development";
    std::string VersionNumber = "0.0.0";
    std::string BuildNumber = "0";
};

// Names the scripting symbol a module defines.
class ScriptingSymbolAttribute {
public:
    constexpr explicit ScriptingSymbolAttribute(std::string_view value) : m_value(value) {}
    constexpr std::string_view Value() const { return m_value; }

private:
    std::string_view m_value;
};

// The tools library's own symbol.
inline constexpr ScriptingSymbolAttribute kToolsScriptingSymbol{"PELLKINCORE"};

// The scripting symbols the build tooling manages, as a data asset loaded
// before the first scene ("ScriptingSymbolManaged"). No fields of its own.
class ScriptingSymbolManaged : public DesignPatterns::SingletonAsset<ScriptingSymbolManaged> {
    TOLM_CLASS(ScriptingSymbolManaged, DesignPatterns::SingletonAsset<ScriptingSymbolManaged>)
public:
    static constexpr DesignPatterns::SingletonAssetAttribute singletonAssetAttribute{"ScriptingSymbolManaged"};
};

}  // namespace PellkinTools::Core::Helpers
