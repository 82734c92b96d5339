/*
 * Turns text into ordered JSON under a nesting bound, and builds the two strings that error
 * messages need: a pointer to where a value sits and a short description of what was found there.
 * ParseJson turns the parser's exceptions into entries in the caller's error list. Nothing here
 * keeps state between calls.
 */
#include "engine/content/Json.h"

namespace engine {

std::optional<Json> ParseJson(std::string_view text, const std::string& file, ContentErrors& errors) {
    bool tooDeep = false;
    // Once tooDeep is set every later event is refused, so the parser stops keeping values.
    // Refusing does not end the parse or throw, which is why the flag is tested again afterwards.
    auto limit = [&](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        Json doc = Json::parse(text.begin(), text.end(), limit, true, false);
        if (tooDeep) {
            errors.push_back({file, "", "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"});
            return std::nullopt;
        }
        return doc;
    } catch (const Json::exception& e) {
        // Syntax errors, and numbers too large for a double (out_of_range).
        if (tooDeep) {
            // Text that is too deep and also malformed further on gets only the nesting message.
            errors.push_back({file, "", "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"});
        } else {
            // nlohmann's text starts with "[json.exception.parse_error.101] "; keep what follows.
            std::string what = e.what();
            auto close = what.find("] ");
            errors.push_back(
                    {file, "", "not valid JSON: " + (close == std::string::npos ? what : what.substr(close + 2))});
        }
        return std::nullopt;
    }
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
        // Sizes are bytes of the quoted, escaped text. Fifty ASCII letters dump as 52 bytes and
        // come back as the opening quote, 36 letters and the four closing characters, 41 in all.
        if (s.size() <= 40) return s;
        // Cut between UTF-8 characters, never inside one: messages end up
        // in JSON reports, which refuse broken UTF-8.
        std::size_t cut = 37;
        while (cut > 1 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        return s.substr(0, cut) + "...\"";
    }
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        return "a value";
    }
}

}  // namespace engine
