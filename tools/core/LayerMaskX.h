#pragma once
// LayerMaskX: layer masks, one bit per layer (bit n is layer n).

#include <cstdint>

namespace PellkinTools::Core::Extensions::LayerMaskX {

// Whether the mask holds the layer. Layers are taken modulo 32 the way a
// shift count is (−1 is layer 31).
constexpr bool Contains(std::uint32_t mask, int layer) {
    return (mask & (1u << (static_cast<unsigned>(layer) & 31u))) != 0;
}

}  // namespace PellkinTools::Core::Extensions::LayerMaskX
