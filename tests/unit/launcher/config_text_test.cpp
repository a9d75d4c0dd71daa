#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "launcher/config_text.h"

TEST(HashText, RunningHashEqualsHashOfConcatenation)
{
    uint32_t whole = 5381;
    hashText(&whole, "abc");
    EXPECT_EQ(193485963u, whole);
    uint32_t pieces = 5381;
    hashText(&pieces, "a");
    hashText(&pieces, "bc");
    EXPECT_EQ(whole, pieces);
}

TEST(HashText, BytesAreUnsignedAndWrapModulo2To32)
{
    uint32_t hash = 5381;
    hashText(&hash, "\xff");
    EXPECT_EQ(5381u * 33u + 255u, hash);
    uint32_t wrapped = 0xFFFFFFFFu;
    hashText(&wrapped, "a");
    EXPECT_EQ(0xFFFFFFFFu * 33u + 97u, wrapped);
}

TEST(HashText, NumbersEnterAsWritten)
{
    uint32_t eight = 5381, zeroEight = 5381;
    hashText(&eight, "8");
    hashText(&zeroEight, "08");
    EXPECT_NE(eight, zeroEight);
}

TEST(UrlEncode, Table)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"Numo", "Numo"},
        {"My App", "My%20App"},
        {"", ""},
        {"a-b.c_d~e", "a-b.c_d~e"},
        {"a+b&c=d?e/f%", "a%2Bb%26c%3Dd%3Fe%2Ff%25"},
        {"\x80\xe9\xff", "%80%E9%FF"},
        {"AZaz09", "AZaz09"},
    };
    for (const Case &c : cases) {
        char out[64];
        char *end = urlEncode(c.in, out);
        EXPECT_STREQ(c.out, out) << "input " << c.in;
        EXPECT_EQ(out + strlen(c.out), end) << "input " << c.in;
    }
}

TEST(ParseSettingNumber, Table)
{
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"-1", -1}, {" 8", 8}, {"8x", 8}, {"", 0}, {"x8", 0}, {"+7", 7}, {"\t\n 12", 12},
        {"08", 8}, {"2147483647", 2147483647}, {"2147483648", 2147483647},
        {"9999999999", 2147483647}, {"-2147483648", -2147483647 - 1}, {"-9999999999", -2147483647 - 1},
        {"- 1", 0}, {"--1", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.value, parseSettingNumber(c.text)) << "text \"" << c.text << "\"";
    }
}
