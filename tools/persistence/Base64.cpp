/*
 * Converts bytes to padded Base64 text and back, three bytes to four symbols through a 24-bit
 * group. Encoding indexes the alphabet; decoding uses the reverse table built from that same
 * alphabet, so the two cannot disagree. Decoding stops at the first invalid symbol and returns no
 * partial result.
 */
#include "tools/persistence/Base64.h"

#include <array>

namespace PellkinTools::PrefsProperty {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time. Entries start at -1, meaning "not in the alphabet", because 0 is the real
// value of "A"; "/" gets 63.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The bytes 0x4D 0x61 0x6E form 0x4D616E, which splits into 19, 22, 5, 46 and gives
        // "TWFu".
        std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // The single byte 0x66 becomes 0x660000, whose top two symbols are 25 and 32, giving
        // "Zg==".
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Only the final group may be short, so "=" in an earlier group is looked up like another
        // character and refused.
        std::size_t symbols = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Padding places contribute zero bits, so a short group is still shifted to the full
            // 24 bits and its bytes sit where the pushes below expect them.
            std::int8_t v = 0;
            if (k < symbols) {
                // The cast keeps the index within 0 to 255 where char is signed.
                v = kDecode[static_cast<unsigned char>(text[i + k])];
                if (v < 0) return std::nullopt;  // includes a stray "="
            }
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        // A short last group must leave its unused bits zero, as the encoder
        // does: otherwise two texts would give the same bytes, and a changed
        // entry could pass for the one written.
        if ((symbols == 2 && (group & 0xFFFF) != 0) || (symbols == 3 && (group & 0xFF) != 0)) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (symbols > 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (symbols > 3) out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

}  // namespace PellkinTools::PrefsProperty
