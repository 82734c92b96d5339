#include "engine/content/CheckContent.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// The content files under root, as Resources paths ("templates/Enemy"), sorted.
std::vector<std::string> ContentFiles(const std::filesystem::path& root, std::error_code& ec) {
    std::vector<std::string> out;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto it = std::filesystem::recursive_directory_iterator(root, options, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::path relative = it->path().lexically_relative(root);
        if (it->is_directory() && relative == "settings") {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        relative.replace_extension();
        out.push_back(relative.generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool IsScene(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ContentErrors ignored;  // reported when the file is built
    std::optional<Json> doc = ParseJson(text.str(), "", ignored);
    if (!doc || !doc->is_object()) return false;
    auto kind = doc->find("kind");
    return kind != doc->end() && *kind == "scene";
}

}  // namespace

ContentCheck CheckContent(const std::filesystem::path& root) {
    ContentCheck check;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        check.problems.push_back({root.generic_string(), "", "not a directory"});
        return check;
    }

    // A scratch World of its own: its content root and cache go with it.
    World* previousWorld = World::CurrentOrNull();
    {
        World world;
        world.MakeCurrent();
        Resources::Root(root);

        std::vector<std::string> files = ContentFiles(root, ec);
        if (ec) check.problems.push_back({root.generic_string(), "", "cannot be listed: " + ec.message()});
        // A broken file is reported by every file that refers to it too;
        // each problem is listed once.
        std::set<std::string> seen;
        for (const std::string& path : files) {
            ++check.files;
            ContentErrors errors;
            std::filesystem::path file = Resources::FileFor(path);
            if (IsScene(file)) {
                ContentLoader::Built built = ContentLoader::LoadFile(file, Resources::DisplayName(path));
                errors = std::move(built.errors);
                ContentLoader::Discard(built);
            } else {
                Resources::Load(path, errors);
            }
            for (ContentError& e : errors)
                if (seen.insert(e.Text()).second) check.problems.push_back(std::move(e));
        }
    }
    if (previousWorld) previousWorld->MakeCurrent();
    return check;
}

}  // namespace engine
