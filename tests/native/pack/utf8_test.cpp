// The packer's texts: UTF-8 in, UTF-16 out; anything that is not UTF-8 is
// refused (pack_options_test has the refusals of each way a setting comes in).
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "tools/pack/utf8.h"

namespace {

std::string units(const Utf16 &text)
{
    std::string out;
    char unit[8];
    for (char16_t c : text) {
        snprintf(unit, sizeof unit, "%04x ", (unsigned)c);
        out += unit;
    }
    return out;
}

}  // namespace

TEST(Utf8ToUtf16, WellFormedTexts)
{
    const struct {
        std::string bytes;
        Utf16 expected;
    } cases[] = {
        {"", u""},
        {"Numo & Co", u"Numo & Co"},
        {"\x7f", u"\x7f"},
        {"\xc2\x80", u"\x0080"},                          // the first two-byte value
        {"\xdf\xbf", u"\x07ff"},
        {"\xe0\xa0\x80", u"\x0800"},                      // the first three-byte value
        {"\xed\x9f\xbf", u"\xd7ff"},                      // just below the surrogates
        {"\xee\x80\x80", u"\xe000"},                      // just above them
        {"\xef\xbf\xbf", u"\xffff"},
        {"\xf0\x90\x80\x80", u"\xd800\xdc00"},            // U+10000: a surrogate pair
        {"\xf0\x9f\x98\x80", u"\xd83d\xde00"},            // U+1F600
        {"\xf4\x8f\xbf\xbf", u"\xdbff\xdfff"},            // U+10FFFF
        {"\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82", u"\x041e\x0442\x0447\x0451\x0442"},
        {"\xce\xa9\xce\xbc", u"\x03a9\x03bc"},
        {"\xe6\xb5\x8b\xe8\xaf\x95", u"\x6d4b\x8bd5"},
        {std::string("a\0b", 3), Utf16(u"a\0b", 3)},      // a NUL is kept as it is
    };
    for (const auto &c : cases) {
        Utf16 got;
        size_t offset = 99;
        EXPECT_TRUE(utf8ToUtf16(c.bytes, &got, &offset)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(units(c.expected), units(got)) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8ToUtf16, MalformedTextsAreRefusedWithTheOffset)
{
    const struct {
        std::string bytes;
        size_t offset;
    } cases[] = {
        {"Caf\xe9", 3},                    // Windows-1252, as settings used to be
        {"\x80", 0},                       // a continuation byte alone
        {"ab\xc3", 2},                     // cut short at the end
        {"\xc3(", 0},                      // a lead byte without continuation
        {"\xc0\xaf", 0},                   // overlong forms
        {"\xe0\x80\xaf", 0},
        {"\xf0\x80\x80\xaf", 0},
        {"ok\xed\xa0\x80", 2},             // an encoded surrogate
        {"\xf4\x90\x80\x80", 0},           // beyond U+10FFFF
        {"\xf8\x88\x80\x80\x80", 0},       // five-byte forms do not exist
        {"\xff", 0},
        {"\xe6\xb5\x8b\xe8\xaf", 3},       // the second character cut short
    };
    for (const auto &c : cases) {
        Utf16 got;
        size_t offset = 99;
        EXPECT_FALSE(utf8ToUtf16(c.bytes, &got, &offset)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.offset, offset) << testing::PrintToString(c.bytes);
    }
    EXPECT_EQ("name is not UTF-8 text (byte 0xe9 at offset 3)", utf8Problem("name", "Caf\xe9"));
    EXPECT_EQ("", utf8Problem("name", "Caf\xc3\xa9"));
}
