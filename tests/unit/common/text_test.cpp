// textStartsWithNoCase: header field names and URL schemes, ASCII letters in
// any case.
#include <gtest/gtest.h>

#include <string.h>

#include "common/text.h"

TEST(TextStartsWithNoCase, Table)
{
    const struct {
        const char *text;
        int length;  // -1: the whole text
        const char *prefix;
        int result;
    } cases[] = {
        {"Content-Length: 5", -1, "Content-Length:", 1},
        {"content-length: 5", -1, "Content-Length:", 1},
        {"CONTENT-LENGTH:5", -1, "content-length:", 1},
        {"Content-Length", -1, "Content-Length:", 0},
        {"Content-Lengt:", -1, "Content-Length:", 0},
        {"Content_Length:", -1, "Content-Length:", 0},
        {"HTTPS://x", -1, "https://", 1},
        {"https://x", 5, "https://", 0},  // only length characters are looked at
        {"https://x", 8, "https://", 1},
        {"", -1, "", 1},
        {"abc", -1, "", 1},
        {"", -1, "a", 0},
        {"\xc4" "bc", -1, "\xe4" "bc", 0},  // only ASCII letters fold
        {"@", -1, "`", 0},                  // the neighbours of the letters do not
        {"[", -1, "{", 0},
    };
    for (const auto &c : cases) {
        size_t length = c.length < 0 ? strlen(c.text) : (size_t)c.length;
        EXPECT_EQ(c.result, textStartsWithNoCase(c.text, length, c.prefix)) << c.text << " / " << c.prefix;
    }
}
