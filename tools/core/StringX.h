#pragma once
// StringX: number formatting for counters and scores.
//
//   SeparateThousands(1234567, ",")  "1,234,567"
//   ToStringFormated(999.5)          "999,5"    small numbers: decimal comma
//   ToStringFormated(1234.5)         "1.23K"    abbreviated: decimal point,
//                                               digits cut, not rounded
//   ToStringFormated(0)              "0"
//   GetSuffix(11)                    "KQQ"
//
// Negative numbers keep their sign out of the digit grouping ("-1,234",
// "-1.23K").

#include <cstdint>
#include <string>
#include <string_view>

namespace PellkinTools::Core::Extensions::StringX {

// The decimal digits in groups of three from the right, joined with the
// separator.
std::string SeparateThousands(std::int64_t value, std::string_view separator);

// The value with at most two decimals (rounded half away from zero, after
// rounding to the type's precision: 15 significant digits for double, 7 for
// float, so 1.005 reads as written), without a leading zero and empty for
// zero, then passed through Format. Not-a-number and infinities give "NaN",
// "Infinity" and "-Infinity".
std::string ToStringFormated(double value);
std::string ToStringFormated(float value);
std::string ToStringFormated(int value);
std::string ToStringFormated(std::int64_t value);

// A number's text ("1234.5") shortened: four digits or more before the point
// give the leading one to three digits, "." and the next two unless they are
// "00", and the suffix for the thousands (1234 → "1.23K", 1000 → "1K");
// shorter ones give the integer part ("0" when empty) and "," and the
// decimals if any (12.25 → "12,25").
std::string Format(std::string_view number);

// 1 "K", 2 "M", 3 "B", 4 "T", 5 "Q"; above 5, GetSuffix(n − 5) + "Q". Empty
// below 1.
std::string GetSuffix(int n);

}  // namespace PellkinTools::Core::Extensions::StringX
