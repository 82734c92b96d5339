/*
 * Collects a file name per asset class while classes register with reflection, then at start-up
 * loads each named file and has the loaded asset register itself as the instance. Registration
 * must come first, since LoadAll reads the table it fills.
 */
#include "tools/core/SingletonAsset.h"

#include <optional>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/LifecycleHooks.h"

namespace PellkinTools::Core::DesignPatterns {
namespace {

struct Entry {
    // Kept as a function, not called in Register: T's own type info is still being built then.
    const engine::TypeInfo& (*type)();
    std::optional<std::string> filename;
};

std::vector<Entry>& Table() {
    static std::vector<Entry> table;
    return table;
}

// The file of a class, or of the nearest base that registered (a concrete
// subclass of a registered class inherits its attribute).
const std::optional<std::string>* FilenameOf(const engine::TypeInfo& type) {
    for (const engine::TypeInfo* t = &type; t; t = t->Base())
        for (const Entry& e : Table())
            if (&e.type() == t) return &e.filename;
    // The nearest entry ends the walk even if its filename is empty; nullptr means no class in the
    // chain registered.
    return nullptr;
}

}  // namespace

void SingletonAsset<void>::Register(const engine::TypeInfo& (*type)(), const SingletonAssetAttribute* attribute) {
    Entry entry{type, std::nullopt};
    if (attribute) entry.filename = std::string(attribute->Filename());
    Table().push_back(std::move(entry));
}

void SingletonAsset<void>::LoadAll() {
    const engine::TypeInfo& base = StaticType();
    const std::vector<const engine::TypeInfo*> types = engine::TypeInfo::All();
    for (const engine::TypeInfo* type : types) {
        if (type == &base || type->IsAbstract() || !type->IsA(base)) continue;
        const std::optional<std::string>* filename = FilenameOf(*type);
        if (!filename || !*filename) continue;
        // Initialize is virtual, so the loaded object's class, not type, decides which instance is
        // set.
        if (auto* asset = engine::Resources::Load<SingletonAsset<>>(**filename)) asset->Initialize();
    }
}

TOLM_STARTUP_HOOK(LoadSingletonAssets) { SingletonAsset<>::LoadAll(); }

}  // namespace PellkinTools::Core::DesignPatterns
