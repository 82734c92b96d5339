#pragma once
// Layer names: 32 layers, 0..31. Layer 0 is "Default"; the physics settings
// name the others. Content refers to layers by name or number.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;

    // The layer with this name, or none.
    static std::optional<int> FromName(std::string_view name);
    // The name of a layer ("" when unnamed or out of range).
    static std::string_view Name(int layer);
    static void Name(int layer, std::string_view name);
    // Back to only "Default" named.
    static void Reset();

private:
    static std::array<std::string, kCount>& Table();
};

}  // namespace engine
