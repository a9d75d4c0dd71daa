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

TEST(UrlEncode, Utf8NamesAreEscapedByteForByte)
{
    // What a server sees as appName: the name's UTF-8 bytes, each outside the
    // unreserved set as %XX in upper case, so that it decodes back to the name.
    struct Case {
        const char *script;
        const char *in;
        const char *out;
    } cases[] = {
        {"Latin", "Caf\xc3\xa9", "Caf%C3%A9"},
        {"Cyrillic", "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82", "%D0%9E%D1%82%D1%87%D1%91%D1%82"},
        {"Greek", "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1", "%CE%A9%CE%BC%CE%AD%CE%B3%CE%B1"},
        {"CJK", "\xe6\xb5\x8b\xe8\xaf\x95 App", "%E6%B5%8B%E8%AF%95%20App"},
        {"emoji", "Numo \xf0\x9f\x98\x80", "Numo%20%F0%9F%98%80"},
        {"mixed", "a-\xc3\xa9.~_\xe2\x82\xac", "a-%C3%A9.~_%E2%82%AC"},
    };
    for (const Case &c : cases) {
        // The launcher's buffer: three bytes out per byte of a 63-byte name.
        char out[64 * 3 + 1];
        char *end = urlEncode(c.in, out);
        EXPECT_STREQ(c.out, out) << c.script;
        EXPECT_EQ(out + strlen(c.out), end) << c.script;
    }
    // The longest name, 63 bytes of two-byte characters and one letter,
    // fills the buffer exactly.
    std::string longest;
    for (int i = 0; i < 31; i++) longest += "\xd0\xaf";
    longest += "N";
    char out[64 * 3 + 1];
    char *end = urlEncode(longest.c_str(), out);
    EXPECT_EQ(62u * 3 + 1, (size_t)(end - out));
    EXPECT_EQ(std::string("%D0%AF"), std::string(out, 6));
}

TEST(HashText, Utf8TextsEnterAsTheirBytes)
{
    // The settings hash sees the UTF-8 bytes: e acute is two of them.
    uint32_t hash = 5381;
    hashText(&hash, "\xc3\xa9");
    EXPECT_EQ((5381u * 33u + 0xC3u) * 33u + 0xA9u, hash);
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
