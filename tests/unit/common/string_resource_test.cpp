// The settings are read with loadStringResource instead of user32's
// LoadStringA, so that the usual run needs no user-interface library: it must
// give what LoadStringA gives, for every id and buffer size.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/string_resource.h"

TEST(StringResource, GivesWhatLoadStringAGives)
{
    HMODULE self = GetModuleHandleA(NULL);
    // Present ids, an empty one, absent ones in a present block and in absent blocks.
    const UINT ids[] = {1, 2, 3, 4, 5, 6, 14, 15, 16, 17, 31, 32, 100, 4095, 4096, 65534, 65535};
    const int limits[] = {1, 2, 3, 5, 11, 64, 100, 101, 4096};
    int nonEmpty = 0;
    for (UINT id : ids) {
        for (int limit : limits) {
            char expected[4096 + 8];
            char got[4096 + 8];
            memset(expected, 'x', sizeof expected);
            memset(got, 'y', sizeof got);
            int expectedLength = LoadStringA(self, id, expected, limit);
            if (expectedLength <= 0) expected[0] = '\0';
            int gotLength = loadStringResource(self, id, got, limit);
            std::cout << "id " << id << " limit " << limit << ": LoadStringA " << expectedLength << " <" << expected
                      << ">, loadStringResource " << gotLength << " <" << got << ">\n";
            EXPECT_EQ(gotLength, expectedLength < 0 ? 0 : expectedLength) << id << "/" << limit;
            EXPECT_EQ(std::string(got), std::string(expected)) << id << "/" << limit;
            EXPECT_EQ(got[gotLength], '\0') << id << "/" << limit;
            if (gotLength > 0) nonEmpty++;
        }
    }
    EXPECT_GT(nonEmpty, 40) << "the test's own strings were not found";
}

TEST(StringResource, TextsAsStored)
{
    HMODULE self = GetModuleHandleA(NULL);
    struct Case {
        UINT id;
        int limit;
        const char *text;
    } cases[] = {
        {1, 64, "Numo"},
        {1, 4, "Num"},
        {2, 64, ""},
        {4, 64, ""},
        {3, 64, "Caf\xe9 \x80 \xff"},
        // The euro sign is 0x80 in code page 1252; a character it lacks is a question mark.
        {5, 64, "wide \x80 and ?"},
        {16, 64, "first of the second block"},
        {65535, 64, "the very last id"},
        {65535, 1, ""},
    };
    for (const Case &c : cases) {
        char got[128];
        int length = loadStringResource(self, c.id, got, c.limit);
        std::cout << "id " << c.id << " limit " << c.limit << ": " << length << " <" << got << ">\n";
        EXPECT_EQ(std::string(got), c.text) << c.id;
        EXPECT_EQ(length, (int)strlen(c.text)) << c.id;
    }
}
