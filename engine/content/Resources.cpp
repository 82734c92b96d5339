/*
 * Turns content paths into live objects and keeps them for reuse, with all state held per World in
 * ResourceState. Public loads and references between files both go through LoadCached, which
 * normalizes the path into a key, tries the cache, checks the stack of files being built, and only
 * then has ContentLoader build the file. Loads can nest, since a file being built may refer to
 * others. The journal lists what was cached while a LoadTransaction is open, so that RollBack can
 * undo it.
 */
#include "engine/content/Resources.h"

#include <algorithm>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/content/Json.h"
#include "engine/content/ResourcesInternal.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// The content root and cache of one World: a World starts at the default
// root with nothing cached, and its cache goes with it.
struct ResourceState final : WorldService {
    explicit ResourceState(World&) : root(Resources::DefaultRoot()) {}

    std::filesystem::path root;
    // Keyed by the normalized path without ".json". A Ref whose object has been destroyed gives
    // null, and LoadCached drops such an entry when it meets one.
    std::unordered_map<std::string, Ref<Object>> cache;
    std::vector<std::string> loading;  // files being built, outermost first
    // Files cached while a LoadTransaction is open, in order.
    std::vector<std::pair<std::string, Ref<Object>>> journal;
    // Open LoadTransactions, nested ones included; the journal is emptied when this returns to 0.
    int transactions = 0;
};

ResourceState& State() { return World::Current().Service<ResourceState>(); }

// Empty when the link cannot be read; DefaultRoot then tests plain "content", relative to the
// working directory.
std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

// content/ beside the executable, else the source tree's.
std::filesystem::path Resources::DefaultRoot() {
    std::error_code ec;
    auto beside = ExecutableDir() / "content";
    if (std::filesystem::is_directory(beside, ec)) return beside;
#ifdef TOLM_SOURCE_DIR
    auto source = std::filesystem::path(TOLM_SOURCE_DIR) / "content";
    if (std::filesystem::is_directory(source, ec)) return source;
#endif
    return "content";
}

namespace {

// The path made plain ("a/./b" is "a/b"), when it names something inside the
// content root: not empty, relative, without a NUL byte, not climbing out.
bool InsideRoot(std::string_view path, std::string& out) {
    // The system would take a NUL as the end of the file name, so the file opened would not be the
    // one checked.
    if (path.find('\0') != std::string_view::npos) return false;
    // Works on the text alone, so the file need not exist: "a/../b" becomes "b", while "a/../../b"
    // becomes "../b" and is refused. Emptiness is tested before the first element is read.
    std::filesystem::path normal = std::filesystem::path(std::string(path)).lexically_normal();
    if (normal.empty() || normal.is_absolute() || *normal.begin() == "..") return false;
    out = normal.generic_string();
    return true;
}

// "templates/Enemy" and "templates/Enemy.json" name the same file; a path may
// not climb out of the content root.
bool Normalize(std::string_view path, std::string& out) {
    // A bare ".json" keeps its name, since stripping it would leave an empty path.
    if (path.size() > 5 && path.substr(path.size() - 5) == ".json") path.remove_suffix(5);
    return InsideRoot(path, out);
}

}  // namespace

void Resources::Root(const std::filesystem::path& root) {
    ResourceState& s = State();
    s.root = root;
    // Keys are relative to the root, so old entries would answer for files of the new one.
    s.cache.clear();
}

const std::filesystem::path& Resources::Root() { return State().root; }

std::filesystem::path Resources::FileFor(std::string_view path) {
    std::string normal;
    // The empty result marks a refused path; DisplayName relies on it.
    if (!Normalize(path, normal)) return {};
    return Root() / (normal + ".json");
}

std::string Resources::DisplayName(std::string_view path) {
    std::filesystem::path file = FileFor(path);
    if (file.empty()) return std::string(path);
    std::error_code ec;
    auto relative = std::filesystem::relative(file, std::filesystem::current_path(ec), ec);
    // With a relative root, the two texts can be equally long; the file's own path is then used as
    // it stands.
    if (!ec && !relative.empty() && *relative.begin() != ".." && relative.native().size() < file.native().size())
        return relative.generic_string();
    return file.generic_string();
}

void Resources::CheckFilePath(std::string field, std::string_view path, std::vector<ContentProblem>& problems) {
    std::string normal;
    // Uses InsideRoot, not Normalize, because these paths keep their extension; the normalized
    // text is not needed.
    if (path.empty() || InsideRoot(path, normal)) return;
    problems.push_back({std::move(field), "expected a file path inside the content root (relative, not climbing out "
                                          "with \"..\"), got " +
                                                  DescribeJson(Json(std::string(path)))});
}

Object* Resources::Load(std::string_view path) {
    ContentErrors errors;
    Object* o = Load(path, errors);
    for (const ContentError& e : errors) Log::Error(e.Text());
    return o;
}

namespace {

// Why LoadCached gave no object. No also covers a file whose build failed, as its problems are
// already in `errors`.
enum class Unavailable { No, Missing, OutsideRoot, Cycle, Scene };

// Pops the file off the loading stack however its build ends.
struct Loading {
    explicit Loading(const std::string& key) { State().loading.push_back(key); }
    ~Loading() { State().loading.pop_back(); }
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;
};

// Fills `key` unless the path is refused, so callers can name the file in their message. A null
// result with `why` at No means the build itself failed.
Object* LoadCached(std::string_view path, ContentErrors& errors, Unavailable& why, std::string& key) {
    why = Unavailable::No;
    ResourceState& s = State();
    if (!Normalize(path, key)) {
        why = Unavailable::OutsideRoot;
        return nullptr;
    }
    if (auto it = s.cache.find(key); it != s.cache.end()) {
        if (Object* o = it->second.Get()) return o;
        s.cache.erase(it);  // destroyed since
    }
    // If a refers to b and b back to a, the stack is [a, b] when a is asked for again. Without
    // this test the two would load each other without end.
    if (std::find(s.loading.begin(), s.loading.end(), key) != s.loading.end()) {
        why = Unavailable::Cycle;
        return nullptr;
    }
    std::filesystem::path file = Resources::FileFor(key);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = Unavailable::Missing;
        return nullptr;
    }

    // Opened before the build, so files loaded for references land in the journal after its mark.
    detail::LoadTransaction transaction;
    ContentLoader::Built built;
    {
        Loading loading(key);
        built = ContentLoader::LoadFile(file, Resources::DisplayName(key));
    }
    for (ContentError& e : built.errors) errors.push_back(std::move(e));
    if (!built.Ok()) return nullptr;
    if (built.kind == ContentLoader::Kind::Scene) {
        why = Unavailable::Scene;
        // The scene goes before the files its build cached, because it may refer to them.
        ContentLoader::Discard(built);
        transaction.RollBack();
        return nullptr;
    }
    Object* loaded = built.root ? static_cast<Object*>(built.root) : built.asset;
    s.cache[key] = loaded;
    // If an outer transaction is open, the entry outlives ours and the outer one can still undo
    // it. Otherwise our destructor clears the journal and the object simply stays cached.
    s.journal.emplace_back(key, loaded);  // an open transaction (ours, at least) owns it
    return loaded;
}

// With a and b being built and a asked for again, this ends in "a -> b -> a"; files further out
// come first.
std::string CycleText(const std::string& key) {
    std::string chain;
    for (const std::string& f : State().loading) chain += f + " -> ";
    return "reference cycle between files: " + chain + key;
}

}  // namespace

Object* Resources::Load(std::string_view path, ContentErrors& errors, bool* missing) {
    Unavailable why;
    std::string key;
    Object* o = LoadCached(path, errors, why, key);
    if (missing) *missing = why == Unavailable::Missing;
    // `key` was not filled for a refused path, so the message uses the path as given.
    if (why == Unavailable::OutsideRoot)
        errors.push_back({std::string(path), "", "not a path inside the content root"});
    else if (why == Unavailable::Cycle)
        errors.push_back({DisplayName(key), "", CycleText(key)});
    else if (why == Unavailable::Scene)
        errors.push_back({DisplayName(key), "/kind", "a scene is loaded through the scene list, not as a resource"});
    return o;
}

namespace detail {

// Unlike Load, puts the reason a reference cannot be followed in `problem`, which stays untouched
// when the file was found but failed to build.
Object* LoadReferenced(std::string_view path, ContentErrors& errors, std::string& problem) {
    Unavailable why;
    std::string key;
    Object* o = LoadCached(path, errors, why, key);
    switch (why) {
    case Unavailable::No:
        break;
    case Unavailable::Missing:
        problem = "dangling reference: no content file " + Resources::DisplayName(key);
        break;
    case Unavailable::OutsideRoot:
        problem = "'@" + std::string(path) + "' is not a path inside the content root";
        break;
    case Unavailable::Cycle:
        problem = CycleText(key);
        break;
    case Unavailable::Scene:
        problem = "'@" + std::string(path) + "' is a scene, which nothing can refer to";
        break;
    }
    return o;
}

// The mark is the journal's length now: with a mark of 2 and 5 entries later, RollBack removes
// entries 4, 3 and 2.
LoadTransaction::LoadTransaction() : m_mark(State().journal.size()) { ++State().transactions; }

LoadTransaction::~LoadTransaction() {
    ResourceState& s = State();
    if (--s.transactions == 0) s.journal.clear();
}

// Runs newest first. A file is journaled after the files it refers to, so it is deleted before
// them.
void LoadTransaction::RollBack() {
    ResourceState& s = State();
    while (s.journal.size() > m_mark) {
        auto [key, ref] = std::move(s.journal.back());
        s.journal.pop_back();
        Object* o = ref.Get();
        if (!o) continue;
        // The key may have been cleared or loaded afresh since; only an entry still holding this
        // object is removed.
        if (auto it = s.cache.find(key); it != s.cache.end() && it->second.Get() == o) s.cache.erase(it);
        if (auto* root = dynamic_cast<SceneObject*>(o))
            World::Current().DiscardDormant(*root);
        else
            delete o;
    }
}

}  // namespace detail

// Leaves the journal alone, so an open transaction can still roll back its files.
void Resources::Clear() { State().cache.clear(); }

}  // namespace engine
