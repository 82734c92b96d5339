#include "engine/content/Json.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

std::string NestingMessage(int maxDepth) { return "nesting deeper than " + std::to_string(maxDepth) + " levels"; }

// Whether any point of the text lies inside more than `maxDepth` arrays and
// objects. One pass, no parse: brackets count outside strings only, and a
// backslash in a string hides the character after it. Exact for JSON; for
// text that is not JSON the parse fails anyway.
bool NestsDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Learns where and why a text is not JSON, or that it nests too deep before
// that. nlohmann's exception text quotes the token the parser stopped at
// ("last read: '...'"), which may be part of a secret; the parser hands that
// exact token here, so it can be cut out.
struct SyntaxProbe {
    int maxDepth = 0;
    int depth = 0;
    bool tooDeep = false;   // stopped on opening level maxDepth + 1
    std::size_t chars = 0;  // characters read, the one it stopped at included
    std::string token;
    int id = 0;
    std::string what;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return Open(); }
    bool key(Json::string_t&) { return true; }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(); }
    bool end_array() { return Close(); }
    bool Open() {
        tooDeep = ++depth > maxDepth;
        return !tooDeep;
    }
    bool Close() {
        --depth;
        return true;
    }
    bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& e) {
        chars = position;
        token = lastToken;
        id = e.id;
        what = e.what();
        return false;
    }
};

// What the parser expected, in nlohmann's words but never with the text it
// read: "syntax error while parsing object key - unexpected '}'; expected
// string literal". Empty when the error is of no known kind.
std::string SyntaxDetail(const SyntaxProbe& probe) {
    if (probe.id == 406) return "number out of range";  // out_of_range.406: beyond a double
    const std::size_t start = probe.what.find("syntax error ");
    if (probe.id != 101 || start == std::string::npos) return "";
    std::string detail = probe.what.substr(start);
    const std::string quoted = "; last read: '" + probe.token + "'";
    if (std::size_t at = detail.find(quoted); at != std::string::npos) detail.erase(at, quoted.size());
    // Whatever else a quote of the text might look like, none is kept.
    if (std::size_t at = detail.find("; last read"); at != std::string::npos) detail.erase(at);
    return detail;
}

// A place in a text, both counted from 1; the column counts characters
// (UTF-8 sequences), not bytes.
struct TextPlace {
    std::size_t line = 1;
    std::size_t column = 1;
};

// The place of the character at byte `offset` (one past the end: the end).
TextPlace PlaceInText(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    TextPlace place;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++place.line;
            lineStart = i + 1;
        }
    }
    // A byte-order mark is nothing an editor shows.
    if (lineStart == 0 && offset >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") lineStart = 3;
    for (std::size_t i = lineStart; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++place.column;
    return place;
}

// The message for a text that failed to parse or nests deeper than
// `maxDepth`, whichever the parser meets first: parses it again, so for
// failures only.
std::string JsonError(std::string_view text, int maxDepth) {
    auto where = [&](std::size_t offset) {
        const TextPlace at = PlaceInText(text, offset);
        return "not valid JSON at line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
    };
    // The parser takes a NUL byte for the end of the text, so it accepts
    // "{}\0anything"; JSON text never holds one (inside a string it must be
    // written \u0000).
    const std::size_t nul = text.find('\0');
    SyntaxProbe probe;
    probe.maxDepth = maxDepth;
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &probe, Json::input_format_t::json, true, false);
    if (parsed && nul == std::string_view::npos) return "not valid JSON";  // not reached: it failed before
    if (probe.tooDeep) return NestingMessage(maxDepth);
    // The parser counts the character it stopped at; at the end of the text
    // (or at a NUL byte) that is one past the last.
    const std::size_t stop = probe.chars > 0 ? probe.chars - 1 : 0;
    if (nul != std::string_view::npos && (parsed || stop >= nul)) return where(nul) + ": a NUL byte";
    const std::string detail = SyntaxDetail(probe);
    return detail.empty() ? where(stop) : where(stop) + ": " + detail;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, const std::string& file, ContentErrors& errors, int maxDepth) {
    // The depth is checked before the parse, not by a parser callback: with a
    // callback nlohmann rescans a container's members each time one of them
    // closes, which makes wide documents quadratic.
    if (text.find('\0') == std::string_view::npos && !NestsDeeperThan(text, maxDepth)) {
        try {
            return Json::parse(text.begin(), text.end(), nullptr, true, false);
        } catch (const Json::exception&) {
            // Syntax errors, and numbers too large for a double (out_of_range).
            // The exception's own text quotes the file's content: it is not used.
        }
    }
    errors.push_back({file, "", JsonError(text, maxDepth)});
    return std::nullopt;
}

std::string JsonPointer(const std::string& base, std::string_view member) {
    std::string out = base;
    out += '/';
    // One pass over the input, so the '~' of an escape is never escaped again: "a/b~c" is appended
    // as "/a~1b~0c".
    for (char c : member) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonPointer(const std::string& base, std::size_t index) { return base + "/" + std::to_string(index); }

std::optional<std::int64_t> JsonInteger(const Json& value, std::int64_t least, std::int64_t most) {
    std::int64_t v = 0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        v = static_cast<std::int64_t>(u);
    } else if (value.is_number_integer()) {
        v = value.get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    if (v < least || v > most) return std::nullopt;
    return v;
}

std::string DescribeJsonKind(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        return "a value";
    }
}

std::string DescribeJson(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return value.dump();
    case Json::value_t::string: {
        std::string s = value.dump();
        if (s.size() <= 40) return s;
        // Cut between UTF-8 characters, never inside one: messages end up
        // in JSON reports, which refuse broken UTF-8.
        std::size_t cut = 37;
        while (cut > 1 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        return s.substr(0, cut) + "...\"";
    }
    default:
        return DescribeJsonKind(value);
    }
}

}  // namespace engine
