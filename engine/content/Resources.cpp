#include "engine/content/Resources.h"

#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct ResourceState {
    std::filesystem::path root;
    bool rootSet = false;
    std::unordered_map<std::string, Ref<Object>> cache;
    std::vector<std::string> loading;  // files being built, outermost first
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// content/ beside the executable, else the source tree's.
std::filesystem::path DefaultRoot() {
    std::error_code ec;
    auto beside = ExecutableDir() / "content";
    if (std::filesystem::is_directory(beside, ec)) return beside;
#ifdef TOLM_SOURCE_DIR
    auto source = std::filesystem::path(TOLM_SOURCE_DIR) / "content";
    if (std::filesystem::is_directory(source, ec)) return source;
#endif
    return "content";
}

// "templates/Enemy" and "templates/Enemy.json" name the same file; a path may
// not climb out of the content root.
bool Normalize(std::string_view path, std::string& out) {
    std::string p(path);
    if (p.size() > 5 && p.compare(p.size() - 5, 5, ".json") == 0) p.resize(p.size() - 5);
    std::filesystem::path normal = std::filesystem::path(p).lexically_normal();
    if (normal.empty() || normal.is_absolute() || *normal.begin() == "..") return false;
    out = normal.generic_string();
    return true;
}

}  // namespace

void Resources::Root(const std::filesystem::path& root) {
    State().root = root;
    State().rootSet = true;
    State().cache.clear();
}

const std::filesystem::path& Resources::Root() {
    ResourceState& s = State();
    if (!s.rootSet) {
        s.root = DefaultRoot();
        s.rootSet = true;
    }
    return s.root;
}

std::filesystem::path Resources::FileFor(std::string_view path) {
    std::string normal;
    if (!Normalize(path, normal)) return {};
    return Root() / (normal + ".json");
}

std::string Resources::DisplayName(std::string_view path) {
    std::filesystem::path file = FileFor(path);
    if (file.empty()) return std::string(path);
    std::error_code ec;
    auto relative = std::filesystem::relative(file, std::filesystem::current_path(ec), ec);
    if (!ec && !relative.empty() && *relative.begin() != ".." && relative.native().size() < file.native().size())
        return relative.generic_string();
    return file.generic_string();
}

Object* Resources::Load(std::string_view path) {
    ContentErrors errors;
    Object* o = Load(path, errors);
    for (const ContentError& e : errors) Log::Error(e.Text());
    return o;
}

Object* Resources::Load(std::string_view path, ContentErrors& errors, bool* missing) {
    if (missing) *missing = false;
    ResourceState& s = State();
    std::string key;
    if (!Normalize(path, key)) {
        errors.push_back({std::string(path), "", "not a path inside the content root"});
        return nullptr;
    }
    if (auto it = s.cache.find(key); it != s.cache.end()) {
        if (Object* o = it->second.Get()) return o;
        s.cache.erase(it);  // from a World that is gone
    }
    std::string display = DisplayName(key);
    if (std::find(s.loading.begin(), s.loading.end(), key) != s.loading.end()) {
        std::string chain;
        for (const std::string& f : s.loading) chain += f + " -> ";
        errors.push_back({display, "", "reference cycle between files: " + chain + key});
        return nullptr;
    }
    std::filesystem::path file = FileFor(key);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (missing) *missing = true;
        return nullptr;
    }

    s.loading.push_back(key);
    ContentLoader::Built built = ContentLoader::LoadFile(file, display);
    s.loading.pop_back();

    for (ContentError& e : built.errors) errors.push_back(std::move(e));
    if (!built.Ok()) return nullptr;
    if (built.kind == ContentLoader::Kind::Scene) {
        errors.push_back({display, "/kind", "a scene is loaded through the scene list, not as a resource"});
        ContentLoader::Discard(built);
        return nullptr;
    }
    Object* loaded = built.root ? static_cast<Object*>(built.root) : built.asset;
    s.cache[key] = loaded;
    return loaded;
}

void Resources::Clear() { State().cache.clear(); }

}  // namespace engine
