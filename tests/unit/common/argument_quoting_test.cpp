// Quoting one argument for a Windows command line, checked against the
// platform's own splitting.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "common/argument_quoting.h"
#include "tests/unit/support/command_line_split.h"

namespace {

// Quotes arg into a fresh buffer. The buffer starts as an empty string because
// appendQuotedArgument writes after the text already there. The result must fit in 255 characters
// plus the NUL, so longer table rows need a larger buffer. EXPECT is used because gtest's ASSERT
// macros need a function returning void.
std::string quoted(const char *arg, QuoteMode mode)
{
    char buffer[256] = "";
    EXPECT_EQ(1, appendQuotedArgument(buffer, sizeof buffer, arg, mode)) << arg;
    return buffer;
}

}  // namespace

// Each row is checked three ways: the quoted text, the length computed for it, and the argument
// that comes back from splitting. A new row therefore needs an expected text that the splitting
// turns back into arg.
TEST(QuoteArgument, Table)
{
    const QuoteMode NEEDED = QUOTE_WHEN_NEEDED, ALWAYS = QUOTE_ALWAYS;
    struct Case {
        const char *arg;
        QuoteMode mode;
        const char *expected;
    } cases[] = {
        {"", NEEDED, "\"\""},
        {"a", NEEDED, "a"},
        {"plain-word", NEEDED, "plain-word"},
        {"b c", NEEDED, "\"b c\""},
        {" ", NEEDED, "\" \""},
        {"a\tb", NEEDED, "\"a\tb\""},
        {"a\"b", NEEDED, "\"a\\\"b\""},
        {"\"", NEEDED, "\"\\\"\""},
        {"\"quoted\"", NEEDED, "\"\\\"quoted\\\"\""},
        // Backslashes alone are literal; they double only before a quote.
        {"C:\\dir\\", NEEDED, "C:\\dir\\"},
        {"a\\b c", NEEDED, "\"a\\b c\""},
        {"C:\\my dir\\", NEEDED, "\"C:\\my dir\\\\\""},
        {"C:\\my dir\\\\", NEEDED, "\"C:\\my dir\\\\\\\\\""},
        {"a\\\"b", NEEDED, "\"a\\\\\\\"b\""},
        {"a\\\\\"b", NEEDED, "\"a\\\\\\\\\\\"b\""},
        {"\\\\server\\share x\\", NEEDED, "\"\\\\server\\share x\\\\\""},
        {"%s", NEEDED, "%s"},
        // Wildcards are quoted: Java's launcher expands an unquoted one.
        {"*", NEEDED, "\"*\""},
        {"?", NEEDED, "\"?\""},
        {"*.jar", NEEDED, "\"*.jar\""},
        {"C:\\dir\\*", NEEDED, "\"C:\\dir\\*\""},
        {"a?b\\", NEEDED, "\"a?b\\\\\""},
        {"@args", NEEDED, "@args"},
        {"_installJRE_", NEEDED, "_installJRE_"},
        // Always quoted (the installer copy's folder).
        {"", ALWAYS, "\"\""},
        {"a", ALWAYS, "\"a\""},
        {"C:\\Programs\\", ALWAYS, "\"C:\\Programs\\\\\""},
        {"C:\\\\", ALWAYS, "\"C:\\\\\\\\\""},
        {"C:\\Programs", ALWAYS, "\"C:\\Programs\""},
        {"a\"b", ALWAYS, "\"a\\\"b\""},
    };
    for (const Case &c : cases) {
        std::string got = quoted(c.arg, c.mode);
        EXPECT_EQ(c.expected, got) << "argument <" << c.arg << "> mode " << c.mode;
        // The length matches strlen, so it leaves out the NUL; a caller sizing a buffer has to add
        // one.
        EXPECT_EQ(strlen(c.expected), quotedArgumentLength(c.arg, c.mode)) << "argument <" << c.arg << ">";
        // And the platform's own splitting gives the argument back.
        std::vector<std::string> back = splitArguments("prog.exe " + got);
        // One element is expected although prog.exe stands in front, so splitArguments leaves the
        // program name out. This must be an ASSERT: back[0] on an empty vector would be undefined.
        ASSERT_EQ(1u, back.size()) << "argument <" << c.arg << "> quoted as <" << got << ">";
        EXPECT_EQ(c.arg, back[0]) << "quoted as <" << got << ">";
    }
}

TEST(QuoteArgument, AppendsAfterTextAndRefusesWhatDoesNotFit)
{
    // Ten bytes hold nine characters and the NUL. The calls build on each other: 2 characters,
    // then 7, then 9, and then there is no room left for q.
    char buffer[10] = "x ";
    EXPECT_EQ(1, appendQuotedArgument(buffer, sizeof buffer, "a b", QUOTE_WHEN_NEEDED));  // x "a b" = 7 chars
    EXPECT_STREQ("x \"a b\"", buffer);
    // No blank is put between the two arguments; separating them is up to the caller.
    EXPECT_EQ(1, appendQuotedArgument(buffer, sizeof buffer, "yz", QUOTE_WHEN_NEEDED));  // exactly 9 chars
    EXPECT_STREQ("x \"a b\"yz", buffer);
    // A refused argument leaves the earlier text as it was, with no half-written piece at the end.
    EXPECT_EQ(0, appendQuotedArgument(buffer, sizeof buffer, "q", QUOTE_WHEN_NEEDED));
    EXPECT_STREQ("x \"a b\"yz", buffer);

    char small[6] = "";
    EXPECT_EQ(0, appendQuotedArgument(small, sizeof small, "a b c", QUOTE_WHEN_NEEDED));  // needs 7
    EXPECT_STREQ("", small);
    // Four characters and two quotes make 6, one more than the 5 that fit. The backslash stands
    // before a blank, not a quote, so it is not doubled.
    EXPECT_EQ(0, appendQuotedArgument(small, sizeof small, "a\\ b", QUOTE_WHEN_NEEDED));  // needs 6 + NUL
    EXPECT_STREQ("", small);
}
