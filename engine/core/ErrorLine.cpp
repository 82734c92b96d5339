#include "engine/core/ErrorLine.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";     // …
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at the start of text, or 0 when it is not
// one (a stray continuation byte, an overlong or cut sequence, a surrogate,
// beyond U+10FFFF).
std::size_t SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

std::string Escaped(unsigned char c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default: {
        char text[8];
        std::snprintf(text, sizeof text, "\\u%04x", c);
        return text;
    }
    }
}

// Appends text made fit for a line to out, character by character, while out
// stays within `limit` bytes; returns how many bytes of text went in.
std::size_t AppendClean(std::string_view text, std::size_t limit, std::string& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = SequenceLength(text.substr(i));
        std::string piece;
        if (c < 0x20 || c == 0x7F) {
            piece = Escaped(c);
        } else if (length == 0) {
            piece = kReplacement;
            length = 1;
        } else {
            piece = text.substr(i, length);
        }
        if (out.size() + piece.size() > limit) break;
        out += piece;
        i += length;
    }
    return i;
}

}  // namespace

std::string ErrorLine(std::string_view text) {
    std::string out;
    if (AppendClean(text, kMaxErrorLineBytes, out) == text.size()) return out;
    // Too long: the start and the end, which names what went wrong, with the
    // middle left out.
    const std::size_t half = (kMaxErrorLineBytes - kEllipsis.size()) / 2;
    out.clear();
    const std::size_t headEnd = AppendClean(text, half, out);
    out += kEllipsis;
    // The end: from the last `half` bytes (after the head, never inside a
    // character), as many whole characters as fit once made clean.
    std::size_t from = std::max(headEnd, text.size() > half ? text.size() - half : 0);
    while (from < text.size() && from > headEnd && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
    std::string tail;
    AppendClean(text.substr(from), std::string::npos, tail);
    std::size_t cut = tail.size() > half ? tail.size() - half : 0;
    while (cut < tail.size() && (static_cast<unsigned char>(tail[cut]) & 0xC0) == 0x80) ++cut;
    return out += tail.substr(cut);
}

}  // namespace engine
