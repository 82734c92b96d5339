/*
 * Turns the JSON build list into a checked, ordered list of scene paths and answers lookups
 * between a path and its position. Read finds and parses the file, then hands the document to
 * FromJson, which goes on past a bad entry so that one run reports them all. Paths are brought to
 * one normal form both when stored and when looked up, so different spellings of a scene compare
 * equal.
 */
#include "engine/scene/BuildList.h"

#include <filesystem>

#include "engine/content/Resources.h"
#include "engine/storage/Files.h"

namespace engine {
namespace {

// "scenes/Main.json" and "scenes/./Main" name the same scene as "scenes/Main".
std::string Normal(std::string_view path) {
    std::string p(path);
    // The size test is strict, so a path that is just ".json" is kept rather than cut down to
    // nothing.
    if (p.size() > 5 && p.compare(p.size() - 5, 5, ".json") == 0) p.resize(p.size() - 5);
    return std::filesystem::path(p).lexically_normal().generic_string();
}

}  // namespace

BuildList BuildList::Read(ContentErrors& errors, bool* missing) {
    if (missing) *missing = false;
    std::string display = Resources::DisplayName(kPath);
    std::filesystem::path file = Resources::FileFor(kPath);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (missing) *missing = true;
        errors.push_back({display, "", "no build list: the scenes of the game are listed here"});
        return {};
    }
    std::string why;
    std::optional<std::string> text = Files::Read(file, why);
    if (!text) {
        errors.push_back({display, "", "cannot be read: " + why});
        return {};
    }
    std::optional<Json> doc = ParseJson(*text, display, errors);
    if (!doc) return {};
    return FromJson(*doc, display, errors);
}

BuildList BuildList::FromJson(const Json& doc, const std::string& file, ContentErrors& errors) {
    // The caller's list may already hold errors, so success is judged by whether it grew, not by
    // whether it is empty.
    std::size_t before = errors.size();
    BuildList list;
    if (!doc.is_object()) {
        errors.push_back({file, "", "expected an object with \"scenes\", got " + DescribeJson(doc)});
        return {};
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "scenes")
            errors.push_back({file, JsonPointer("", it.key()),
                              "unknown member '" + it.key() + "' of a build list (expected scenes)"});
    auto scenes = doc.find("scenes");
    if (scenes == doc.end() || !scenes->is_array()) {
        errors.push_back({file, "/scenes",
                          scenes == doc.end() ? "a build list needs a \"scenes\" array"
                                              : "expected an array of scene paths, got " + DescribeJson(*scenes)});
        return {};
    }
    std::vector<std::size_t> listedAt;  // each kept entry's index in the file
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        const Json& entry = (*scenes)[i];
        std::string at = JsonPointer("/scenes", i);
        if (!entry.is_string()) {
            errors.push_back({file, at, "expected a scene path, got " + DescribeJson(entry)});
            continue;
        }
        std::string path = entry.get<std::string>();
        if (path.empty() || Resources::FileFor(path).empty()) {
            errors.push_back({file, at, "\"" + path + "\" is not a path inside the content root"});
            continue;
        }
        std::string normal = Normal(path);
        // Kept entries and file entries can differ in index. For ["scenes/A", 5, "scenes/B",
        // "scenes/B.json"], B is kept entry 1, and listedAt[1] is 2, so the message points to
        // /scenes/2.
        if (int earlier = list.IndexOf(normal); earlier >= 0) {
            errors.push_back({file, at,
                              "\"" + path + "\" is listed twice (also at /scenes/" +
                                      std::to_string(listedAt[static_cast<std::size_t>(earlier)]) + ")"});
            continue;
        }
        list.m_scenes.push_back(std::move(normal));
        listedAt.push_back(i);
    }
    // Skipping a bad entry moves the later ones to lower indexes, so a partial list would give
    // scenes the wrong build index.
    if (errors.size() != before) return {};
    return list;
}

std::string_view BuildList::PathOf(int buildIndex) const {
    // The view points into m_scenes, so it must not outlive this list.
    return Contains(buildIndex) ? std::string_view(m_scenes[static_cast<std::size_t>(buildIndex)]) : std::string_view();
}

int BuildList::IndexOf(std::string_view path) const {
    std::string normal = Normal(path);
    for (std::size_t i = 0; i < m_scenes.size(); ++i)
        if (m_scenes[i] == normal) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
