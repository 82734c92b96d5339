#include "engine/content/CheckContent.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/content/CheckContentInternal.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/storage/Files.h"

namespace engine {
namespace {

std::vector<std::pair<const TypeInfo*, ContentCheckHook>>& Hooks() {
    static std::vector<std::pair<const TypeInfo*, ContentCheckHook>> hooks;
    return hooks;
}

// Adds the content files under directory to out, as Resources paths
// ("templates/Enemy"). An entry that cannot be listed or read (a symbolic link
// loop, a dangling link, no permission) is a problem of that entry. Links to
// directories are not followed, so a walk always ends.
void ContentFiles(const std::filesystem::path& root, const std::filesystem::path& directory,
                  std::vector<std::string>& out, ContentErrors& problems) {
    std::error_code listing;
    for (std::filesystem::directory_iterator it(directory, listing), end; !listing && it != end;
         it.increment(listing)) {
        const std::filesystem::path& path = it->path();
        std::filesystem::path relative = path.lexically_relative(root);
        std::error_code code;
        bool link = it->is_symlink(code);
        std::filesystem::file_status status = code ? std::filesystem::file_status() : it->status(code);
        if (code) {
            problems.push_back({path.generic_string(), "", "cannot be read: " + code.message()});
            continue;
        }
        if (std::filesystem::is_directory(status)) {
            if (!link && relative != "settings") ContentFiles(root, path, out, problems);
            continue;
        }
        if (path.extension() != ".json") continue;
        if (!std::filesystem::is_regular_file(status)) {
            problems.push_back({path.generic_string(), "", "not a regular file"});
            continue;
        }
        if (!std::ifstream(path, std::ios::binary)) {
            problems.push_back({path.generic_string(), "", "cannot be read"});
            continue;
        }
        relative.replace_extension();
        out.push_back(relative.generic_string());
    }
    if (listing) problems.push_back({directory.generic_string(), "", "cannot be listed: " + listing.message()});
}

bool IsScene(const std::filesystem::path& file) {
    std::string ignored;  // reported when the file is built
    std::optional<std::string> text = Files::Read(file, ignored);
    if (!text) return false;
    ContentErrors alsoIgnored;
    std::optional<Json> doc = ParseJson(*text, "", alsoIgnored);
    if (!doc || !doc->is_object()) return false;
    auto kind = doc->find("kind");
    return kind != doc->end() && *kind == "scene";
}

}  // namespace

void AddContentCheck(const TypeInfo& type, ContentCheckHook hook) { Hooks().emplace_back(&type, hook); }

const std::vector<std::pair<const TypeInfo*, ContentCheckHook>>& detail::ContentCheckHooks() { return Hooks(); }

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
        ContentErrors& found = world.Service<detail::ContentChecking>().problems;

        std::vector<std::string> files;
        ContentFiles(root, root, files, check.problems);
        std::sort(files.begin(), files.end());
        std::sort(check.problems.begin(), check.problems.end(),
                  [](const ContentError& a, const ContentError& b) { return a.file < b.file; });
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
            // What the hooks found in this file and the files it loaded.
            for (ContentError& e : found) errors.push_back(std::move(e));
            found.clear();
            for (ContentError& e : errors)
                if (seen.insert(e.Text()).second) check.problems.push_back(std::move(e));
        }
    }
    if (previousWorld) previousWorld->MakeCurrent();
    return check;
}

}  // namespace engine
