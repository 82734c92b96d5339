/*
 * Keeps one table of 32 layer names for the whole process, built on first use, which the lookups
 * scan or index and Reset puts back to its starting state.
 */
#include "engine/core/Layers.h"

namespace engine {

std::array<std::string, Layers::kCount>& Layers::Table() {
    static std::array<std::string, kCount> names = [] {
        std::array<std::string, kCount> n;
        n[0] = "Default";
        return n;
    }();
    return names;
}

std::optional<int> Layers::FromName(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return std::nullopt;
    const auto& t = Table();
    // If two layers share a name, the lower number wins.
    for (int i = 0; i < kCount; ++i)
        if (t[static_cast<std::size_t>(i)] == name) return i;
    return std::nullopt;
}

std::string_view Layers::Name(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Table()[static_cast<std::size_t>(layer)];
}

void Layers::Name(int layer, std::string_view name) {
    if (layer < 0 || layer >= kCount) return;
    Table()[static_cast<std::size_t>(layer)] = name;
}

void Layers::Reset() {
    Table() = {};
    Table()[0] = "Default";
}

}  // namespace engine
