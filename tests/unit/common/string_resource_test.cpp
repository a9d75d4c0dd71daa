// loadStringResource reads the settings instead of user32's LoadStringA, so
// that the usual run needs no user-interface library. In this suite's process
// (the launcher's manifest, so the UTF-8 code page) it gives what LoadStringA
// gives, except that a cut never leaves half a character: the suite's own
// string tables are utf8_process.rc and string_resource_test.rc.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <iostream>
#include <string>
#include <vector>

#include "common/string_resource.h"
#include "common/text.h"

namespace {

const char E_ACUTE[] = "\xc3\xa9";
const char CJK[] = "\xe6\xb5\x8b";
const char EMOJI[] = "\xf0\x9f\x98\x80";

struct Loaded {
    int result;
    std::string text;
};

Loaded load(UINT id, int limit)
{
    std::vector<char> buffer((size_t)limit + 8, 'X');
    int result = loadStringResource(GetModuleHandleA(NULL), id, buffer.data(), limit);
    return {result, buffer.data()};
}

}  // namespace

TEST(StringResource, TheSuiteRunsInTheUtf8CodePage)
{
    // Wine 8 honours the manifest's activeCodePage as Windows 10 1903 does.
    EXPECT_EQ(65001u, GetACP());
}

TEST(StringResource, LimitCutsAtCharacterBoundaries)
{
    const std::string five = "aaaaa";
    const struct {
        UINT id;
        int limit;  // the buffer, NUL included
        std::string expected;
    } cases[] = {
        // A 2-byte character: the limit before it, inside it, after it.
        {101, 6, five},
        {101, 7, five},
        {101, 8, five + E_ACUTE},
        {101, 9, five + E_ACUTE + "z"},
        // A 3-byte character straddling the limit at both inner bytes.
        {102, 6, five},
        {102, 7, five},
        {102, 8, five},
        {102, 9, five + CJK},
        {102, 10, five + CJK + "z"},
        // A 4-byte character (a surrogate pair in the resource).
        {103, 6, five},
        {103, 7, five},
        {103, 8, five},
        {103, 9, five},
        {103, 10, five + EMOJI},
        {103, 64, five + EMOJI + "z"},
        // The name's limit (64) with 62 letters and a 2-byte character.
        {104, 64, std::string(62, 'a')},
        {104, 65, std::string(62, 'a') + E_ACUTE},
        // A number's limit (11) with 9 digits' room taken and a 3-byte character.
        {105, 11, std::string(9, 'a')},
        {105, 13, std::string(9, 'a') + CJK},
        // Cyrillic, Greek, CJK and an emoji, whole.
        {106, 128, "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82 \xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 "
                   "\xe6\xb5\x8b\xe8\xaf\x95 \xf0\x9f\x98\x80"},
        {107, 6, "plain"},
        {107, 5, "plai"},
        {999, 64, ""},  // absent
    };
    for (const auto &c : cases) {
        Loaded got = load(c.id, c.limit);
        EXPECT_EQ(c.expected, got.text) << "string " << c.id << " limit " << c.limit << " gave "
                                        << testing::PrintToString(got.text);
        EXPECT_EQ((int)c.expected.size(), got.result) << "string " << c.id << " limit " << c.limit;
    }
}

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
            // The whole text as LoadStringA gives it, cut to the limit as the
            // settings' load cuts: LoadStringA itself may cut a UTF-8 text
            // inside a character, which the settings' load leaves out whole.
            int fullLength = LoadStringA(self, id, expected, (int)sizeof expected);
            if (fullLength < 0) fullLength = 0;
            int expectedLength = limit <= 1 ? 0 : (int)textCutLength(expected, (size_t)fullLength, (size_t)(limit - 1));
            expected[expectedLength] = '\0';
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
        // Stored as UTF-16 and read in the UTF-8 code page this suite runs in.
        {3, 64, "Caf\xc3\xa9 \xe2\x82\xac \xc3\xbf"},
        {5, 64, "wide \xe2\x82\xac and \xe4\xb8\xad"},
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
