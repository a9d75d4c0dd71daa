/*
 * Runs cp1252ToUtf16 on every byte value but NUL, checking 0x80 to 0x9F against a table and the
 * rest against the byte's own value.
 */
#include <gtest/gtest.h>

#include "tools/pack/cp1252.h"

TEST(Cp1252, EveryByteMapsAsWindowsDoes)
{
    // The page's 0x80..0x9F row; the undefined five stand for themselves.
    const char16_t row[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string all;
    for (int b = 1; b < 256; b++) all.push_back((char)b);
    // Byte b lands at text[b - 1]: 0x80 is at index 127 and must give row[0], 0x20AC.
    Utf16 text = cp1252ToUtf16(all);
    ASSERT_EQ(text.size(), 255u);
    for (int b = 1; b < 256; b++) {
        char16_t want = b >= 0x80 && b < 0xA0 ? row[b - 0x80] : (char16_t)b;
        EXPECT_EQ((int)text[b - 1], (int)want) << "byte 0x" << std::hex << b;
    }
    EXPECT_TRUE(cp1252ToUtf16("").empty());
}
