// Cutting texts at character boundaries: the UTF-8 sequence rule, the cut
// position, and every bounded helper that cuts (textCopy, textAppend,
// textFormat, textAppendFormat).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "common/text.h"

namespace {

struct Character {
    const char *name;
    const char *bytes;
};

// One character of each UTF-8 length above one.
const Character multiByte[] = {
    {"2-byte e acute", "\xc3\xa9"},
    {"3-byte CJK", "\xe6\xb5\x8b"},
    {"4-byte emoji", "\xf0\x9f\x98\x80"},
};

// The load limits of the settings, less the NUL, and a few small ones.
const size_t limits[] = {1, 2, 3, 4, 10, 63, 127, 255, 4095};

// What each helper keeps of text when at most limit bytes fit.
std::string viaCopy(const std::string &text, size_t limit)
{
    std::vector<char> dest(limit + 1, 'X');
    int fit = textCopy(dest.data(), dest.size(), text.c_str());
    EXPECT_EQ(text.size() <= limit ? 1 : 0, fit) << "textCopy, limit " << limit;
    return dest.data();
}

std::string viaAppend(const std::string &text, size_t limit)
{
    // "ab" already stands in the buffer; the limit is what is left after it.
    std::vector<char> dest(limit + 3, 'X');
    memcpy(dest.data(), "ab", 3);
    int fit = textAppend(dest.data(), dest.size(), text.c_str());
    EXPECT_EQ(text.size() <= limit ? 1 : 0, fit) << "textAppend, limit " << limit;
    EXPECT_EQ(0, strncmp(dest.data(), "ab", 2));
    return dest.data() + 2;
}

std::string viaFormat(const std::string &text, size_t limit)
{
    std::vector<char> dest(limit + 1, 'X');
    int fit = textFormat(dest.data(), dest.size(), "%s", text.c_str());
    EXPECT_EQ(text.size() <= limit ? 1 : 0, fit) << "textFormat, limit " << limit;
    return dest.data();
}

std::string viaAppendFormat(const std::string &text, size_t limit)
{
    std::vector<char> dest(limit + 3, 'X');
    memcpy(dest.data(), "ab", 3);
    // The format's own text takes part in the cut as much as its arguments.
    size_t split = text.size() / 2;
    std::string head = text.substr(0, split), tail = text.substr(split);
    int fit = textAppendFormat(dest.data(), dest.size(), "%s%s", head.c_str(), tail.c_str());
    EXPECT_EQ(text.size() <= limit ? 1 : 0, fit) << "textAppendFormat, limit " << limit;
    return dest.data() + 2;
}

typedef std::string (*Helper)(const std::string &, size_t);
const struct {
    const char *name;
    Helper helper;
} helpers[] = {
    {"textCopy", viaCopy},
    {"textAppend", viaAppend},
    {"textFormat", viaFormat},
    {"textAppendFormat", viaAppendFormat},
};

}  // namespace

TEST(Utf8SequenceLength, Table)
{
    const struct {
        const char *bytes;
        size_t available;
        size_t expected;
    } cases[] = {
        {"a", 1, 1},
        {"\x7f", 1, 1},
        {"", 1, 1},  // the NUL is a character of its own
        {"a", 0, 0},
        {"\xc3\xa9", 2, 2},
        {"\xc3\xa9", 1, 0},           // cut short
        {"\xe6\xb5\x8b", 3, 3},
        {"\xe6\xb5\x8b", 2, 0},
        {"\xf0\x9f\x98\x80", 4, 4},
        {"\xf0\x9f\x98\x80", 3, 0},
        {"\xa9", 1, 0},               // a continuation byte alone
        {"\xc3" "a", 2, 0},           // a lead byte without its continuation
        {"\xe9" "t\xe9", 3, 0},       // Windows-1252 text: no sequence
        {"\xc0\xaf", 2, 0},           // overlong forms
        {"\xc1\xbf", 2, 0},
        {"\xe0\x9f\xbf", 3, 0},
        {"\xe0\xa0\x80", 3, 3},       // U+0800, the first three-byte value
        {"\xf0\x8f\xbf\xbf", 4, 0},
        {"\xf0\x90\x80\x80", 4, 4},   // U+10000
        {"\xed\x9f\xbf", 3, 3},       // U+D7FF
        {"\xed\xa0\x80", 3, 0},       // U+D800, a surrogate
        {"\xef\xbf\xbf", 3, 3},       // U+FFFF
        {"\xf4\x8f\xbf\xbf", 4, 4},   // U+10FFFF
        {"\xf4\x90\x80\x80", 4, 0},   // beyond U+10FFFF
        {"\xf5\x80\x80\x80", 4, 0},
        {"\xff", 1, 0},
    };
    for (const auto &c : cases) {
        size_t got = utf8SequenceLength(c.bytes, c.available);
        EXPECT_EQ(c.expected, got) << "bytes " << testing::PrintToString(std::string(c.bytes)) << " available "
                                   << c.available << " gave " << got;
    }
}

TEST(TextCutLength, Table)
{
    const struct {
        const char *text;
        size_t limit;
        size_t expected;
    } cases[] = {
        {"abc", 5, 3},                        // shorter than the limit
        {"abc", 3, 3},
        {"abc", 2, 2},
        {"abc", 0, 0},
        {"a\xc3\xa9z", 1, 1},                 // before the character
        {"a\xc3\xa9z", 2, 1},                 // inside it
        {"a\xc3\xa9z", 3, 3},                 // after it
        {"\xe6\xb5\x8b\xe8\xaf\x95", 4, 3},   // two CJK characters
        {"\xe6\xb5\x8b\xe8\xaf\x95", 5, 3},
        {"\xe6\xb5\x8b\xe8\xaf\x95", 2, 0},
        {"\xf0\x9f\x98\x80!", 3, 0},
        {"\xf0\x9f\x98\x80!", 4, 4},
        // Not UTF-8: cut where the limit says, as byte texts always were.
        {"caf\xe9 au lait", 4, 4},            // Windows-1252
        {"ab\xc3" "cd", 3, 3},                // a lead byte without continuation
        {"ab\xa9\xa9\xa9\xa9", 4, 4},         // continuation bytes alone
        {"a\xed\xa0\x80z", 2, 2},             // an encoded surrogate
        {"a\xe0\x80\x80z", 2, 2},             // an overlong form
    };
    for (const auto &c : cases) {
        size_t got = textCutLength(c.text, strlen(c.text), c.limit);
        EXPECT_EQ(c.expected, got) << "text " << testing::PrintToString(std::string(c.text)) << " limit " << c.limit
                                   << " gave " << got;
    }
}

// Every multi-byte character straddling every limit at every inner byte,
// through every helper: the cut falls where the character begins; at the
// character's first and last byte nothing of it is lost.
TEST(TextCut, EveryHelperCutsAtTheCharacterBoundary)
{
    for (const Character &c : multiByte) {
        size_t width = strlen(c.bytes);
        for (size_t limit : limits) {
            for (size_t before = limit >= width ? limit - width : 0; before <= limit; before++) {
                std::string text = std::string(before, 'a') + c.bytes + "zz";
                // The character ends at or before the limit: the cut is the
                // limit; it reaches past it: the cut is where it begins.
                size_t expected = before + width <= limit ? limit : before;
                std::string want = text.substr(0, expected);
                for (const auto &h : helpers) {
                    std::string got = h.helper(text, limit);
                    EXPECT_EQ(want, got) << h.name << ": " << c.name << " after " << before << " bytes, limit "
                                         << limit << " kept " << got.size() << " bytes";
                }
                EXPECT_EQ(expected, textCutLength(text.data(), text.size(), limit))
                    << c.name << " after " << before << " bytes, limit " << limit;
            }
        }
    }
}

TEST(TextCut, TextThatFitsIsCopiedWhole)
{
    const std::string texts[] = {"", "plain", "\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82", "\xf0\x9f\x98\x80"};
    for (const std::string &text : texts) {
        for (const auto &h : helpers) {
            std::string got = h.helper(text, text.size());
            EXPECT_EQ(text, got) << h.name << " with " << testing::PrintToString(text);
        }
    }
}

TEST(TextCut, BytesOfAnotherCodePageAreCutAtTheLimit)
{
    // Windows-1252 "cafe" with e acute, then more: 0xE9 begins no UTF-8
    // sequence here, so the cut after it keeps it.
    const std::string text = "caf\xe9 noir";
    for (const auto &h : helpers) {
        std::string got = h.helper(text, 4);
        EXPECT_EQ("caf\xe9", got) << h.name;
        got = h.helper(text, 3);
        EXPECT_EQ("caf", got) << h.name;
    }
}
