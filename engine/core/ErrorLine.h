#pragma once
// Error messages quote what they were given (a member name, a key, a file
// path, a type name), and what they are given can be anything a file holds.
// ErrorLine makes any text fit for one line of an error: bounded in length,
// with no line break, and valid UTF-8 (messages end up in JSON reports).

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The longest error line, in bytes, "…" included: room for the deepest JSON
// path content may have (objects nest 48 deep) with its file and message.
inline constexpr std::size_t kMaxErrorLineBytes = 1000;

// The text as one line of at most kMaxErrorLineBytes: control characters (a
// newline inside a JSON member name) shown as "\n", "\r", "\t" or "\u001b";
// bytes that are not UTF-8 as U+FFFD; a longer text keeps its start and its
// end (where the message says what is wrong), with "…" for the middle, cut
// between characters. Text that needs none of this comes back as it was.
std::string ErrorLine(std::string_view text);

}  // namespace engine
