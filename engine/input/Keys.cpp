/*
 * Turns keys into their names and back through one table generated from TOLM_KEY_LIST, which also
 * generates the enum, so a key's value is its index here.
 */
#include "engine/input/Keys.h"

#include <array>

namespace engine {
namespace {
constexpr std::array<std::string_view, kKeyCount> kNames = {
#define TOLM_KEY_NAME(name) #name,
        TOLM_KEY_LIST(TOLM_KEY_NAME)
#undef TOLM_KEY_NAME
};
}  // namespace

std::string_view KeyName(Key key) {
    auto i = static_cast<std::size_t>(key);
    return i < kNames.size() ? kNames[i] : kNames[0];
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

}  // namespace engine
