#pragma once
// BuildList: which scene files the game is made of, by build index. It is
// content/settings/build.json:
//
//     {"scenes": ["scenes/Main", "scenes/Level01"]}
//
// Each entry is a content path as Resources names it (no extension); its
// position is the scene's build index. The list is checked where it is read:
// anything wrong in it is an error with the file and the JSON pointer, and a
// list with any error holds no scenes.

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/content/Json.h"

namespace engine {

class BuildList {
public:
    // The list's content path.
    static constexpr std::string_view kPath = "settings/build";

    // Reads and checks the list under the current content root. A missing
    // file is an error too; `missing` tells it apart.
    static BuildList Read(ContentErrors& errors, bool* missing = nullptr);
    // Checks an already parsed list; `file` names it in messages.
    static BuildList FromJson(const Json& doc, const std::string& file, ContentErrors& errors);

    int Count() const { return static_cast<int>(m_scenes.size()); }
    bool Contains(int buildIndex) const { return buildIndex >= 0 && buildIndex < Count(); }
    // The scene file's content path, or empty outside the list.
    std::string_view PathOf(int buildIndex) const;
    // The build index of a content path, or −1.
    int IndexOf(std::string_view path) const;
    const std::vector<std::string>& Scenes() const { return m_scenes; }

private:
    std::vector<std::string> m_scenes;
};

}  // namespace engine
