// SingletonAsset<T> and LoadAll: library assets loaded by file name before
// the first scene.

#include "tools/core/SingletonAsset.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"
#include "tools/core/BuildSetting.h"

namespace singleton_asset_test {

using namespace engine;
using namespace PellkinTools::Core::DesignPatterns;
using namespace PellkinTools::Core::Helpers;

// The file name comes from a generic base.
template <class T>
class NamedAsset : public SingletonAsset<T> {
    // The reflected name includes T, so each instantiation is a type of its own, here
    // singleton_asset_test.NamedAsset<singleton_asset_test.Tuning>.
    TOLM_ABSTRACT_CLASS(NamedAsset, SingletonAsset<T>, "singleton_asset_test.NamedAsset<" + DottedTypeName<T>() + ">")
public:
    // A path below the content root, without extension: tests/Tuning stands for tests/Tuning.json.
    // Tuning has no attribute itself and gets this one by inheritance.
    static constexpr SingletonAssetAttribute singletonAssetAttribute{"tests/Tuning"};
};
class Tuning : public NamedAsset<Tuning> {
    TOLM_CLASS(Tuning, NamedAsset<Tuning>)
public:
    // The default differs from the 7 in the test's file, so reading 7 proves that the field was
    // loaded.
    int level = 0;
};
// No attribute anywhere: never loaded.
class Unnamed : public SingletonAsset<Unnamed> {
    TOLM_CLASS(Unnamed, SingletonAsset<Unnamed>)
};

// The string is the key looked up under "fields" in the JSON, so it must match the files.
TOLM_REFLECT(Tuning, "Tests.Assets.Tuning") { t.Field<&Tuning::level>("level"); }
TOLM_REFLECT(Unnamed, "Tests.Assets.Unnamed") {}

class SingletonAssetTest : public tolm::testing::TestWorld {
protected:
    // Takes the same extensionless path as the attribute and creates missing folders, such as
    // tests for tests/Tuning. The temporary stream closes at the end of its statement, so the text
    // is on disk before LoadAll reads it.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::path file = DataDir() / "content" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
};

TEST_F(SingletonAssetTest, LoadAllRegistersThePresentAssetsAndSkipsMissingOnesSilently) {
    UseContent(DataDir() / "content");
    // The file name is what ties this to BuildSetting; the "name" inside, B, differs from it and
    // does not hinder loading.
    Write("BuildHelpersSetting",
          R"({"kind": "asset", "type": "PellkinTools.Core.Helpers.BuildSetting", "name": "B",
              "fields": {"platform": "Android", "buildType": "SoftLaunch", "versionNumber": "2.3.4", "buildNumber": "56"}})");
    Write("tests/Tuning", R"({"kind": "asset", "type": "Tests.Assets.Tuning", "name": "T", "fields": {"level": 7}})");
    EXPECT_EQ(BuildSetting::Instance(), nullptr);  // never loads by itself

    // Capturing starts before LoadAll, so a message about the absent ScriptingSymbolManaged file
    // would be caught and fail the test.
    LogCapture log;
    SingletonAsset<>::LoadAll();
    EXPECT_TRUE(log.Entries().empty());

    const BuildSetting* build = BuildSetting::Instance();
    ASSERT_NE(build, nullptr);
    // The file holds enum values as text, and loading turns "Android" into Platforms::Android.
    EXPECT_EQ(build->Platform(), Platforms::Android);
    EXPECT_EQ(build->BuildType(), BuildTypes::SoftLaunch);
    EXPECT_EQ(build->VersionNumber(), "2.3.4");
    EXPECT_EQ(build->BuildNumber(), "56");
    ASSERT_NE(Tuning::Instance(), nullptr);
    EXPECT_EQ(Tuning::Instance()->level, 7);
    EXPECT_EQ(ScriptingSymbolManaged::Instance(), nullptr);  // no file
    EXPECT_EQ(Unnamed::Instance(), nullptr);

    // The assets live as long as their World.
    RebuildWorld();
    EXPECT_EQ(BuildSetting::Instance(), nullptr);
}

TEST_F(SingletonAssetTest, TheShippedLibraryAssetsLoad) {
    // Reads the content folder of the source tree rather than files written by the test, so a
    // shipped asset that no longer loads without log output fails here.
    Resources::Root(std::filesystem::path(TOLM_SOURCE_DIR) / "content");
    LogCapture log;
    SingletonAsset<>::LoadAll();
    EXPECT_TRUE(log.Entries().empty());
    ASSERT_NE(BuildSetting::Instance(), nullptr);
    EXPECT_EQ(BuildSetting::Instance()->Platform(), Platforms::Android);
    EXPECT_NE(ScriptingSymbolManaged::Instance(), nullptr);
}

}  // namespace singleton_asset_test
