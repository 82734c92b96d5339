/*
 * Formatting runs in two stages. The ToStringFormated overloads first produce plain decimal text
 * with a "." point and an empty string for zero; Format then shortens that text by counting
 * characters, so it relies on there being no leading zeros or separators. GetSuffix supplies the
 * unit letters. SeparateThousands stands apart and works straight from the integer.
 */
#include "tools/core/StringX.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace PellkinTools::Core::Extensions::StringX {
namespace {

// Negates in unsigned arithmetic, where wrap-around is defined; negating the lowest int64 as
// signed would overflow.
std::uint64_t Magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// At most two decimals, no leading zero, "" for zero. The value is first
// rounded to `significant` digits (the precision its type holds), then the
// decimal digits are rounded to two places, halves away from zero: working
// on decimal digits keeps 0.125 → ".13" and 1.005 → "1.01", as they read.
std::string TwoDecimals(double value, int significant) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0) return "";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, std::fabs(value));
    // buffer: "d.ddddde±xx"
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    int point = exponent + 1;  // digits before the decimal point
    // Index of the first digit to drop: 1.005 has point 1 and keep 3. At keep 0 no digit stays,
    // yet 0.005 still rounds up to ".01"; below 0, the value is under 0.001 and cannot.
    const int keep = point + 2;
    if (keep < 0) return "";
    if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                // The kept digits were all nines, or there were none, so the carry becomes a new
                // leading digit: 9.995 goes from 999 to 1000 and point from 1 to 2, giving "10".
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }
    // Gives '0' outside the stored digits: to their right for 1e20, to their left for 0.05.
    auto digitAt = [&](int i) {
        return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0';
    };
    std::string integer;
    for (int i = 0; i < point; ++i) integer += digitAt(i);
    const std::size_t significantStart = integer.find_first_not_of('0');
    integer = significantStart == std::string::npos ? std::string() : integer.substr(significantStart);
    std::string fraction;
    for (int i = point; i < point + 2; ++i) fraction += digitAt(i);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // Returning before the sign is added keeps -0.004 from becoming a lone "-".
    if (integer.empty() && fraction.empty()) return "";
    std::string out = value < 0 ? "-" : "";
    out += integer;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

std::string Integer(std::int64_t value) { return value == 0 ? std::string() : std::to_string(value); }

}  // namespace

std::string SeparateThousands(std::int64_t value, std::string_view separator) {
    const std::string digits = std::to_string(Magnitude(value));
    const std::size_t first = digits.size() % 3;
    std::string out = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); i += 3) {
        if (!out.empty()) out += separator;
        out += digits.substr(i, 3);
    }
    return value < 0 ? "-" + out : out;
}

std::string ToStringFormated(double value) {
    std::string text = TwoDecimals(value, 15);
    // Format would count the letters as digits and turn "Infinity" into "In.fiM".
    return std::isfinite(value) ? Format(text) : text;
}

std::string ToStringFormated(float value) {
    std::string text = TwoDecimals(value, 7);
    return std::isfinite(value) ? Format(text) : text;
}

std::string ToStringFormated(int value) { return Format(Integer(value)); }

std::string ToStringFormated(std::int64_t value) { return Format(Integer(value)); }

std::string Format(std::string_view number) {
    // The sign is no digit: "-123456" is "-123.45K", not "-.12M".
    if (!number.empty() && number.front() == '-') return "-" + Format(number.substr(1));
    const std::size_t dot = number.find('.');
    const std::string_view integer = number.substr(0, dot);
    const int a = static_cast<int>(integer.size()) - 1;
    if (a > 2) {
        // Size of the leading group, 1 to 3: for 1234567, a is 6, so lead is 1 and the suffix
        // index 2, giving "1.23M". With a above 2, at least three digits follow the lead.
        const std::size_t lead = static_cast<std::size_t>(a % 3 + 1);
        std::string out(number.substr(0, lead));
        const std::string_view two = number.substr(lead, 2);
        if (two != "00") out += "." + std::string(two);
        return out + GetSuffix(a / 3);
    }
    std::string out = integer.empty() ? "0" : std::string(integer);
    if (dot != std::string_view::npos && dot + 1 < number.size()) out += "," + std::string(number.substr(dot + 1));
    return out;
}

std::string GetSuffix(int n) {
    if (n < 1) return "";
    static constexpr const char* kBase[] = {"K", "M", "B", "T", "Q"};
    std::string out = kBase[(n - 1) % 5];
    // Each full round of five letters adds a Q: n = 7 picks M and appends one, giving "MQ".
    out.append(static_cast<std::size_t>((n - 1) / 5), 'Q');
    return out;
}

}  // namespace PellkinTools::Core::Extensions::StringX
