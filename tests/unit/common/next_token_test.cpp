// nextToken: a tokenizer with its position in the caller's cursor.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "common/text.h"

namespace {

std::string tokens(const char *text, const char *delimiters)
{
    // nextToken takes text it may write to, so it gets a copy; the + 1 brings the NUL along.
    std::vector<char> buffer(text, text + strlen(text) + 1);
    std::string out;
    char *cursor = reinterpret_cast<char *>(1);  // must be ignored when text is given
    for (char *t = nextToken(buffer.data(), delimiters, &cursor); t; t = nextToken(nullptr, delimiters, &cursor))
        out += "<" + std::string(t) + ">";
    // Running out of tokens leaves the cursor null, the state in which further calls keep
    // returning null.
    EXPECT_EQ(nullptr, cursor) << "text \"" << text << "\"";
    return out;
}

}  // namespace

TEST(NextToken, Table)
{
    // Delimiters are a set of characters, not a string: ".," splits at either. Runs of them, and
    // those at the ends, give no empty tokens, while blanks and quotes stay in the token.
    const struct {
        const char *text, *delimiters, *expected;
    } cases[] = {
        {";;C:\\jdk\\bin\\;C:\\other;", ";", "<C:\\jdk\\bin\\><C:\\other>"},
        {"a", ";", "<a>"},
        {"", ";", ""},
        {";;;", ";", ""},
        {"a;;;b", ";", "<a><b>"},
        {" a ; \"b\" ", ";", "< a >< \"b\" >"},
        {"a.b,,c", ".,", "<a><b><c>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, tokens(c.text, c.delimiters)) << "text \"" << c.text << "\"";
}

TEST(NextToken, NullCursorEndsAndStrtokDoesNotDisturbIt)
{
    char *cursor = nullptr;
    EXPECT_EQ(nullptr, nextToken(nullptr, ";", &cursor));
    char text[] = "1.8;11.0.2";
    char other[] = "x.y.z";
    char *first = nextToken(text, ";", &cursor);
    ASSERT_STREQ("1.8", first);
    // strtok keeps its position in the runtime library. If nextToken relied on it, the next call
    // would go on in x.y.z instead of returning 11.0.2.
    strtok(other, ".");  // the version parser's tokenizer runs in between
    strtok(nullptr, ".");
    EXPECT_STREQ("11.0.2", nextToken(nullptr, ";", &cursor));
    EXPECT_EQ(nullptr, nextToken(nullptr, ";", &cursor));
    // Asked a second time to show that the end is lasting.
    EXPECT_EQ(nullptr, nextToken(nullptr, ";", &cursor));
}
