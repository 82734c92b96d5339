// One level played by the shipped executable, headless, to its end: by the
// bot for several seeds, and by a scripted timeline; the JSON report checked
// against the stored settings and the analytics record the run left behind.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/services/EventFile.h"
#include "engine/storage/StoredSettings.h"

namespace {

namespace fs = std::filesystem;

class AutoplayRunTest : public ::testing::Test {
protected:
    AutoplayRunTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() / (std::string("tolm-autoplay-") + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~AutoplayRunTest() override { fs::remove_all(m_dir); }

    fs::path Data() const { return m_dir / "data"; }

    // Runs tolm headless on the shipped content and this test's data
    // directory; returns the exit status. The output goes to log.txt.
    int Tolm(const std::string& arguments) {
        const std::string command = std::string("\"") + TOLM_EXECUTABLE + "\" --headless --content \"" +
                                    TOLM_SOURCE_DIR "/content\" --data-dir \"" + Data().string() + "\" " + arguments +
                                    " > \"" + (m_dir / "log.txt").string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs tolm with --report and returns the report (null when the run
    // failed or wrote none).
    nlohmann::json Report(const std::string& arguments) {
        const fs::path file = m_dir / "report.json";
        fs::remove(file);
        const int status = Tolm(arguments + " --report \"" + file.string() + "\"");
        EXPECT_EQ(status, 0) << arguments << "\n" << Log();
        std::ifstream in(file);
        if (!in) return nullptr;
        return nlohmann::json::parse(in, nullptr, false);
    }
    std::string Log() const {
        std::ifstream in(m_dir / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // "Start Level_0001", ... from a list of analytics events.
    static std::vector<std::string> Progression(const nlohmann::json& events) {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.value("event", "") == "progression")
                out.push_back(e.value("status", "") + " " + e.value("level", ""));
        return out;
    }

    fs::path m_dir;
};

// Every seed wins, each as a different player (the seed draws the hand).
TEST_F(AutoplayRunTest, TheBotWinsLevelOneForEverySeedWithinTwoMinutesOfGameTime) {
    std::set<std::int64_t> lengths;
    for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const nlohmann::json report = Report("--autoplay --level 1 --seconds 120 --seed " + std::to_string(seed));
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["outcome"], "victory");
        EXPECT_EQ(report["level"], 1);
        EXPECT_LT(report["gameTime"].get<double>(), 120.0);
        EXPECT_GE(report["kills"].get<int>(), 4);  // what level 1's door asks
        EXPECT_EQ(report["doorsOpened"], 1);
        lengths.insert(report["frames"].get<std::int64_t>());
    }
    EXPECT_GT(lengths.size(), 1u);
}

// The report's fields against what the run left on disk: the stored level
// moved on to 2, and the events listed are exactly the record's events of
// this run (an earlier run in the same directory is not repeated).
TEST_F(AutoplayRunTest, TheReportAgreesWithTheStoredSettingsAndTheAnalyticsRecord) {
    ASSERT_EQ(Tolm("--autoplay --level 3 --seconds 1"), 0) << Log();
    const std::size_t earlier = engine::services::ReadEventFile(Data() / "analytics" / "events.jsonl").events.size();

    const nlohmann::json report = Report("--autoplay --level 1 --seconds 120 --seed 7");
    ASSERT_TRUE(report.is_object());
    ASSERT_EQ(report["outcome"], "victory");
    EXPECT_EQ(report["storedLevelAfter"], 2);
    {
        engine::StoredSettings stored(Data());
        EXPECT_EQ(stored.GetInt("level"), 2);
        EXPECT_EQ(report["health"], stored.GetInt("health"));
    }
    const auto record = engine::services::ReadEventFile(Data() / "analytics" / "events.jsonl");
    ASSERT_TRUE(record.found);
    ASSERT_EQ(report["analytics"].size(), record.events.size() - earlier);
    for (std::size_t i = 0; i < report["analytics"].size(); ++i)
        EXPECT_EQ(report["analytics"][i]["id"], record.events[earlier + i]["id"]) << i;
    EXPECT_EQ(Progression(report["analytics"]), (std::vector<std::string>{"Start Level_0001", "Complete Level_0001"}));

    // Headless frames are 1/60 s each; game time runs slower only in the
    // moments of hit-stop and slow motion (a second or two of a level).
    // Every kill was a shot, of an enemy that appeared.
    const double unscaled = report["frames"].get<double>() / 60.0;
    EXPECT_LE(report["gameTime"].get<double>(), unscaled + 1e-3);
    EXPECT_GE(report["gameTime"].get<double>(), unscaled - 2.0);
    EXPECT_GE(report["shots"].get<int>(), report["kills"].get<int>());
    EXPECT_GE(report["enemiesSpawned"].get<int>(), report["kills"].get<int>());
    EXPECT_GT(report["wallSeconds"].get<double>(), 0.0);
}

// Scripted input in place of the bot: a press held from frame 3 starts the
// level and keeps firing; the limit ends the run as a timeout, which still
// exits with 0 and leaves the stored level as it was set.
TEST_F(AutoplayRunTest, ATimelineRunEndsAtTheGameTimeLimitAsATimeout) {
    const fs::path timeline = m_dir / "hold.json";
    std::ofstream(timeline) << R"({"kind": "input", "events": [
        {"frame": 3, "type": "mouseDown", "x": 270, "y": 300, "button": 0}]})";
    const nlohmann::json report = Report("--level 2 --seconds 3 --input \"" + timeline.string() + "\"");
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["outcome"], "timeout");
    EXPECT_EQ(report["level"], 2);
    EXPECT_EQ(report["storedLevelAfter"], 2);
    EXPECT_NEAR(report["gameTime"].get<double>(), 3.0, 1e-3);
    EXPECT_EQ(report["frames"], 180);
    EXPECT_GT(report["shots"].get<int>(), 10);
    EXPECT_EQ(Progression(report["analytics"]), std::vector<std::string>{"Start Level_0002"});
}

TEST_F(AutoplayRunTest, OptionsThatCannotWorkAreErrors) {
    const fs::path timeline = m_dir / "empty.json";
    std::ofstream(timeline) << R"({"kind": "input", "events": []})";
    struct Case {
        const char* what;
        std::string arguments;
        int status;  // −1: any failure
    };
    const Case cases[] = {
            {"the bot and a timeline", "--autoplay --seconds 1 --input \"" + timeline.string() + "\"", 2},
            {"a sandbox scene", "--autoplay --seconds 1 --sandbox physics", 2},
            {"a report nobody can write",
             "--autoplay --seconds 1 --report \"" + (m_dir / "no/such/r.json").string() + "\"", 1},
            {"level 0", "--autoplay --seconds 1 --level 0", -1},
    };
    for (const Case& c : cases) {
        const int status = Tolm(c.arguments);
        if (c.status < 0)
            EXPECT_NE(status, 0) << c.what << "\n" << Log();
        else
            EXPECT_EQ(status, c.status) << c.what << "\n" << Log();
    }
}

// Numbers the executable cannot use are refused before anything runs: exit
// status 2 and one line on standard error naming the option and its range.
// Each case would otherwise run (for ever, or with a folded value).
TEST_F(AutoplayRunTest, BadNumbersAreUsageErrors) {
    struct Case {
        std::string arguments;
        const char* option;  // named in the message
    };
    const std::string out = " --out \"" + (m_dir / "balance").string() + "\"";
    const Case cases[] = {
            {"--frames 1 --seconds nan", "--seconds"},
            {"--frames 1 --seconds inf", "--seconds"},
            {"--frames 1 --seconds -1", "--seconds"},
            {"--frames -1 --seconds 1", "--frames"},
            {"--frames 99999999999999999999 --seconds 1", "--frames"},
            {"--frames 1 --screenshot-frame 0", "--screenshot-frame"},
            {"--frames 1 --seed -1", "--seed"},
            {"--frames 1 --seed 18446744073709551616", "--seed"},
            {"--autoplay --seconds 1 --level 99999999999", "--level"},
            {"--check-content \"\"", "--check-content"},
            {"balance --seconds nan --levels 1 --runs 1" + out, "--seconds"},
            {"balance --seconds 0 --levels 1 --runs 1" + out, "--seconds"},
            {"balance --levels 2147483647 --runs 1" + out, "--levels"},
            {"balance --levels 99999999999 --runs 1" + out, "--levels"},
            {"balance --levels 1-1001 --runs 1" + out, "--levels"},
            {"balance --levels 1,1 --runs 1" + out, "--levels"},
            {"balance --levels 1-3,2 --runs 1" + out, "--levels"},
            {"balance --levels 1 --runs 0" + out, "--runs"},
            {"balance --levels 1 --runs 100000000" + out, "--runs"},
            {"balance --levels 1 --runs 1 --jobs 0" + out, "--jobs"},
            {"balance --levels 1 --runs 1 --jobs 65" + out, "--jobs"},
            {"prefs set f --float 1e39", "--float"},
            {"prefs set f --float nan", "--float"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tolm(c.arguments), 2) << c.arguments << "\n" << Log();
        const std::string log = Log();
        EXPECT_NE(log.find(std::string(c.option) + ": expected"), std::string::npos) << c.arguments << "\n" << log;
        EXPECT_EQ(log.find('\n'), log.size() - 1) << c.arguments << ": not one line\n" << log;
    }
    EXPECT_FALSE(fs::exists(m_dir / "balance"));
    EXPECT_FALSE(engine::StoredSettings(Data()).HasKey("f"));
}

// tolm balance ARGS started with TMPDIR=tmp, as a process of its own; its pid.
pid_t StartBalance(const fs::path& tmp, const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", tmp.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(TOLM_EXECUTABLE), const_cast<char*>("--content"),
                                const_cast<char*>(TOLM_SOURCE_DIR "/content"), const_cast<char*>("balance")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        execv(TOLM_EXECUTABLE, argv.data());
        _exit(127);
    }
    return pid;
}

// The exit status of a balance process: its code, or 256 + N killed by signal N.
int WaitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
}

// A stop signal ends balance with 128 + the signal, once its children are
// stopped and their temporary directory is gone (none left to write there
// afterwards); and a directory that a run killed outright left behind (its
// pid names no process) goes at the next start.
TEST_F(AutoplayRunTest, AStoppedBalanceLeavesNoTemporaryDirectoryBehind) {
    const fs::path tmp = m_dir / "tmp";
    const fs::path scratch = tmp / ("tolm-balance-" + std::to_string(getuid()));
    const std::vector<std::string> many{"--levels", "12", "--runs", "50", "--out", (m_dir / "out").string()};
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        const pid_t pid = StartBalance(tmp, many);
        ASSERT_GT(pid, 0);
        const fs::path own = scratch / std::to_string(pid);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(own / "12-1" / "data") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(own)) << "its children started";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(pid, signal);
        EXPECT_EQ(WaitFor(pid), 128 + signal);
        EXPECT_FALSE(fs::exists(own));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_FALSE(fs::exists(own)) << "a child still running wrote into it again";
        EXPECT_FALSE(fs::exists(m_dir / "out" / "balance.md")) << "a partial table was written";
    }

    // What kill -9 leaves: the directory of a pid that is gone, beside one of
    // a process that still runs (this test's).
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    WaitFor(gone);
    fs::create_directories(scratch / std::to_string(gone) / "12-1" / "data");
    fs::create_directories(scratch / std::to_string(getpid()));
    const pid_t pid =
            StartBalance(tmp, {"--levels", "1", "--runs", "1", "--seconds", "1", "--out", (m_dir / "out").string()});
    EXPECT_EQ(WaitFor(pid), 0);
    EXPECT_FALSE(fs::exists(scratch / std::to_string(gone)));
    EXPECT_TRUE(fs::exists(scratch / std::to_string(getpid()))) << "a living process's directory stays";
}

}  // namespace
