#pragma once
// JSON as content and save files use it: nlohmann's ordered JSON (members
// keep the order they were written in), parsed with a bound on nesting.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/ContentError.h"

namespace engine {

using Json = nlohmann::ordered_json;

// Deeper nesting than this is refused: it is never authored, and it would
// otherwise let a hostile file exhaust the stack. Room enough for objects
// nested to ContentLoader::kMaxObjectDepth and their fields' values.
inline constexpr int kMaxJsonDepth = 128;

// Parses text; on failure adds one error and returns none. Past `maxDepth`
// levels of nesting: "nesting deeper than N levels". Otherwise the error says
// where parsing stopped and what was expected, and never quotes the text (a
// settings file holds keys): "not valid JSON at line 3, column 12: syntax
// error while parsing object separator - unexpected string literal;
// expected ':'". Columns count characters, not bytes. A NUL byte anywhere
// is an error at its place ("not valid JSON at line 1, column 9: a NUL
// byte"), where the parser alone would stop reading. Every reader of JSON
// files reports through here. Safe to call off the main thread.
std::optional<Json> ParseJson(std::string_view text, const std::string& file, ContentErrors& errors,
                              int maxDepth = kMaxJsonDepth);

// Appends a member name or an index to a JSON pointer, escaping as RFC 6901 says.
std::string JsonPointer(const std::string& base, std::string_view member);
std::string JsonPointer(const std::string& base, std::size_t index);

// The value as a whole number from least to most; none for anything else: a
// fraction, a non-number, or an integer outside the range (one beyond 64 bits
// never wraps into it).
std::optional<std::int64_t> JsonInteger(const Json& value, std::int64_t least, std::int64_t most);

// How a JSON value is named in messages: the value itself for short scalars
// ("\"ten\"", "3.5"), else what it is ("an array").
std::string DescribeJson(const Json& value);
// What the value is ("a string", "a number"), never the value: for messages
// about fields that may hold a secret.
std::string DescribeJsonKind(const Json& value);

}  // namespace engine
