/*
 * Checks that a recorded run survives the trip to JSON and back, that a damaged recording is
 * refused with an error pointing at the faulty value, and that the hash of a content folder
 * follows its files. Sample() builds one valid recording in memory; the tests write its JSON text
 * into a scratch folder and load it from there. Most broken cases are that same text with one
 * value swapped, so the complaint expected is about that value alone.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "engine/app/Replay.h"
#include "engine/input/Timeline.h"

using namespace engine;

namespace {

// gtest builds a new fixture for each test and destroys it afterwards, so no files pass from one
// test to the next. The process id in the folder name keeps test processes that run at the same
// time apart.
class ReplayFileTest : public ::testing::Test {
protected:
    ReplayFileTest()
        : m_dir(std::filesystem::temp_directory_path() / ("replay-file-test-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_dir);
    }
    ~ReplayFileTest() override { std::filesystem::remove_all(m_dir); }

    // The name may hold subfolders, as in c/sub/b.json, and a stream creates none, so the parent
    // comes first. The temporary stream closes at the end of its statement, which puts the text in
    // the file before the path is returned. An existing file is overwritten.
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::filesystem::path p = m_dir / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    std::filesystem::path m_dir;
};

// What the sample may restore: a level from 1 up, and a key with any value.
const std::vector<ReplaySetting> kRestorable = {{"level", 1, 1000}, {"bonus"}};

// The length and the hashes belong together: one hash is due every 60 frames, so 150 frames need
// two, at 60 and 120. The value ~0ull sets all 64 bits, and "bonus" is a key without a value. The
// broken cases search the text for these numbers, so a change here has to be made there too.
RecordedRun Sample() {
    RecordedRun run;
    run.seed = 0xfedcba9876543210ull;  // beyond a double's exact range
    run.settings = {{"level", 3}, {"bonus", std::nullopt}};
    run.contentHash = 0x0123456789abcdefull;
    run.frames = 150;
    run.stateHashes = {{60, 1}, {120, ~0ull}};
    InputEvent down;
    down.type = InputEventType::MouseDown;
    down.position = {10, 20};
    run.input.events.push_back({3, down});
    return run;
}

}  // namespace

TEST_F(ReplayFileTest, AWrittenReplayReadsBackAndPlaysAsInput) {
    const RecordedRun run = Sample();
    const auto file = Write("run.json", run.ToJson());
    std::string error;
    std::optional<RecordedRun> back = RecordedRun::Load(file, kRestorable, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->seed, run.seed);
    EXPECT_EQ(back->settings, run.settings);
    EXPECT_EQ(back->contentHash, run.contentHash);
    EXPECT_EQ(back->frames, run.frames);
    ASSERT_EQ(back->stateHashes.size(), 2u);
    EXPECT_EQ(back->stateHashes[1].frame, 120);
    EXPECT_EQ(back->stateHashes[1].hash, ~0ull);
    // Comparing the JSON text covers the whole timeline without an equality operator for events.
    EXPECT_EQ(back->input.ToJson(), run.input.ToJson());
    // --input reads the same file for its timeline alone.
    std::optional<Timeline> input = Timeline::Load(file, &error);
    ASSERT_TRUE(input) << error;
    EXPECT_EQ(input->ToJson(), run.input.ToJson());
}

TEST_F(ReplayFileTest, ABrokenReplayNamesTheFileAndThePlace) {
    const std::string good = Sample().ToJson();
    // Swaps the first match only. The search text must agree with ToJson down to the spacing: when
    // it is not found, the expectation fails and std::string::replace throws, so an unchanged
    // recording is never taken for a broken one.
    auto replace = [&good](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        std::string where;
    };
    // The expected places are matched as substrings, so some stop early. The large levels probe
    // different limits: 2147483647 still fits a 32-bit int but is above 1000, while 4294967296 is
    // 2^32, whose low 32 bits are all zero.
    const Case cases[] = {
            {"[1]", "/: expected an object"},
            {R"({"kind": "input", "events": []})", "/kind: expected \"replay\""},
            {replace("\"seed\": 18364758544493064720", "\"seed\": -1"), "/seed:"},
            {replace("\"level\": 3", "\"level\": \"three\""), "/settings/level:"},
            // What a replay restores is checked as the store's own values are.
            {replace("\"level\": 3", "\"level\": 0"), "/settings/level: expected a whole number from 1 to 1000"},
            {replace("\"level\": 3", "\"level\": -5"), "/settings/level: expected a whole number from 1 to 1000"},
            {replace("\"level\": 3", "\"level\": 2147483647"), "/settings/level: expected a whole number"},
            {replace("\"level\": 3", "\"level\": 4294967296"), "/settings/level: expected a whole number"},
            {replace("\"level\": 3", "\"level\": 3, \"AppVersion\": 1"),
             "/settings/AppVersion: a replay restores only level, bonus"},
            {replace("\"level\": 3", "\"level\": 3, \"FirstLaunch\": null"),
             "/settings/FirstLaunch: a replay restores"},
            {replace("0123456789abcdef", "0123"), "/contentHash:"},
            {replace("\"frame\": 120", "\"frame\": 60"), "/stateHashes/1/frame: expected frames in increasing order"},
            {replace("\"frame\": 3", "\"frame\": 0"), "/events/0/frame"},
            // A whole number beyond 64 bits does not wrap into range (here: to -1).
            {replace("\"level\": 3", "\"level\": 18446744073709551615"), "/settings/level:"},
            // The recording's length is what its state hashes account for.
            {replace("\"frames\": 150", "\"frames\": 1000000000000"),
             "/frames: 1000000000000 frames need 16666666666 state hashes (one every 60 frames), the file has 2"},
            {replace("\"frames\": 150", "\"frames\": 180"), "/frames: 180 frames need 3 state hashes"},
            {replace("\"frames\": 150", "\"frames\": 1000000000001"),
             "/frames: expected a whole number from 0 to 10^12"},
            {replace("\"frame\": 120", "\"frame\": 180"), "/stateHashes/1/frame: expected 120"},
            {replace("\"frame\": 60", "\"frame\": 59"), "/stateHashes/0/frame: expected 60"},
    };
    for (const Case& c : cases) {
        const auto file = Write("bad.json", c.text);
        std::string error;
        EXPECT_FALSE(RecordedRun::Load(file, kRestorable, &error)) << c.where;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << "expected " << c.where << " in: " << error;
    }
    // A recording that ends just before its next hash is due is whole.
    RecordedRun longest = Sample();
    // 179 / 60 is 2 in whole numbers, so the sample's two hashes still suffice; 180 would need a
    // third.
    longest.frames = 179;
    std::string error;
    EXPECT_TRUE(RecordedRun::Load(Write("179.json", longest.ToJson()), kRestorable, &error)) << error;
}

TEST_F(ReplayFileTest, TheContentHashSeesEveryKindOfChange) {
    Write("c/a.json", "{}");
    Write("c/sub/b.json", "[1]");
    const std::uint64_t before = ContentHash(m_dir / "c");
    EXPECT_EQ(ContentHash(m_dir / "c"), before);
    // A folder that does not exist hashes to 0 instead of failing.
    EXPECT_EQ(ContentHash(m_dir / "missing"), 0u);

    Write("c/sub/b.json", "[2]");
    EXPECT_NE(ContentHash(m_dir / "c"), before) << "an edit";
    Write("c/sub/b.json", "[1]");
    // The old text must bring the old hash back, or the comparisons below would differ for the
    // wrong reason.
    ASSERT_EQ(ContentHash(m_dir / "c"), before);

    std::filesystem::rename(m_dir / "c/sub/b.json", m_dir / "c/sub/c.json");
    EXPECT_NE(ContentHash(m_dir / "c"), before) << "a rename";
    // The rename is undone so that the next difference can come only from new.json.
    std::filesystem::rename(m_dir / "c/sub/c.json", m_dir / "c/sub/b.json");

    // With no bytes inside, this file can change the hash only if more than file contents goes
    // into it.
    Write("c/new.json", "");
    EXPECT_NE(ContentHash(m_dir / "c"), before) << "an empty file added";
}
