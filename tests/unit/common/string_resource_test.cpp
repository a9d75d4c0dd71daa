// loadStringResource on this suite's own string table (utf8_process.rc), in a
// process with the launcher's manifest: UTF-8 texts, cut at character
// boundaries by the load limit.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "common/string_resource.h"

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
