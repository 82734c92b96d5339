// StringX number formatting and MathX integer helpers: exact tables.

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "tools/core/MathX.h"
#include "tools/core/StringX.h"

namespace formatting_test {

using namespace PellkinTools::Core::Extensions;

// Two styles meet at 1000. Below it the decimal mark is a comma, decimals are rounded and trailing
// zeros go: 12.3456 gives "12,35" and 0.5 gives "0,5". From 1000 up the mark is a point and
// further digits are cut, not rounded: 12345678 is 12.345678 million and gives "12.34M". There
// both decimals stay unless both are zero, hence "1.50K" but "1K".
TEST(StringXTest, ToStringFormatedOfDoubles) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
            {999.5, "999,5"},
            {1234.5, "1.23K"},
            {1234, "1.23K"},
            {1000, "1K"},
            {1500, "1.50K"},
            {12345678, "12.34M"},
            {12.25, "12,25"},
            {0.5, "0,5"},
            {0, "0"},
            {1999.99, "1.99K"},
            {999999, "999.99K"},
            // Two decimals, rounded half away from zero on the digits as written.
            {12.3456, "12,35"},
            {0.125, "0,13"},
            {1.005, "1,01"},
            {0.004, "0"},
            {1e9, "1B"},
            {1e20, "100KQ"},
            // The sign stays out of the digit count.
            {-1234.5, "-1.23K"},
            {-123456, "-123.45K"},
            {-0.5, "-0,5"},
            {-0.001, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(StringX::ToStringFormated(c.value), c.text) << c.value;
}

TEST(StringXTest, ToStringFormatedOfFloatsAndIntegers) {
    EXPECT_EQ(StringX::ToStringFormated(999.5f), "999,5");
    EXPECT_EQ(StringX::ToStringFormated(1234.5f), "1.23K");
    // A float holds 7 digits: 1.005f is 1.00499999… but reads as 1.005.
    EXPECT_EQ(StringX::ToStringFormated(1.005f), "1,01");
    EXPECT_EQ(StringX::ToStringFormated(0.1f), "0,1");
    EXPECT_EQ(StringX::ToStringFormated(0), "0");
    EXPECT_EQ(StringX::ToStringFormated(1234), "1.23K");
    EXPECT_EQ(StringX::ToStringFormated(-999), "-999");
    // Too large for 32 bits, so the 64-bit type is needed. Twelve zeros make four groups of three,
    // and index 4 of the suffixes is "T".
    EXPECT_EQ(StringX::ToStringFormated(std::int64_t{1'000'000'000'000}), "1T");
    EXPECT_EQ(StringX::ToStringFormated(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(StringX::ToStringFormated(-std::numeric_limits<float>::infinity()), "-Infinity");
}

// Text takes the same path of cutting and suffixes as numbers, but may be incomplete: a trailing
// point is dropped, a missing whole part becomes 0, and empty text reads as "0".
TEST(StringXTest, FormatOfText) {
    EXPECT_EQ(StringX::Format("1234.5678"), "1.23K");
    EXPECT_EQ(StringX::Format("12."), "12");
    EXPECT_EQ(StringX::Format(""), "0");
    EXPECT_EQ(StringX::Format(".75"), "0,75");
    EXPECT_EQ(StringX::Format("100000"), "100K");
}

// Suffixes repeat in steps of five: n / 5 gives the number of Qs and n % 5 picks nothing, K, M, B
// or T to go before them. For 16 that is three Qs and a remainder of 1, so "KQQQ". A negative
// index gives no suffix.
TEST(StringXTest, Suffixes) {
    const char* expected[] = {"", "K", "M", "B", "T", "Q", "KQ", "MQ", "BQ", "TQ", "QQ", "KQQ"};
    for (int n = 0; n < 12; ++n) EXPECT_EQ(StringX::GetSuffix(n), expected[n]) << n;
    EXPECT_EQ(StringX::GetSuffix(-3), "");
    EXPECT_EQ(StringX::GetSuffix(16), "KQQQ");
}

TEST(StringXTest, SeparateThousands) {
    EXPECT_EQ(StringX::SeparateThousands(1234567, ","), "1,234,567");
    EXPECT_EQ(StringX::SeparateThousands(123456, " "), "123 456");
    EXPECT_EQ(StringX::SeparateThousands(999, ","), "999");
    EXPECT_EQ(StringX::SeparateThousands(1000, ","), "1,000");
    EXPECT_EQ(StringX::SeparateThousands(0, ","), "0");
    EXPECT_EQ(StringX::SeparateThousands(12345, ", "), "12, 345");
    // The sign is not a digit: counting it would make four characters and put a separator right
    // after the minus.
    EXPECT_EQ(StringX::SeparateThousands(-123, ","), "-123");
    EXPECT_EQ(StringX::SeparateThousands(-1234567, ","), "-1,234,567");
    // The magnitude of `INT64_MIN` does not fit in an `int64_t`, so simply negating the value
    // before grouping would overflow.
    EXPECT_EQ(StringX::SeparateThousands(INT64_MIN, ","), "-9,223,372,036,854,775,808");
}

// The quotient is cut toward zero and the remainder takes the sign of `p`, so -7 by 2 gives -3 and
// -1. Two rows cannot be left to plain division: `INT_MIN` by -1 overflows and is expected to stay
// `INT_MIN` with remainder 0, and division by zero gives 0 with `p` as the remainder.
TEST(MathXTest, EuclidianDivision) {
    struct Case {
        int p, d, q, r;
    };
    const Case cases[] = {
            {7, 2, 3, 1},   {-7, 2, -3, -1},           {7, -2, -3, 1}, {-7, -2, 3, -1}, {6, 3, 2, 0},
            {5, -1, -5, 0}, {INT_MIN, -1, INT_MIN, 0}, {5, 0, 0, 5},
    };
    for (const Case& c : cases) {
        // No row expects this start value, so a call that leaves `r` unwritten fails.
        int r = 12345;
        EXPECT_EQ(MathX::EuclidianDivision(c.p, c.d, r), c.q) << c.p << " / " << c.d;
        EXPECT_EQ(r, c.r) << c.p << " % " << c.d;
    }
}

// The result is never negative here, whatever the signs. Zero and n give n, and two zeros give 0.
TEST(MathXTest, PGCD) {
    struct Case {
        int a, b, gcd;
    };
    const Case cases[] = {{12, 18, 6}, {18, 12, 6}, {17, 5, 1}, {7, 7, 7},    {1, 9, 1},
                          {0, 5, 5},   {5, 0, 5},   {0, 0, 0},  {-12, 18, 6}, {12, -18, 6}};
    for (const Case& c : cases) EXPECT_EQ(MathX::PGCD(c.a, c.b), c.gcd) << c.a << ", " << c.b;
}

// `Remap` clamps to the target range: 20 from 0..10 stops at 200. An empty source range gives the
// target's start instead of dividing by zero, and a target may run backwards: 2.5 is a quarter of
// the way from 200 to 100, so 175. `Inside` counts both ends.
TEST(MathXTest, RemapAndInside) {
    EXPECT_FLOAT_EQ(MathX::Remap(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(MathX::Remap(20, 0, 10, 100, 200), 200);
    EXPECT_FLOAT_EQ(MathX::Remap(-5, 0, 10, 100, 200), 100);
    EXPECT_FLOAT_EQ(MathX::Remap(7, 3, 3, 100, 200), 100);
    EXPECT_FLOAT_EQ(MathX::Remap(2.5f, 0, 10, 200, 100), 175);
    EXPECT_TRUE(MathX::Inside(0, 0, 10));
    EXPECT_TRUE(MathX::Inside(10.0f, 0.0f, 10.0f));
    EXPECT_FALSE(MathX::Inside(11, 0, 10));
    EXPECT_FALSE(MathX::Inside(-1, 0, 10));
}

}  // namespace formatting_test
