/*
 * Checks how one object is written to and read from one file, as JSON or binary, and which paths
 * are accepted. A FileConfiguration is turned into a path; SaveData objects save, load and delete
 * through it and run hooks around saving and loading, while SerializationManager is also called
 * directly with a path and a mode for files that already exist. Profile logs its hooks, OldProfile
 * shares some field names with it, and Everything covers the value kinds. After a failed Load()
 * the object is reset and an unreadable file lies under another name, so a later save does not
 * overwrite it.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "tests/support/TestWorld.h"
#include "tools/persistence/AssetSaveData.h"
#include "tools/persistence/SaveData.h"

namespace save_test {

using namespace PellkinTools::Core::Save;
using engine::LogCapture;
using engine::LogKind;
using Mode = SerializationManager::ExistingFileResolveMode;
namespace fs = std::filesystem;

// A game's save: three fields and a record of the hooks that ran.
class Profile : public SaveData<Profile> {
    TOLM_CLASS(Profile, SaveData<Profile>)
public:
    // These initial values and ResetData() have to agree: tests tell a reset from a kept value by
    // them.
    int level = 1;
    std::string name = "anon";
    float volume = 0.5f;

    std::vector<std::string> calls;  // not serialized

protected:
    void ResetData() override {
        calls.push_back("reset");
        level = 1;
        name = "anon";
        volume = 0.5f;
    }
    void OnBeforeSave() override { calls.push_back("beforeSave"); }
    void OnAfterSave() override { calls.push_back("afterSave"); }
    void OnBeforeLoad() override { calls.push_back("beforeLoad"); }
    void OnAfterLoad() override { calls.push_back("afterLoad"); }
};

// Registration order is the key order in the file. `calls` is absent here, which is what keeps it
// out of the saves.
TOLM_REFLECT(Profile, "save_test.Profile") {
    t.Field<&Profile::level>("level");
    t.Field<&Profile::name>("name");
    t.Field<&Profile::volume>("volume");
}

// Profile as an earlier build had it: no `volume` yet, and a `lives` that
// Profile has since dropped.
class OldProfile : public SaveData<OldProfile> {
    TOLM_CLASS(OldProfile, SaveData<OldProfile>)
public:
    int level = 1;
    std::string name = "anon";
    int lives = 3;
};

// `level` and `name` are spelled as in Profile: fields are matched by these names, so each class
// can read the other's file.
TOLM_REFLECT(OldProfile, "save_test.OldProfile") {
    t.Field<&OldProfile::level>("level");
    t.Field<&OldProfile::name>("name");
    t.Field<&OldProfile::lives>("lives");
}

// Every kind of value the binary layout holds.
class Everything : public engine::DataAsset {
    TOLM_CLASS(Everything, engine::DataAsset)
public:
    bool flag = false;
    std::int32_t small = 0;
    std::int64_t big = 0;
    double precise = 0;
    engine::Vector3 where;
    engine::Color tint;
    DirectoryMode mode = DirectoryMode::RelativeToAppData;
    FileConfiguration config;
    std::vector<std::string> words;
    std::vector<FileConfiguration> configs;
    // Saves work while this is empty; once it points to a live object, both formats refuse the
    // whole object.
    engine::Ref<engine::DataAsset> link;
};

// The binary file contains these names as text, and BrokenBinaryFilesLoadAsNone searches its bytes
// for `words`; renaming that field breaks the search.
TOLM_REFLECT(Everything, "save_test.Everything") {
    t.Field<&Everything::flag>("flag");
    t.Field<&Everything::small>("small");
    t.Field<&Everything::big>("big");
    t.Field<&Everything::precise>("precise");
    t.Field<&Everything::where>("where");
    t.Field<&Everything::tint>("tint");
    t.Field<&Everything::mode>("mode");
    t.Field<&Everything::config>("config");
    t.Field<&Everything::words>("words");
    t.Field<&Everything::configs>("configs");
    t.Field<&Everything::link>("link");
}

class SaveFileTest : public tolm::testing::TestWorld {
protected:
    std::string InData(const std::string& relative) const { return (DataDir() / relative).string(); }

    // Creates the directories above the file and replaces any earlier content, in binary mode so
    // that the bytes on disk are those given.
    static void WriteFile(const std::string& path, std::string_view text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadFile(const std::string& path) { return engine::Files::ReadText(path).value_or("<missing>"); }
};

TEST_F(SaveFileTest, ConfigurationsBuildTheirPaths) {
    FileConfiguration defaults;
    EXPECT_EQ(defaults.directoryMode, DirectoryMode::RelativeToAppData);
    EXPECT_EQ(defaults.fileDirectory(), DataDir().string());
    EXPECT_EQ(defaults.GetFilePath(), InData("mySave.save"));

    FileConfiguration relative(DirectoryMode::RelativeToAppData, "slots/a", "one", "dat");
    EXPECT_EQ(relative.GetFilePath(), InData("slots/a/one.dat"));

    // The one-argument constructor takes a whole path and splits it; the extension is kept without
    // its dot, and GetFilePath() puts the parts together again.
    FileConfiguration parsed("/a/b/c.txt");
    EXPECT_EQ(parsed.directoryMode, DirectoryMode::FullPath);
    EXPECT_EQ(parsed.directory, "/a/b");
    EXPECT_EQ(parsed.fileName, "c");
    EXPECT_EQ(parsed.fileExtension, "txt");
    EXPECT_EQ(parsed.fileDirectory(), "/a/b");
    EXPECT_EQ(parsed.GetFilePath(), "/a/b/c.txt");
}

TEST_F(SaveFileTest, IterationNamesHaveAtLeastFourDigits) {
    // Anything below 2 gives the plain name, so 0 and 1 are the same file. From 2 on the number is
    // padded to four digits, 17 giving _0017, and longer ones such as 12345 are not cut.
    const std::vector<std::pair<int, std::string>> cases = {{-5, "slot"},     {0, "slot"},       {1, "slot"},
                                                            {2, "slot_0002"}, {17, "slot_0017"}, {12345, "slot_12345"}};
    for (const auto& [iteration, name] : cases)
        EXPECT_EQ(FileConfiguration::GetFileIterationName("slot", iteration), name) << iteration;
}

TEST_F(SaveFileTest, IterationConfigurationsFindTheFirstFreeName) {
    FileConfiguration base(DirectoryMode::RelativeToAppData, "", "slot", "save");

    // A positive number is taken as it is: 3 gives slot_0003 although no lower name is in use. The
    // result holds the resolved directory as a full path.
    FileConfiguration third = FileConfiguration::CreateIterationFrom(base, 3);
    EXPECT_EQ(third.directoryMode, DirectoryMode::FullPath);
    EXPECT_EQ(third.directory, DataDir().string());
    EXPECT_EQ(third.GetFilePath(), InData("slot_0003.save"));

    // A negative number asks for the first free name, here still the plain one.
    EXPECT_EQ(FileConfiguration::CreateIterationFrom(base, -1).GetFilePath(), InData("slot.save"));
    WriteFile(InData("slot.save"), "{}");
    // 0 and 1 both name the plain file, so the next free one is _0002.
    EXPECT_EQ(FileConfiguration::CreateIterationFrom(base, -1).GetFilePath(), InData("slot_0002.save"));
    WriteFile(InData("slot_0002.save"), "{}");
    EXPECT_EQ(FileConfiguration::CreateIterationFrom(base, -1).GetFilePath(), InData("slot_0003.save"));
}

TEST_F(SaveFileTest, NamesThatLeaveTheSaveDirectoryAreRefused) {
    // The rows cover separators, `..` or nothing in the file name, a path in the extension, and a
    // directory that climbs out of the data directory or is absolute in relative mode. The last
    // row shows that a full path loosens the rule for the directory, not for the name.
    const std::vector<FileConfiguration> refused = {
            {DirectoryMode::RelativeToAppData, "", "../escape", "save"},
            {DirectoryMode::RelativeToAppData, "", "a/b", "save"},
            {DirectoryMode::RelativeToAppData, "", "a\\b", "save"},
            {DirectoryMode::RelativeToAppData, "", "..", "save"},
            {DirectoryMode::RelativeToAppData, "", "", "save"},
            {DirectoryMode::RelativeToAppData, "", "x", "a/../../b"},
            {DirectoryMode::RelativeToAppData, "../up", "x", "save"},
            {DirectoryMode::RelativeToAppData, "a/../../up", "x", "save"},
            {DirectoryMode::RelativeToAppData, "/abs", "x", "save"},
            {DirectoryMode::FullPath, "/tmp", "../x", "save"},
    };
    for (const FileConfiguration& config : refused) {
        LogCapture log;
        EXPECT_FALSE(config.Check()) << config.directory << " " << config.fileName << " " << config.fileExtension;
        EXPECT_EQ(config.GetFilePath(), "");
        EXPECT_EQ(log.CountOf(LogKind::Error, "[Save] Error, refused file configuration"), 1);

        Profile* profile = Profile::Create(config);
        EXPECT_FALSE(profile->Save());
        EXPECT_FALSE(profile->Load());
        profile->DeleteFile();
        // The one error counted above plus one each from Save(), Load() and DeleteFile(): 1 + 3 =
        // 4.
        EXPECT_EQ(log.CountOf(LogKind::Error, "refused file configuration"), 4);
    }
    EXPECT_FALSE(fs::exists(DataDir().parent_path() / "escape.save"));
    EXPECT_TRUE(FileConfiguration(DirectoryMode::FullPath, "/anywhere/at/all", "x", "save").Check());
}

TEST_F(SaveFileTest, SaveWritesCompactJsonAndReplacesTheFile) {
    Profile* profile = Profile::Create("player");
    profile->level = 3;
    profile->name = "Ada";
    profile->volume = 0.25f;
    EXPECT_TRUE(profile->Save());
    EXPECT_EQ(ReadFile(InData("player.save")), R"({"level":3,"name":"Ada","volume":0.25})");
    EXPECT_EQ(profile->calls, (std::vector<std::string>{"beforeSave", "afterSave"}));

    profile->level = 4;
    EXPECT_TRUE(profile->Save());
    EXPECT_EQ(ReadFile(InData("player.save")), R"({"level":4,"name":"Ada","volume":0.25})");

    // A second object with its own hook log and initial values, so the name and level it shows
    // after Load() can only come from the file.
    Profile* again = Profile::Create("player");
    EXPECT_TRUE(again->Load());
    EXPECT_EQ(again->level, 4);
    EXPECT_EQ(again->name, "Ada");
    EXPECT_EQ(again->volume, 0.25f);
    EXPECT_EQ(again->calls, (std::vector<std::string>{"beforeLoad", "afterLoad"}));
}

TEST_F(SaveFileTest, LoadChangesOnlyTheFieldsInTheFile) {
    WriteFile(InData("player.save"), R"({"level":7})");
    Profile* profile = Profile::Create("player");
    profile->name = "kept";
    EXPECT_TRUE(profile->Load());
    EXPECT_EQ(profile->level, 7);
    EXPECT_EQ(profile->name, "kept");
}

TEST_F(SaveFileTest, MissingFileWarnsAndResets) {
    Profile* profile = Profile::Create("nobody");
    profile->level = 9;
    LogCapture log;
    EXPECT_FALSE(profile->Load());
    EXPECT_EQ(profile->level, 1);
    // The reset happens between the two load hooks, and afterLoad runs although Load() returns
    // false.
    EXPECT_EQ(profile->calls, (std::vector<std::string>{"beforeLoad", "reset", "afterLoad"}));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].kind, LogKind::Warning);
    EXPECT_EQ(log.Entries()[0].text,
              "[Save] Error, can not load from path " + InData("nobody.save") + ", file does not exist");
}

TEST_F(SaveFileTest, UnreadableFileIsReportedWithItsPlaceAndKept) {
    // Each content comes with text the error must contain. In the fourth, the unknown `colour` is
    // no failure by itself but the number in `name` is; in the fifth, 1.5 is refused for an int
    // and not rounded.
    const std::vector<std::pair<std::string, std::string>> cases = {
            {"not json at all", ""},
            {R"([1, 2])", "expected an object"},
            {R"({"level": "high"})", "/level"},
            {R"({"level": 2, "colour": 1, "name": 3})", "/name"},
            {R"({"level": 1.5})", "/level"},
    };
    for (const auto& [content, place] : cases) {
        // Without this, the .bad file of the previous case would still be there and the next one
        // would be kept as .bad2.
        fs::remove_all(DataDir() / "bad");
        std::string path = InData("bad/player.save");
        WriteFile(path, content);
        Profile* profile =
                Profile::Create(FileConfiguration(DirectoryMode::RelativeToAppData, "bad", "player", "save"));
        profile->name = "before";
        LogCapture log;
        EXPECT_FALSE(profile->Load()) << content;
        EXPECT_EQ(profile->name, "anon") << "reset after a failed load";
        EXPECT_EQ(log.CountOf(LogKind::Error, "[Save] Error, fail to load file at " + path), 1) << content;
        EXPECT_TRUE(log.Contains(place)) << content;

        // The bytes survive the fresh save that follows.
        EXPECT_FALSE(fs::exists(path));
        // Load() has moved the file and not copied it, so the path is free for the next save.
        EXPECT_EQ(ReadFile(path + ".bad"), content);
        EXPECT_TRUE(profile->Save());
        EXPECT_EQ(ReadFile(path + ".bad"), content);
        EXPECT_EQ(ReadFile(path), R"({"level":1,"name":"anon","volume":0.5})");
    }

    // A second bad file does not replace the first one kept.
    std::string path = InData("bad/player.save");
    // The last case of the loop left its .bad file and a fresh save here; this replaces the save,
    // and the .bad stays.
    WriteFile(path, "second");
    LogCapture log;
    EXPECT_FALSE(Profile::Create(FileConfiguration(DirectoryMode::RelativeToAppData, "bad", "player", "save"))->Load());
    EXPECT_EQ(ReadFile(path + ".bad2"), "second");
}

// A save written by one build and loaded by the next, which dropped a field
// and added one, and back: each loads what it still knows, says what it
// skipped, and its next save holds its own fields only.
TEST_F(SaveFileTest, ABuildThatDroppedAndAddedAFieldLoadsWhatItKnows) {
    OldProfile* old = OldProfile::Create("player");
    old->level = 7;
    old->name = "Ada";
    old->lives = 1;
    ASSERT_TRUE(old->Save());
    ASSERT_EQ(ReadFile(InData("player.save")), R"({"level":7,"name":"Ada","lives":1})");

    Profile* profile = Profile::Create("player");
    // Neither the initial 0.5 nor anything in the file, so the checks below can tell a kept value
    // from a reset one.
    profile->volume = 0.75f;
    {
        LogCapture log;
        EXPECT_TRUE(profile->Load());
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].kind, LogKind::Warning);
        // The path names the file and `/lives` the field in it. It is a warning, since the rest of
        // the file was read.
        EXPECT_EQ(log.Entries()[0].text, "[Save] Loaded " + InData("player.save") +
                                                 " without what Profile no longer has (" + InData("player.save") +
                                                 ": /lives: unknown field 'lives' of Profile); the next save "
                                                 "leaves it out");
    }
    EXPECT_EQ(profile->level, 7);
    EXPECT_EQ(profile->name, "Ada");
    EXPECT_EQ(profile->volume, 0.75f) << "a field the file does not name keeps its value";
    EXPECT_EQ(profile->calls, (std::vector<std::string>{"beforeLoad", "afterLoad"})) << "no reset";
    // Unknown fields are no damage, so the file is not moved aside.
    EXPECT_FALSE(fs::exists(InData("player.save.bad")));

    profile->level = 8;
    ASSERT_TRUE(profile->Save());
    // `lives` is gone and `volume` present: a save writes the fields of the saving class and
    // carries nothing over from the old file.
    EXPECT_EQ(ReadFile(InData("player.save")), R"({"level":8,"name":"Ada","volume":0.75})");

    // And the earlier build reads the later one's file the same way.
    OldProfile* back = OldProfile::Create("player");
    LogCapture log;
    EXPECT_TRUE(back->Load());
    EXPECT_EQ(log.CountOf(LogKind::Warning, "/volume: unknown field 'volume' of OldProfile"), 1);
    EXPECT_EQ(back->level, 8);
    // The 1 saved at the start was lost with Profile's save, so the initial value stands.
    EXPECT_EQ(back->lives, 3);
}

// JSON has no NaN or infinity; a save holds them as strings and reads them
// back, and the other fields are saved with them.
TEST_F(SaveFileTest, NonFiniteNumbersAreSavedWithEverythingElse) {
    // The quotes belong to the expected text: the file holds JSON strings, not bare words.
    const std::vector<std::pair<float, std::string>> cases = {
            {std::numeric_limits<float>::quiet_NaN(), R"("NaN")"},
            {std::numeric_limits<float>::infinity(), R"("Infinity")"},
            {-std::numeric_limits<float>::infinity(), R"("-Infinity")"},
    };
    for (const auto& [volume, text] : cases) {
        SCOPED_TRACE(text);
        Profile* profile = Profile::Create("player");
        profile->level = 5;
        profile->volume = volume;
        LogCapture log;
        EXPECT_TRUE(profile->Save());
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_EQ(ReadFile(InData("player.save")), R"({"level":5,"name":"anon","volume":)" + text + "}");

        Profile* again = Profile::Create("player");
        EXPECT_TRUE(again->Load());
        EXPECT_EQ(again->level, 5);
        // NaN is not equal to itself, so EXPECT_EQ would fail even after a correct load.
        if (std::isnan(volume))
            EXPECT_TRUE(std::isnan(again->volume));
        else
            EXPECT_EQ(again->volume, volume);
    }
}

TEST_F(SaveFileTest, FullPathConfigurationCreatesItsDirectory) {
    std::string directory = InData("deep/er/still");
    Profile* profile = Profile::Create(FileConfiguration(DirectoryMode::FullPath, directory, "name", "ext"));
    EXPECT_TRUE(profile->Save());
    EXPECT_TRUE(fs::is_regular_file(fs::path(directory) / "name.ext"));
}

TEST_F(SaveFileTest, DeleteFileRemovesItAndIgnoresAMissingOne) {
    Profile* profile = Profile::Create("player");
    ASSERT_TRUE(profile->Save());
    LogCapture log;
    profile->DeleteFile();
    EXPECT_FALSE(fs::exists(InData("player.save")));
    profile->DeleteFile();
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SaveFileTest, ObjectWithoutConfigurationIsRefused) {
    // Created without arguments, the object has no file configuration, and Save() and Load() each
    // report that.
    Profile* profile = Profile::Create();
    EXPECT_FALSE(profile->saveFileConfig().has_value());
    LogCapture log;
    EXPECT_FALSE(profile->Save());
    EXPECT_FALSE(profile->Load());
    EXPECT_EQ(log.CountOf(LogKind::Error, "it has no file configuration"), 2);
    // The save hooks run as a pair even when nothing is written, and the refused load resets the
    // object as one with a missing file does.
    EXPECT_EQ(profile->calls,
              (std::vector<std::string>{"beforeSave", "afterSave", "beforeLoad", "reset", "afterLoad"}));
}

TEST_F(SaveFileTest, IncrementNumbersTheNextFreeName) {
    Profile* profile = Profile::Create();
    auto save = [&](const std::string& relative) {
        return SerializationManager::SaveToJson(*profile, InData(relative), Mode::Increment);
    };
    EXPECT_TRUE(save("inc/name.save"));
    EXPECT_TRUE(fs::exists(InData("inc/name.save")));
    // With the plain name taken, numbering starts at _0001. CreateIterationFrom differs: its first
    // numbered name is _0002.
    EXPECT_TRUE(save("inc/name.save"));
    EXPECT_TRUE(fs::exists(InData("inc/name_0001.save")));
    EXPECT_TRUE(save("inc/name.save"));
    EXPECT_TRUE(fs::exists(InData("inc/name_0002.save")));

    // A name that ends in "_" and four digits continues from its number.
    WriteFile(InData("inc/take_0041.save"), "{}");
    // _0041 becomes _0042; it does not get a second suffix as in take_0041_0001.
    EXPECT_EQ(SerializationManager::ResolvePath(InData("inc/take_0041.save"), Mode::Increment),
              InData("inc/take_0042.save"));
    // Only the file name is numbered, never a directory.
    WriteFile(InData("dir_1234/name.save"), "{}");
    // _1234 belongs to the directory, so the name itself counts as unnumbered and gets _0001.
    EXPECT_EQ(SerializationManager::ResolvePath(InData("dir_1234/name.save"), Mode::Increment),
              InData("dir_1234/name_0001.save"));
    // Digits that are not the whole suffix start a new number.
    WriteFile(InData("inc/odd_0007x.save"), "{}");
    EXPECT_EQ(SerializationManager::ResolvePath(InData("inc/odd_0007x.save"), Mode::Increment),
              InData("inc/odd_0007x_0001.save"));
}

TEST_F(SaveFileTest, IncrementStopsAfterAThousandNamesWithoutOverwriting) {
    std::string path = InData("many/n.save");
    WriteFile(path, "{}");
    // Fills the numbered names below the limit, padded to four digits: 7 gives n_0007, 42 gives
    // n_0042. The padding suits numbers up to 999.
    for (int i = 1; i < SerializationManager::kMaxIncrementCandidates; ++i)
        WriteFile(InData("many/n_" +
                         std::string(i < 10    ? "000"
                                     : i < 100 ? "00"
                                               : "0") +
                         std::to_string(i) + ".save"),
                  "kept");
    {
        LogCapture log;
        // With those names taken, n_1000 is still offered, together with a note in the log.
        EXPECT_EQ(SerializationManager::ResolvePath(path, Mode::Increment), InData("many/n_1000.save"));
        EXPECT_EQ(log.CountOf(LogKind::Info, "count OUT, more than 1000 file with same user name"), 1);
    }
    // Takes that last name as well. No further number is tried, so the save is refused and the
    // existing file stays as it was.
    WriteFile(InData("many/n_1000.save"), "kept");
    LogCapture log;
    EXPECT_FALSE(SerializationManager::SaveToJson(*Profile::Create(), path, Mode::Increment));
    EXPECT_EQ(log.CountOf(LogKind::Error, "[Save] Error, can not solve conflict with file path name " + path), 1);
    EXPECT_EQ(ReadFile(InData("many/n_1000.save")), "kept");
}

TEST_F(SaveFileTest, IgnoreKeepsAnExistingFile) {
    Profile* profile = Profile::Create();
    std::string path = InData("ignore/name.save");
    EXPECT_TRUE(SerializationManager::SaveToJson(*profile, path, Mode::Ignore));
    profile->level = 5;
    LogCapture log;
    EXPECT_FALSE(SerializationManager::SaveToJson(*profile, path, Mode::Ignore));
    EXPECT_EQ(log.CountOf(LogKind::Error, "[Save] Error, can not solve conflict with file path name " + path), 1);
    EXPECT_EQ(ReadFile(path), R"({"level":1,"name":"anon","volume":0.5})");
}

TEST_F(SaveFileTest, FailedWritesReportFalseAndLeaveTheOldFile) {
    Everything& data = World().CreateAsset<Everything>();
    std::string path = InData("linked.save");
    // With `link` empty the save works and gives the content that the refused save must leave
    // alone.
    ASSERT_TRUE(SerializationManager::SaveToJson(data, path, Mode::Replace));
    std::string before = ReadFile(path);

    // A reference to a live object has no saved form.
    data.link = &data;
    LogCapture log;
    EXPECT_FALSE(SerializationManager::SaveToJson(data, path, Mode::Replace));
    EXPECT_EQ(log.CountOf(LogKind::Error, "link"), 1);
    // The failed save must not have cut short or emptied the file that was there.
    EXPECT_EQ(ReadFile(path), before);

    // A directory part that is a file cannot be made.
    Profile* profile = Profile::Create("player");
    WriteFile(InData("blocker"), "a file");
    EXPECT_FALSE(SerializationManager::SaveToJson(*profile, InData("blocker/x.save"), Mode::Replace));
    EXPECT_FALSE(SerializationManager::SaveToJson(*profile, "", Mode::Replace));
    EXPECT_EQ(log.CountOf(LogKind::Error, "[Save] Error, can not solve conflict"), 2);
}

TEST_F(SaveFileTest, SaveManagerLoadMakesANewObject) {
    Profile* profile = Profile::Create("player");
    profile->level = 12;
    ASSERT_TRUE(profile->Save());
    Profile* loaded = SaveManager<Profile>::Load(InData("player.save"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, profile);
    EXPECT_EQ(loaded->level, 12);
    LogCapture log;
    // There is no object to reset here: a missing file gives null, unlike Load() on an existing
    // object.
    EXPECT_EQ(SaveManager<Profile>::Load(InData("other.save")), nullptr);
}

TEST_F(SaveFileTest, BinarySavesReadBackEveryKindOfValue) {
    Everything& data = World().CreateAsset<Everything>();
    data.flag = true;
    data.small = -7;
    // Close to the lower limit a double steps by 1024, so a value passed through one would come
    // back as INT64_MIN and fail the check.
    data.big = INT64_MIN + 3;
    data.precise = 0.1;
    data.where = {1, -2, 3.5f};
    data.tint = {0.1f, 0.2f, 0.3f, 0.4f};
    data.mode = DirectoryMode::FullPath;
    data.config = FileConfiguration("/x/y/z.bin");
    // The empty string checks that a length of zero is read back as an entry and not dropped.
    data.words = {"", "two", "drei"};
    data.configs = {FileConfiguration(), FileConfiguration(DirectoryMode::FullPath, "/d", "f", "e")};
    std::string path = InData("bin/everything.bin");
    ASSERT_TRUE(SerializationManager::SaveToBinary(data, path, Mode::Replace));

    // The file names its class, so the loader builds the object itself and returns the base type;
    // the cast checks that it is the right class.
    engine::Object* loaded = SerializationManager::LoadFromBinary(path);
    auto* copy = dynamic_cast<Everything*>(loaded);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &data);
    EXPECT_EQ(copy->flag, true);
    EXPECT_EQ(copy->small, -7);
    EXPECT_EQ(copy->big, INT64_MIN + 3);
    EXPECT_EQ(copy->precise, 0.1);
    EXPECT_EQ(copy->where, data.where);
    EXPECT_EQ(copy->tint.a, 0.4f);
    EXPECT_EQ(copy->mode, DirectoryMode::FullPath);
    EXPECT_EQ(copy->config, data.config);
    EXPECT_EQ(copy->words, data.words);
    EXPECT_EQ(copy->configs, data.configs);

    // A reference cannot be saved.
    data.link = &data;
    LogCapture log;
    EXPECT_FALSE(SerializationManager::SaveToBinary(data, InData("bin/linked.bin"), Mode::Replace));
    // A refused save must not leave an empty or partial file behind.
    EXPECT_FALSE(fs::exists(InData("bin/linked.bin")));
}

TEST_F(SaveFileTest, BrokenBinaryFilesLoadAsNone) {
    Everything& data = World().CreateAsset<Everything>();
    data.words = {"a", "b"};
    data.configs = {FileConfiguration()};
    std::string path = InData("bin/good.bin");
    ASSERT_TRUE(SerializationManager::SaveToBinary(data, path, Mode::Replace));
    std::string good = ReadFile(path);

    LogCapture log;
    EXPECT_EQ(SerializationManager::LoadFromBinary(InData("bin/none.bin")), nullptr);
    EXPECT_EQ(log.CountOf(LogKind::Error, "[Save] Error, can not load from path " + InData("bin/none.bin")), 1);

    // Every cut of the file, and a few lies inside it.
    std::vector<std::string> broken;
    // Takes the prefixes from 0 to size - 1 bytes: a file that ends early must fail wherever it
    // ends, not yield a half-filled object.
    for (std::size_t n = 0; n < good.size(); ++n) broken.push_back(good.substr(0, n));
    // One byte too many is refused as well, so the content has to end exactly with the data.
    broken.push_back(good + "x");
    broken.push_back("XOLMSAV1" + good.substr(8));
    std::string otherClass = good;
    otherClass.replace(otherClass.find("save_test.Everything"), 20, "save_test.Nonexisting");
    broken.push_back(otherClass);
    std::string hugeList = good;
    std::size_t words = hugeList.find("words") + 5 + 1;  // the kind byte, then the count
    // Low byte first, these four bytes are 0x7fffffff, or 2147483647 entries, where the file holds
    // two strings. The loader has to notice that the file cannot hold so many.
    hugeList.replace(words, 4, std::string("\xff\xff\xff\x7f", 4));
    broken.push_back(hugeList);

    for (const std::string& bytes : broken) {
        WriteFile(InData("bin/broken.bin"), bytes);
        log.Clear();
        EXPECT_EQ(SerializationManager::LoadFromBinary(InData("bin/broken.bin")), nullptr) << bytes.size();
        EXPECT_EQ(log.CountOf(LogKind::Error, "[Save] Error, fail to load file at " + InData("bin/broken.bin")), 1);
    }
    // A JSON save is no binary one.
    WriteFile(InData("bin/json.bin"), R"({"level":1})");
    EXPECT_EQ(SerializationManager::LoadFromBinary(InData("bin/json.bin")), nullptr);

    // Only concrete data assets are made from a file: never a component
    // (it would have no scene object) nor an abstract class.
    auto named = [](std::string_view className) {
        // Builds the smallest file: 8 marker bytes, the name's length in 4 bytes as this machine
        // orders them, the name, and a field count of zero. For save_test.Profile that is 8 + 4 +
        // 17 + 4 = 33 bytes.
        std::uint32_t n = static_cast<std::uint32_t>(className.size());
        std::string bytes = "TOLMSAV1";
        bytes.append(reinterpret_cast<const char*>(&n), 4);
        bytes.append(className);
        bytes.append(4, '\0');  // no fields
        return bytes;
    };
    WriteFile(InData("bin/profile.bin"), named("save_test.Profile"));
    engine::Object* made = SerializationManager::LoadFromBinary(InData("bin/profile.bin"));
    // Without this check the refusals below could come from a wrong layout and not from the class.
    EXPECT_NE(dynamic_cast<Profile*>(made), nullptr) << "the hand-made layout reads";
    // Walks the registered types, so a component or abstract class added later is tested without
    // changing this loop.
    for (const engine::TypeInfo* type : engine::TypeInfo::All()) {
        if (!type->IsComponent() && !type->IsAbstract()) continue;
        WriteFile(InData("bin/other.bin"), named(type->FullName()));
        log.Clear();
        EXPECT_EQ(SerializationManager::LoadFromBinary(InData("bin/other.bin")), nullptr) << type->FullName();
        // The message has to be this one, as a null alone would also fit a broken file.
        EXPECT_TRUE(log.Contains("is not a data asset class that can be made")) << type->FullName();
    }
}

TEST_F(SaveFileTest, AssetSavesWhereItsAuthoredConfigurationSays) {
    AssetSaveData& asset = World().CreateAsset<AssetSaveData>("ScriptableSave");
    asset.saveConfig(FileConfiguration(DirectoryMode::RelativeToAppData, "slots", "first", "save"));
    asset.score = 42;
    asset.lastSaveDate = "2026-12-23T15:09:36Z";

    // Looked up by name through reflection and called without arguments, so the test also depends
    // on the method being registered.
    const engine::MethodInfo* save = asset.GetType().FindMethod("SaveInEditor");
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->Invoke(asset, {}));
    EXPECT_EQ(asset.saveFileConfig(), asset.saveConfig());
    std::string text = ReadFile(InData("slots/first.save"));
    // Only fragments are compared, so further fields of the asset do not matter to this test.
    EXPECT_NE(text.find(R"("score":42)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("lastSaveDate":"2026-12-23T15:09:36Z")"), std::string::npos) << text;

    asset.score = 1;
    asset.LoadInEditor();
    EXPECT_EQ(asset.score, 42);

    asset.DeleteFileInEditor();
    EXPECT_FALSE(fs::exists(InData("slots/first.save")));
    LogCapture log;
    asset.LoadInEditor();
    // The score was 42 before this load, so the 0 comes from the reset.
    EXPECT_EQ(asset.score, 0) << "reset when there is no file";
}

}  // namespace save_test
