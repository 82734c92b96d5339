// docs/game-content.md read as a level author reads it: its field tables
// say what `tolm describe` says, and the level its worked example writes,
// added to a copy of the shipped content, checks clean and is won by the
// bot. The example's files are taken from the page itself, so the page and
// the test are the same text.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kPage = fs::path(TOLM_SOURCE_DIR) / "docs/game-content.md";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the executable with `arguments` (already quoted as needed).
Result Tolm(const std::string& arguments) {
    const fs::path dir = fs::temp_directory_path() / ("tolm-docs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string command = std::string("\"") + TOLM_EXECUTABLE + "\" " + arguments + " > \"" +
                                (dir / "out").string() + "\" 2> \"" + (dir / "err").string() + "\"";
    const int status = std::system(command.c_str());
    Result run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir / "out"), ReadText(dir / "err")};
    fs::remove_all(dir);
    return run;
}

// The cells of a Markdown table row, trimmed.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> out;
    std::string cell;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|') {
            const auto first = cell.find_first_not_of(' ');
            out.push_back(first == std::string::npos ? "" : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return out;
}

// A class's field table: its heading ("`Door` (component)") and its rows'
// first four cells (field, type, default, bounds), header row first.
struct Table {
    std::string heading;
    std::vector<std::vector<std::string>> rows;
};

// The table that follows line `at` (blank lines and prose before it
// skipped), up to its end.
Table TableAfter(const std::vector<std::string>& lines, std::size_t at) {
    Table table{lines[at], {}};
    std::size_t i = at + 1;
    while (i < lines.size() && lines[i].rfind('|', 0) != 0 && lines[i].rfind('#', 0) != 0) ++i;
    for (; i < lines.size() && lines[i].rfind('|', 0) == 0; ++i) {
        if (lines[i].rfind("|---", 0) == 0) continue;
        std::vector<std::string> cells = Cells(lines[i]);
        cells.resize(4);
        table.rows.push_back(cells);
    }
    return table;
}

TEST(DocsTest, TheFieldTablesAreWhatDescribePrints) {
    const std::vector<std::string> page = Lines(ReadText(kPage));
    const std::regex heading(R"(#### (`(\w+)` \((component|data asset)\)))");
    std::vector<std::string> documented;
    for (std::size_t i = 0; i < page.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(page[i], m, heading)) continue;
        const std::string name = m[2];
        documented.push_back(name);
        SCOPED_TRACE(name);
        Table doc = TableAfter(page, i);
        doc.heading = m[1];

        const Result run = Tolm("describe --markdown " + name);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> printed = Lines(run.out);
        ASSERT_FALSE(printed.empty());
        const Table described = TableAfter(printed, 0);
        EXPECT_EQ(doc.heading, described.heading);
        EXPECT_EQ(doc.rows, described.rows);
    }
    // Every class a level author writes has its table, and so has every sound's.
    EXPECT_EQ(documented, (std::vector<std::string>{"TolmLevel", "LevelChunk", "TowerPalette", "Door", "EnemySpawner",
                                                    "EnemyController", "TemplateLevelData", "LevelSequenceByLoop",
                                                    "SoundEffect", "MusicPattern", "GameSounds"}));
}

// The files of the worked example: each ```json block whose line before
// names the file ("File `content/levels/Level13.json`:"), by its path
// inside the content root.
std::map<std::string, std::string> ExampleFiles() {
    const std::vector<std::string> page = Lines(ReadText(kPage));
    const std::regex named(R"(File `content/([^`]+\.json)`.*:)");
    std::map<std::string, std::string> files;
    for (std::size_t i = 0; i + 1 < page.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(page[i], m, named)) continue;
        std::size_t j = i + 1;
        while (j < page.size() && page[j].empty()) ++j;
        if (j == page.size() || page[j] != "```json") continue;
        std::string text;
        for (++j; j < page.size() && page[j] != "```"; ++j) text += page[j] + "\n";
        files[m[1]] = text;
    }
    return files;
}

TEST(DocsTest, TheExampleLevelChecksCleanAndTheBotWinsIt) {
    const std::map<std::string, std::string> files = ExampleFiles();
    ASSERT_EQ(files.size(), 3u) << "the example's three files: the level, its record and the sequence";
    ASSERT_TRUE(files.count("levels/Level13.json") && files.count("levels/data/Level13.json") &&
                files.count("levels/Sequence.json"));

    const fs::path dir = fs::temp_directory_path() / ("tolm-docs-example-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path content = dir / "content";
    fs::copy(fs::path(TOLM_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    for (const auto& [path, text] : files) std::ofstream(content / path, std::ios::binary) << text;

    const Result check = Tolm("--check-content \"" + content.string() + "\"");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("files, no problems"), std::string::npos) << check.out;

    // Level 13 is the sequence's new thirteenth entry. Seeds are different
    // players; one of three must win.
    std::string outcomes;
    for (int seed = 1; seed <= 3 && outcomes.find("victory") == std::string::npos; ++seed) {
        const Result run = Tolm("--headless --autoplay --content \"" + content.string() + "\" --data-dir \"" +
                                (dir / ("data" + std::to_string(seed))).string() + "\" --level 13 --seed " +
                                std::to_string(seed) + " --seconds 200 --report -");
        ASSERT_EQ(run.status, 0) << run.err;
        std::smatch m;
        if (std::regex_search(run.out, m, std::regex(R"re("outcome": "(\w+)")re"))) outcomes += m[1].str() + " ";
        // Level 13 as the page writes it (not a level the sequence would
        // loop back to): two doors, of 6 and 8 kills.
        EXPECT_NE(run.out.find("\"level\": 13,"), std::string::npos) << run.out;
        if (run.out.find("victory") != std::string::npos) {
            EXPECT_NE(run.out.find("\"doorsOpened\": 2,"), std::string::npos) << run.out;
            EXPECT_TRUE(std::regex_search(run.out, m, std::regex(R"re("kills": (\d+))re")) && std::stoi(m[1]) >= 14)
                    << run.out;
        }
    }
    EXPECT_NE(outcomes.find("victory"), std::string::npos) << outcomes;
    fs::remove_all(dir);
}

TEST(DocsTest, DescribeListsTheClassesAndRefusesOthersInOneLine) {
    const Result list = Tolm("describe --list");
    EXPECT_EQ(list.status, 0) << list.err;
    for (const char* line : {"Door\tcomponent\n", "EnemySpawner\tcomponent\n", "LevelSequenceByLoop\tdata asset\n"})
        EXPECT_NE(list.out.find(line), std::string::npos) << line;

    struct Case {
        const char* arguments;
        const char* errorPart;
        bool pointsToList;  // names `tolm describe --list`
    };
    const Case cases[] = {
            {"describe Dor", "no content class 'Dor' (closest: Door, ", true},
            // Abstract: content names a kind of it.
            {"describe LevelSequence", "no content class 'LevelSequence' (closest: ", true},
            // Written as an object's "transform", never as a component.
            {"describe Transform", "no content class 'Transform' (closest: ", true},
            {"describe", "name one class, or --list", false},
            {"describe Door --list", "name one class, or --list", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result run = Tolm(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("; tolm describe --list lists them\n") != std::string::npos, c.pointsToList) << run.err;
        EXPECT_LT(run.err.size(), 200u) << run.err;
    }
}

}  // namespace
