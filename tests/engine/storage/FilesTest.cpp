/*
 * Exercises file access on a real file system: choosing the data directory, replacing files
 * atomically, reading within a bound, deleting, and joining and splitting paths. Most tests work
 * inside DataDir() and list it to show that no temporary file stays behind. Write failures are
 * injected step by step through FailAt, while the others come from real obstacles such as a file
 * where a directory is needed. A failing call given no error string logs the failure; given one,
 * it fills the string and logs nothing. The chosen data directory outlives a call, so tests that
 * change it finish by passing an empty path.
 */
#include "engine/storage/Files.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

#include "engine/core/Log.h"
#include "engine/storage/AtomicWrite.h"
#include "tests/support/TestWorld.h"

namespace files_test {

using namespace engine;
namespace fs = std::filesystem;

class FilesTest : public tolm::testing::TestWorld {
protected:
    // Lists the top level of DataDir() only. A directory iterator has no fixed order, so the names
    // are sorted to be compared with a list.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(DataDir())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Restores an environment variable when the test is done with it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied, because the text getenv points to may change or go away once
        // the variable is set again.
        if (const char* old = std::getenv(name)) m_old = old;
        // A null value unsets the variable, which is a different case from setting it to an empty
        // text.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Without an old value the variable did not exist before, so it is removed and not left behind
    // empty.
    ~ScopedEnv() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive this object; the string literals passed
    // here do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST_F(FilesTest, DataDirectoryIsTheOverrideElseXdgElseHomeAndIsCreated) {
    // The cases below hold pointers into these strings, so both must stay alive and unchanged
    // until the loop is done.
    std::string home = (DataDir() / "home").string();
    std::string xdg = (DataDir() / "xdg").string();
    struct Case {
        const char* xdgValue;  // nullptr: unset
        const char* chosen;    // the --data-dir given, or nullptr
        fs::path expected;
    };
    // An XDG value that is unset, empty or relative falls through to the home directory. The last
    // case shows that a chosen directory wins over a valid XDG value, and that a relative one is
    // taken from the working directory and tidied: "chosen/../picked" becomes "picked".
    const std::vector<Case> cases = {
            {xdg.c_str(), nullptr, DataDir() / "xdg" / "tolm"},
            {nullptr, nullptr, DataDir() / "home" / ".local" / "share" / "tolm"},
            {"", nullptr, DataDir() / "home" / ".local" / "share" / "tolm"},
            {"relative/xdg", nullptr, DataDir() / "home" / ".local" / "share" / "tolm"},  // must be absolute
            {xdg.c_str(), "chosen/../picked", fs::current_path() / "picked"},
    };
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdgValue ? c.xdgValue : "(unset)");
        // Lives for one round of the loop, so each case starts from the variable's original state.
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgValue);
        // An empty path means no choice, which brings back the search through the environment.
        Files::PersistentDataDirectory(c.chosen ? fs::path(c.chosen) : fs::path());
        EXPECT_EQ(Files::PersistentDataDirectory(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
    // The last case created its directory in the working directory, outside DataDir(), so it has
    // to be removed by hand.
    fs::remove_all(fs::current_path() / "picked");
    Files::PersistentDataDirectory({});
}

// A data directory asked for that cannot be had is an error naming it, and
// never a quiet fall back to the home directory.
TEST_F(FilesTest, AnUnusableDataDirectoryIsRefusedAndStillNotTheDefault) {
    const fs::path file = DataDir() / "a-file";
    ASSERT_TRUE(Files::WriteTextAtomic(file, "not a directory"));
    // Neither path can become a directory: the first is a regular file already, and the second
    // would lie beneath it.
    for (const fs::path& asked : {file, file / "under"}) {
        SCOPED_TRACE(asked.string());
        std::string error;
        EXPECT_FALSE(Files::PersistentDataDirectory(asked, &error));
        EXPECT_NE(error.find(asked.string()), std::string::npos) << error;
        LogCapture log;  // asking for it again logs the failure
        // The refused choice stays in force: the call still returns the path asked for, though no
        // directory exists there.
        EXPECT_EQ(Files::PersistentDataDirectory(), asked);
        EXPECT_EQ(log.CountOf(LogKind::Error, asked.string()), 1);
        EXPECT_FALSE(fs::is_directory(asked));
    }
    std::string error;
    // A usable choice after the failures is accepted, and both missing levels are created.
    EXPECT_TRUE(Files::PersistentDataDirectory(DataDir() / "made" / "here", &error)) << error;
    EXPECT_TRUE(fs::is_directory(DataDir() / "made" / "here"));
    Files::PersistentDataDirectory({});
}

TEST_F(FilesTest, WriteTextAtomicReplacesTheWholeFileAndLeavesNothingElse) {
    fs::path file = DataDir() / "player.save";
    // The length is given because the text contains a null byte, where a plain C string would end
    // after 7 characters. It is the literal's 10 bytes and its closing null.
    std::string binary("{\"a\":1}\0\xff\n", 11);
    // The first version is the longer one, so a write that overwrote in place without truncating
    // would leave its tail behind.
    ASSERT_TRUE(Files::WriteTextAtomic(file, "a much longer first version of the file"));
    ASSERT_TRUE(Files::WriteTextAtomic(file, binary));
    EXPECT_EQ(Files::ReadText(file), binary);
    ASSERT_TRUE(Files::WriteTextAtomic(file, ""));
    // An empty file reads as an empty text, which is a success and not the same as a read that
    // returned nothing.
    EXPECT_EQ(Files::ReadText(file), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"player.save"});
}

// Fails one step with an error, as a crash or a full disk would at that moment.
class FailAt : public AtomicWriteFaults {
public:
    FailAt(AtomicWriteStep step, int error) : m_step(step), m_error(error) {}
    // Zero lets the step go ahead. Any other value is taken as the errno with which that step
    // failed, and its text must turn up in the log.
    int Before(AtomicWriteStep step) override { return step == m_step ? m_error : 0; }

private:
    AtomicWriteStep m_step;
    int m_error;
};

TEST_F(FilesTest, AFailedStepReportsTheFileAndLeavesTheOldContentAndNoTemporary) {
    struct Case {
        AtomicWriteStep step;
        int error;
        const char* left;  // what the file holds afterwards
    };
    const std::vector<Case> cases = {
            {AtomicWriteStep::CreateTemporary, EACCES, "old"},
            {AtomicWriteStep::Write, ENOSPC, "old"},
            {AtomicWriteStep::SyncFile, EIO, "old"},
            {AtomicWriteStep::Close, EIO, "old"},
            {AtomicWriteStep::Rename, EIO, "old"},  // interrupted just before the commit point
            // Past the rename the new content is in place, but the write is
            // still reported, since the rename may not be durable.
            {AtomicWriteStep::SyncDirectory, EIO, "new"},
    };
    fs::path file = DataDir() / "slot.save";
    for (const Case& c : cases) {
        std::string step(ToString(c.step));
        SCOPED_TRACE(step);
        // Every case starts again from "old", so what the file holds afterwards depends on this
        // case's failure alone.
        ASSERT_TRUE(Files::WriteTextAtomic(file, "old"));
        FailAt fault(c.step, c.error);
        LogCapture log;
        // The null error string sends the report to the log, where the checks below look for it.
        EXPECT_FALSE(WriteTextAtomic(file, "new", &fault, nullptr));
        EXPECT_EQ(Files::ReadText(file), c.left);
        // The write's temporary file would be listed here as a second name, so a failed write has
        // to remove it as well.
        EXPECT_EQ(Names(), std::vector<std::string>{"slot.save"});
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].kind, LogKind::Error);
        const std::string& text = log.Entries()[0].text;
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        EXPECT_NE(text.find(step), std::string::npos) << text;
        EXPECT_NE(text.find(std::strerror(c.error)), std::string::npos) << text;
    }
}

TEST_F(FilesTest, AReadStopsAtItsBoundEvenOnAFileThatNeverEnds) {
    fs::path file = DataDir() / "big.save";
    ASSERT_TRUE(Files::WriteTextAtomic(file, std::string(4096, 'x')));
    // The bound is inclusive: 4096 bytes pass a bound of 4096, while the same file fails one of
    // 4095.
    EXPECT_EQ(Files::ReadText(file, nullptr, 4096), std::string(4096, 'x')) << "exactly the bound is fine";
    std::string reason;
    EXPECT_FALSE(Files::Read(file, reason, 4095));
    EXPECT_EQ(reason, "larger than 4095 bytes, the most a file may hold");
    // A device says nothing of its size: the bound holds on what is read.
    std::string error;
    // The bound is 1048576 bytes, which the message gives as 1 MB, whereas the odd 4095 above was
    // spelled out in bytes.
    EXPECT_FALSE(Files::ReadText("/dev/zero", &error, 1 << 20));
    EXPECT_EQ(error, "Files: cannot read /dev/zero: larger than 1 MB, the most a file may hold");
    EXPECT_EQ(Files::kMaxReadBytes, std::size_t{256} << 20);
}

TEST_F(FilesTest, FailuresNameTheFileInTheLogOrInTheErrorGiven) {
    fs::path missing = DataDir() / "no such" / "file.save";
    fs::path blocker = DataDir() / "a file";
    ASSERT_TRUE(Files::WriteTextAtomic(blocker, "x"));
    struct Case {
        const char* what;
        // Takes the error string to fill, or null to have the failure logged, so that each case
        // can be run both ways.
        std::function<bool(std::string*)> call;
        fs::path named;
        const char* reason;
    };
    const std::vector<Case> cases = {
            {"read a missing file", [&](std::string* e) { return Files::ReadText(missing, e).has_value(); }, missing,
             "No such file or directory"},
            {"read a directory", [&](std::string* e) { return Files::ReadText(DataDir(), e).has_value(); }, DataDir(),
             "Is a directory"},
            {"write into a missing directory", [&](std::string* e) { return Files::WriteTextAtomic(missing, "x", e); },
             missing, "No such file or directory"},
            {"write over a directory", [&](std::string* e) { return Files::WriteTextAtomic(DataDir(), "x", e); },
             DataDir(), "not a regular file"},
            // The rename would replace the device itself (as root, /dev/null).
            {"write over a device", [&](std::string* e) { return Files::WriteTextAtomic("/dev/null", "x", e); },
             "/dev/null", "not a regular file"},
            {"delete a directory", [&](std::string* e) { return Files::Delete(DataDir(), e); }, DataDir(), ""},
            {"create under a file", [&](std::string* e) { return Files::CreateDirectories(blocker / "sub", e); },
             blocker / "sub", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // This capture ends with the block, so the one for the second run starts with no
            // entries.
            LogCapture log;
            EXPECT_FALSE(c.call(nullptr));
            ASSERT_EQ(log.CountOf(LogKind::Error), 1);
            EXPECT_TRUE(log.Contains(c.named.string()));
            EXPECT_TRUE(log.Contains(c.reason));
        }
        LogCapture log;
        std::string error;
        EXPECT_FALSE(c.call(&error));
        EXPECT_TRUE(log.Entries().empty());  // the caller reports it its own way
        EXPECT_NE(error.find(c.named.string()), std::string::npos) << error;
    }
}

TEST_F(FilesTest, DeleteExistsAndCreateDirectories) {
    fs::path nested = DataDir() / "a" / "b" / "c";
    EXPECT_FALSE(Files::Exists(nested));
    EXPECT_TRUE(Files::CreateDirectories(nested));
    EXPECT_TRUE(Files::CreateDirectories(nested));  // already there
    EXPECT_TRUE(Files::IsDirectory(nested));

    fs::path file = nested / "f.save";
    ASSERT_TRUE(Files::WriteTextAtomic(file, "x"));
    EXPECT_TRUE(Files::Exists(file));
    EXPECT_FALSE(Files::IsDirectory(file));
    // Capturing starts before both deletions, so the second one, which finds no file, must also
    // pass without a message.
    LogCapture log;
    EXPECT_TRUE(Files::Delete(file));
    EXPECT_FALSE(Files::Exists(file));
    EXPECT_TRUE(Files::Delete(file));  // nothing there is not a failure
    EXPECT_TRUE(log.Entries().empty());
}

TEST(PathsTest, JoinAndSplit) {
    // One slash separates the parts whether or not the first ends in one. An empty part adds no
    // slash, and an absolute second path replaces the first.
    const std::vector<std::tuple<std::string, std::string, std::string>> joins = {
            {"/data/tolm", "player.save", "/data/tolm/player.save"},
            {"/data/tolm/", "player.save", "/data/tolm/player.save"},
            {"/data/tolm", "", "/data/tolm"},
            {"", "player.save", "player.save"},
            {"/data/tolm", "/tmp/x", "/tmp/x"},
            {"saves", "slot_0002.save", "saves/slot_0002.save"},
    };
    for (const auto& [first, second, joined] : joins) EXPECT_EQ(Files::Join(first, second), joined);

    struct Split {
        std::string path, directory, name, extension;
    };
    // Only the last dot starts an extension, so "archive.tar.gz" splits into "archive.tar" and
    // "gz". A leading dot belongs to the name, and a path ending in a slash has a directory but no
    // name.
    const std::vector<Split> splits = {
            {"/a/b/c.txt", "/a/b", "c", "txt"}, {"/a/b/archive.tar.gz", "/a/b", "archive.tar", "gz"},
            {"name", "", "name", ""},           {"/a/.hidden", "/a", ".hidden", ""},
            {"/a/b/", "/a/b", "", ""},
    };
    for (const Split& s : splits) {
        SCOPED_TRACE(s.path);
        Files::PathParts parts = Files::Split(s.path);
        EXPECT_EQ(parts.directory, s.directory);
        EXPECT_EQ(parts.name, s.name);
        EXPECT_EQ(parts.extension, s.extension);
    }
    Files::PathParts parts = Files::Split("/a/b/c.txt");
    // Split drops the dot before the extension, so it has to be put back to rebuild the original
    // path.
    EXPECT_EQ(Files::Join(parts.directory, parts.name + "." + parts.extension), "/a/b/c.txt");
}

}  // namespace files_test
