// The shipped executable's log options, its listing of the event records
// and the numbers it writes: what reaches stderr at each level, that a
// command's result is printed at every level, that `tolm events` lists
// events in the order they were sent, and that floats come out as their
// shortest decimal.

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Output {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

class CommandLineTest : public ::testing::Test {
protected:
    CommandLineTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() / (std::string("tolm-command-line-") + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~CommandLineTest() override { fs::remove_all(m_dir); }

    fs::path Data() const { return m_dir / "data"; }

    // Runs tolm on this test's data directory with `arguments` (which may
    // start with a subcommand), the standard output and error kept apart.
    Output Tolm(const std::string& arguments) const {
        const std::string command = std::string("\"") + TOLM_EXECUTABLE + "\" --data-dir \"" + Data().string() + "\" " +
                                    arguments + " > \"" + (m_dir / "out.txt").string() + "\" 2> \"" +
                                    (m_dir / "err.txt").string() + "\"";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(m_dir / "out.txt"), Read(m_dir / "err.txt")};
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string Content() { return std::string("--content \"") + TOLM_SOURCE_DIR + "/content\""; }

    fs::path m_dir;
};

// Every `"key": number` in a JSON text that is not the shortest decimal of
// the float it reads back as ("11.966666221618652" for 11.966666f).
std::vector<std::string> LongFloats(const std::string& text, const std::string& key) {
    std::vector<std::string> found;
    const std::regex number("\"" + key + "\": ?(-?[0-9][0-9.eE+-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        const std::string written = (*it)[1];
        const auto value = static_cast<float>(std::stod(written));
        char shortest[32];
        const std::string own(shortest, std::to_chars(shortest, shortest + sizeof shortest, value).ptr);
        // As numbers: 12 may be written 12.0.
        if (std::stod(written) != std::stod(own)) found.push_back(written);
    }
    return found;
}

// What each level lets through to stderr, on a run that logs at start-up
// (info: the services' notes), per level event (debug) and never as a
// warning; the run's result line is there at every level.
TEST_F(CommandLineTest, TheLogLevelThinsOnlyTheLogLines) {
    struct Case {
        const char* options;
        bool infoShown, debugShown;
    };
    const Case cases[] = {
            {"", false, false},
            {"--log-level warning", false, false},
            {"--log-level info", true, false},
            {"--log-level debug", true, true},
            {"--quiet", false, false},
            {"--log-level error", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        fs::remove_all(Data());
        const Output run = Tolm("--headless --autoplay --level 1 --seed 3 --seconds 30 " + Content() + " " + c.options);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("tolm: level 1, victory after"), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find("Info      attribution: started without a developer key") != std::string::npos,
                  c.infoShown)
                << run.err;
        EXPECT_EQ(run.err.find("Debug     LevelPassed event is not used by the attribution service") !=
                          std::string::npos,
                  c.debugShown)
                << run.err;
        if (!c.infoShown) {
            EXPECT_EQ(run.err, "");
        }
    }
}

// A warning shows by default and goes with --quiet, which still prints the
// replay's verdict and the closing line; the options work after a
// subcommand too.
TEST_F(CommandLineTest, QuietKeepsErrorsAndResultsButNotWarnings) {
    fs::copy(fs::path(TOLM_SOURCE_DIR) / "content", m_dir / "content", fs::copy_options::recursive);
    const std::string content = "--content \"" + (m_dir / "content").string() + "\"";
    const std::string replay = "\"" + (m_dir / "run.json").string() + "\"";
    ASSERT_EQ(Tolm("--headless --frames 120 --seed 2 " + content + " --record " + replay).status, 0);
    std::ofstream(m_dir / "content" / "notes.txt") << "not content, but another content hash\n";

    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "--quiet" : "default");
        const Output run =
                Tolm(std::string("--headless ") + content + " --replay " + replay + (quiet ? " --quiet" : ""));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("tolm: 120 frames"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Replay matched: 2 state hashes over 120 frames\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find("Warning   Replay: the content in") == std::string::npos, quiet) << run.err;
    }

    // An error shows even with --quiet: a content root with no build list.
    fs::create_directories(m_dir / "empty");
    const Output broken = Tolm("--headless --frames 2 --quiet --content \"" + (m_dir / "empty").string() + "\"");
    EXPECT_NE(broken.err.find("settings/build.json: /: no build list"), std::string::npos) << broken.err;

    const Output events = Tolm("events --quiet");
    EXPECT_EQ(events.status, 0);
    EXPECT_NE(events.out.find("design name=FirstAppLaunch"), std::string::npos) << events.out;
}

TEST_F(CommandLineTest, LogOptionsThatCannotWorkAreUsageErrors) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
            {"--headless --log-level loud",
             "tolm: --log-level: expected error, warning, info or debug, got 'loud'; see tolm --help\n"},
            {"--headless --quiet --log-level info",
             "tolm: --quiet and --log-level: both say how much to log: give one; see tolm --help\n"},
            // Named after the deepest command given, as every usage error is.
            {"--quiet prefs --log-level debug list",
             "tolm prefs list: --quiet and --log-level: both say how much to log: give one; see tolm prefs list "
             "--help\n"},
    };
    for (const Case& c : cases) {
        const Output run = Tolm(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.err, c.message) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    EXPECT_EQ(Tolm("prefs list --log-level debug").status, 0);
    EXPECT_EQ(Tolm("prefs --quiet list").status, 0);
}

// Balance gives its level to every run (a run that refused it would
// fail) and shows its progress lines at info and below only. Its JSON, like a run's report, writes game times as a
// float's shortest decimal.
TEST_F(CommandLineTest, BalancePassesTheLevelToItsRunsAndWritesShortTimes) {
    for (const char* level : {"--quiet", "--log-level debug", ""}) {
        SCOPED_TRACE(level);
        const Output run = Tolm(Content() + " balance --levels 1 --runs 2 --seconds 20 --jobs 2 --out \"" +
                                (m_dir / "balance").string() + "\" " + level);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.err, std::string(level) == "--quiet"
                                   ? ""
                                   : "tolm balance: level 1: 2 runs, 2 won, 0 defeats, 0 timeouts, 0 failed\n");
        const std::string json = Read(m_dir / "balance" / "balance.json");
        ASSERT_NE(json.find("\"gameTime\""), std::string::npos) << json;
        EXPECT_EQ(LongFloats(json, "gameTime"), std::vector<std::string>{}) << json;
        EXPECT_EQ(LongFloats(json, "medianTimeToWin"), std::vector<std::string>{}) << json;
        EXPECT_EQ(LongFloats(json, "worstTimeToWin"), std::vector<std::string>{}) << json;
    }

    const fs::path report = m_dir / "report.json";
    ASSERT_EQ(Tolm("--headless --autoplay --level 1 --seed 3 " + Content() + " --report \"" + report.string() + "\"")
                      .status,
              0);
    const std::string text = Read(report);
    EXPECT_EQ(LongFloats(text, "gameTime"), std::vector<std::string>{}) << text;
    EXPECT_EQ(LongFloats(text, "value"), std::vector<std::string>{}) << text;  // the level's time event
    EXPECT_NE(text.find("\"name\": \"Time:Level_0001\""), std::string::npos) << text;
}

// Hand-written records: old lines without "seq" keep their file order
// within a millisecond; newer ones follow their numbers across files.
TEST_F(CommandLineTest, EventsAreListedInTheOrderTheyWereSent) {
    fs::create_directories(Data() / "analytics");
    fs::create_directories(Data() / "attribution");
    std::ofstream(Data() / "analytics" / "events.jsonl")
            << R"({"ts":"2026-01-01T00:00:00.001Z","id":"a1","event":"design","name":"old-1"})"
               "\n"
            << R"({"ts":"2026-01-01T00:00:00.001Z","id":"a2","event":"design","name":"old-2"})"
               "\n"
            << R"({"ts":"2026-01-01T00:00:00.005Z","id":"a3","seq":2,"event":"design","name":"new-2"})"
               "\n"
            << R"({"ts":"2026-01-01T00:00:00.005Z","id":"a4","seq":4,"event":"design","name":"new-4"})"
               "\n";
    std::ofstream(Data() / "attribution" / "events.jsonl")
            << R"({"ts":"2026-01-01T00:00:00.005Z","id":"b1","seq":1,"event":"new-1","values":{}})"
               "\n"
            << R"({"ts":"2026-01-01T00:00:00.005Z","id":"b2","seq":3,"event":"new-3","values":{}})"
               "\n";
    const Output run = Tolm("events");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> order;
    const std::regex name("(?:name=)?((?:old|new)-[0-9])");
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), name); it != std::sregex_iterator(); ++it)
        order.push_back((*it)[1]);
    EXPECT_EQ(order, (std::vector<std::string>{"old-1", "old-2", "new-1", "new-2", "new-3", "new-4"})) << run.out;
    EXPECT_EQ(run.out.find("seq"), std::string::npos) << run.out;  // a number for sorting, not for people
}

}  // namespace
