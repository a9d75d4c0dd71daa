/*
 * Checks how messages are flattened to one line and where errors go in each launcher mode. The
 * output tests swap standard output and standard error for temporary files, run a piece of code,
 * put the streams back and compare what each file received. The launcher mode set by
 * setConsoleLauncher outlasts a call, so a test sets it before logging and the last one ends by
 * setting it to 0.
 */
#include <gtest/gtest.h>

#include <io.h>
#include <stdio.h>

#include <string>

#include "common/console_mode.h"

namespace {

std::string readFile(const std::string &path)
{
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return "<none>";
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

// Runs what with standard output and standard error in files; gives back
// what reached each.
template <typename What>
void captured(What what, std::string *out, std::string *err)
{
    std::string outPath = testing::TempDir() + "console_mode_out.txt";
    std::string errPath = testing::TempDir() + "console_mode_err.txt";
    // Text still buffered from before must go to the old destinations, not into the files.
    fflush(stdout);
    fflush(stderr);
    // freopen closes the streams' descriptors, so these duplicates are what keeps the original
    // destinations reachable.
    int savedOut = _dup(1), savedErr = _dup(2);
    freopen(outPath.c_str(), "wb", stdout);
    freopen(errPath.c_str(), "wb", stderr);
    what();
    // Flushing has to come before _dup2; otherwise buffered text would land in the restored
    // streams and be missing from the files.
    fflush(stdout);
    fflush(stderr);
    _dup2(savedOut, 1);
    _dup2(savedErr, 2);
    _close(savedOut);
    _close(savedErr);
    *out = readFile(outPath);
    *err = readFile(errPath);
}

}  // namespace

TEST(ConsoleMode, MessageAsOneLine)
{
    // A run of line breaks becomes one blank and takes in blanks beside it, so "here: \r\nhttps"
    // gets one blank, not two. At either end nothing is left.
    struct Case {
        const char *text;
        const char *line;
    } cases[] = {
        {"Numo requires a JRE version of at least 1.8,\r\nbut this was not found on your system.\r\n"
         "Please download it here: \r\nhttps://www.java.com/download/",
         "Numo requires a JRE version of at least 1.8, but this was not found on your system. Please download it "
         "here: https://www.java.com/download/"},
        {"one\r\n\r\ntwo", "one two"},
        {"a  b", "a  b"},  // blanks inside a line stay
        {"  lead\ntrail  \r\n", "lead trail"},
        {"\r\n", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        char line[256];
        EXPECT_EQ(1, messageAsOneLine(c.text, line, sizeof line)) << c.text;
        EXPECT_STREQ(c.line, line);
    }
    // Five characters and the NUL fit. "abc def" needs seven, so the cut text is kept and 0
    // reports the loss.
    char small[6];
    EXPECT_EQ(0, messageAsOneLine("abc\r\ndef", small, sizeof small));
    EXPECT_STREQ("abc d", small);
    char exact[6];
    EXPECT_EQ(1, messageAsOneLine("ab\r\ncd", exact, sizeof exact));
    EXPECT_STREQ("ab cd", exact);
}

TEST(ConsoleMode, ErrorsReachStandardErrorOnlyInTheConsoleLauncher)
{
    struct Case {
        int console;
        const char *program;
        const char *err;
    } cases[] = {
        {0, "javaw.exe", ""},
        {1, "java.exe", "Mkdir failed: C:\\x 7\n"},
    };
    for (const Case &c : cases) {
        // Standard output gets the line in both modes; only the copy on standard error depends on
        // the mode.
        setConsoleLauncher(c.console);
        std::string out, err;
        captured([] { logError("Mkdir failed: %s %d\n", "C:\\x", 7); }, &out, &err);
        EXPECT_EQ("Mkdir failed: C:\\x 7\n", out) << "console " << c.console;
        EXPECT_EQ(c.err, err) << "console " << c.console;
        EXPECT_EQ(c.console, isConsoleLauncher());
        EXPECT_STREQ(c.program, javaProgram());
    }
    setConsoleLauncher(1);
    std::string out, err;
    int answer = 0;
    // In console mode the title becomes a prefix and the answer is IDOK.
    captured([&] { answer = tellUser("The required file a.jar cannot be found.\r\nMost likely...", "Error", MB_OK); },
             &out, &err);
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ("Error: The required file a.jar cannot be found. Most likely...\n", err);
    EXPECT_EQ(err, out) << "the log has the line too";
    // Puts the mode back so that tests running later do not inherit the console launcher.
    setConsoleLauncher(0);
}
