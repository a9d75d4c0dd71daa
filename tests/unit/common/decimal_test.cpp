// The one decimal reader: leading characters by flag, bounds by caller, and
// numbers too large for 64 bits saturating instead of wrapping around.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "common/decimal.h"

TEST(ParseDecimal, Table)
{
    const unsigned ALL = DECIMAL_SKIP_SPACE | DECIMAL_SIGN;
    struct Case {
        // A std::string carries its own length, so a row can hold a NUL: in the last one the
        // reader gets three characters and stops at the NUL after one. Its literal is in two
        // pieces because \0 followed by 2 would be read as one octal escape.
        std::string text;
        unsigned flags;
        int64_t min, max;
        int64_t value;
        // Characters used, counting white space and sign, whereas digits counts digits alone,
        // leading zeros included. "-101" gives end 4 and digits 3. Without a digit both are 0,
        // even when a sign was seen, as in "- 7".
        size_t end;
        int digits;
        // Set when the number lay outside min to max and value was moved to the nearer bound: 101
        // with a maximum of 100 gives 100 and 1. A number equal to a bound is not clamped, which
        // the INT64_MIN and INT64_MAX rows check.
        int clamped;
    } cases[] = {
        {"42", 0, 0, 100, 42, 2, 2, 0},
        {"42x", 0, 0, 100, 42, 2, 2, 0},
        {"", ALL, 0, 100, 0, 0, 0, 0},
        {"x", ALL, 0, 100, 0, 0, 0, 0},
        {" 7", 0, 0, 100, 0, 0, 0, 0},             // white space only when asked for
        {" \t\r\n\v\f7", ALL, 0, 100, 7, 7, 1, 0},
        {"-7", 0, -100, 100, 0, 0, 0, 0},          // a sign only when asked for
        {"-7", DECIMAL_SIGN, -100, 100, -7, 2, 1, 0},
        {"+7", DECIMAL_SIGN, -100, 100, 7, 2, 1, 0},
        {"- 7", ALL, -100, 100, 0, 0, 0, 0},
        {"--7", ALL, -100, 100, 0, 0, 0, 0},
        {"101", 0, 0, 100, 100, 3, 3, 1},
        {"-101", DECIMAL_SIGN, -100, 100, -100, 4, 3, 1},
        {"0000000000000000000000000042", 0, 0, 100, 42, 28, 28, 0},
        {"9223372036854775807", 0, INT64_MIN, INT64_MAX, INT64_MAX, 19, 19, 0},
        {"9223372036854775808", 0, INT64_MIN, INT64_MAX, INT64_MAX, 19, 19, 1},
        {"-9223372036854775808", DECIMAL_SIGN, INT64_MIN, INT64_MAX, INT64_MIN, 20, 19, 0},
        {"-9223372036854775809", DECIMAL_SIGN, INT64_MIN, INT64_MAX, INT64_MIN, 20, 19, 1},
        // 2^64 + 5000: a reader that wraps would see 5000.
        {"18446744073709556616", 0, 0, INT32_MAX, INT32_MAX, 20, 20, 1},
        {"99999999999999999999999999999", 0, 0, INT32_MAX, INT32_MAX, 29, 29, 1},
        {std::string("1\0" "2", 3), 0, 0, 100, 1, 1, 1, 0},
    };
    for (const Case &c : cases) {
        DecimalNumber got;
        parseDecimal(c.text.data(), c.text.size(), c.flags, c.min, c.max, &got);
        EXPECT_EQ(c.value, got.value) << "text <" << c.text << ">";
        EXPECT_EQ(c.end, got.end) << "text <" << c.text << ">";
        EXPECT_EQ(c.digits, got.digits) << "text <" << c.text << ">";
        EXPECT_EQ(c.clamped, got.clamped) << "text <" << c.text << ">";
    }
}

TEST(ParseDecimal, ReadsExactlyLengthCharacters)
{
    DecimalNumber got;
    // More digits follow the third character and the maximum is well above 123456, so only the
    // length can make the result 123.
    parseDecimal("123456", 3, 0, 0, 1000000, &got);
    EXPECT_EQ(123, got.value);
    EXPECT_EQ(3u, got.end);
}

// Whole means at least one digit, nothing before or after that the flags do not allow, and a value
// within the bounds. Unlike parseDecimal, a number out of range is refused, not moved to the
// bound: 65536 fails where 65535 passes.
TEST(IsWholeDecimal, Table)
{
    struct Case {
        const char *text;
        unsigned flags;
        // The 32-bit rows show the uneven range: 2147483648 is one too large, but the same digits
        // with a minus sign are exactly INT32_MIN.
        int64_t min, max;
        int whole;
        int64_t value;
    } cases[] = {
        {"8", 0, 0, 65535, 1, 8},
        {"65535", 0, 0, 65535, 1, 65535},
        {"65536", 0, 0, 65535, 0, 0},
        {"", 0, 0, 65535, 0, 0},
        {"8 ", 0, 0, 65535, 0, 0},
        {" 8", 0, 0, 65535, 0, 0},
        {"-1", 0, -5, 5, 0, 0},
        {"-1", DECIMAL_SIGN, -5, 5, 1, -1},
        {"-", DECIMAL_SIGN, -5, 5, 0, 0},
        {"2147483648", DECIMAL_SIGN, INT32_MIN, INT32_MAX, 0, 0},
        {"-2147483648", DECIMAL_SIGN, INT32_MIN, INT32_MAX, 1, INT32_MIN},
    };
    for (const Case &c : cases) {
        int64_t value = 0;
        EXPECT_EQ(c.whole, isWholeDecimal(c.text, c.flags, c.min, c.max, &value)) << "text <" << c.text << ">";
        // After a refusal the content of value is not checked, so callers should look at the
        // result first.
        if (c.whole) {
            EXPECT_EQ(c.value, value) << "text <" << c.text << ">";
        }
    }
}
