/*
 * Turns hexadecimal text into a colour by reading digit pairs at fixed positions and scaling each
 * to 0..1.
 */
#include "tools/core/ColorExtensions.h"

namespace PellkinTools::Core::Extensions::ColorExtensions {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

float Channel(std::string_view s, std::size_t at) {
    // Both digits must exist: in "FF8" the second pair is incomplete, so green is 0.
    if (at + 1 >= s.size()) return 0;
    const int high = HexDigit(s[at]);
    const int low = HexDigit(s[at + 1]);
    if (high < 0 || low < 0) return 0;
    // "80" gives 8 × 16 + 0 = 128, about 0.502.
    return static_cast<float>(high * 16 + low) / 255.0f;
}
}  // namespace

engine::Color HexToColor(std::string_view s) { return {Channel(s, 0), Channel(s, 2), Channel(s, 4), 1.0f}; }

}  // namespace PellkinTools::Core::Extensions::ColorExtensions
