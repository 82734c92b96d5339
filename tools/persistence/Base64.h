#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks): the text
// form of every typed array kept in the stored settings.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace PellkinTools::PrefsProperty {

std::string Base64Encode(std::span<const std::uint8_t> bytes);

// The bytes of a canonical Base64 text, or none when it is not one: a length
// that is not a multiple of 4, a character outside the alphabet (whitespace
// included), "=" anywhere but in the last two places, or a padded last group
// whose unused bits are not zero ("Zh==" for "Zg=="). So a text that decodes
// is exactly the encoding of its bytes. Linear time; allocates the result only.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

}  // namespace PellkinTools::PrefsProperty
