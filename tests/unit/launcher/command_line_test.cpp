/*
 * Checks the steps that turn a Java folder, a template with "%s" and the user's arguments into the
 * command line that starts Java. buildCommandLine puts the quoted program path before the
 * template, appendExpandedTemplate replaces "%s" with a path, and formFinalCommandLine joins
 * program, options, expanded template and arguments in a buffer sized by finalCommandLineCapacity.
 * That capacity has to be asked for first, with the same template, arguments and options. Expected
 * lines are compared as text, and several are also split back into arguments to show what the
 * started program receives. Refusals are checked for the result code and for what is left in the
 * buffer.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "launcher/command_line.h"
#include "tests/unit/support/command_line_split.h"


TEST(ExpandTemplate, Table)
{
    const char *path = "C:\\T\\Tool_Numo\\temp file.jar";
    struct Case {
        // Only "%s" and "%%" are conversions; a "%" before anything else, or at the end, is plain
        // text. Pairs are read from left to right, so "%%s" is an escaped percent followed by the
        // letter s and gives "%s", not the path.
        const char *templ;
        // Bytes taken off the end of the path: 4 drops ".jar", and strlen(path) leaves an empty
        // insertion.
        size_t cut;
        const char *expected;
    } cases[] = {
        {"-jar \"%s\"", 0, "-jar \"C:\\T\\Tool_Numo\\temp file.jar\""},
        {"-jar \"%s\"", 4, "-jar \"C:\\T\\Tool_Numo\\temp file\""},
        {"%s", strlen(path), ""},
        {"%%", 0, "%"},
        {"100%% %s", 0, "100% C:\\T\\Tool_Numo\\temp file.jar"},
        {"%%s", 0, "%s"},
        {"%s %s", 4, "C:\\T\\Tool_Numo\\temp file C:\\T\\Tool_Numo\\temp file"},
        {"%n", 0, "%n"},
        {"%d %x %5s %p", 0, "%d %x %5s %p"},
        {"-jar app.jar", 0, "-jar app.jar"},
        {"trailing %", 0, "trailing %"},
        {"%", 0, "%"},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        // The expansion is appended to text already in the buffer, so each case starts again from
        // a fresh program prefix, which the result must still contain.
        char buffer[256] = "\"C:\\jre\\javaw.exe\" ";
        // The size is that of the whole buffer, not of the room left after the prefix. The path is
        // given by length, so a cut path is still followed in memory by its dropped characters,
        // and these must not be copied.
        ASSERT_EQ(1, appendExpandedTemplate(buffer, sizeof buffer, c.templ, path, strlen(path) - c.cut))
            << "template <" << c.templ << ">";
        EXPECT_EQ(std::string("\"C:\\jre\\javaw.exe\" ") + c.expected, buffer)
            << "template <" << c.templ << "> cut " << c.cut;
    }
}

// An inserted path that ends in backslashes right before a double quote of
// the template gets them doubled; elsewhere the path goes in as it is.
TEST(ExpandTemplate, TrailingBackslashesBeforeAQuoteAreDoubled)
{
    struct Case {
        const char *templ;
        const char *path;
        const char *expected;
    } cases[] = {
        {"-Dapp.home=\"%s\" -cp lib Main", "C:\\T\\run\\", "-Dapp.home=\"C:\\T\\run\\\\\" -cp lib Main"},
        {"\"%s\"", "C:\\T\\\\", "\"C:\\T\\\\\\\\\""},
        {"\"%s\"", "C:\\T\\run", "\"C:\\T\\run\""},
        {"%s\"", "C:\\", "C:\\\\\""},
        // Not followed by a quote: nothing to escape.
        {"-cp %s lib", "C:\\T\\run\\", "-cp C:\\T\\run\\ lib"},
        {"\"%s\\\"", "C:\\T\\run", "\"C:\\T\\run\\\""},
        {"\"%s\" \"%s\"", "a\\", "\"a\\\\\" \"a\\\\\""},
        {"\"%s\"", "", "\"\""},
    };
    for (const Case &c : cases) {
        char buffer[256] = "";
        ASSERT_EQ(1, appendExpandedTemplate(buffer, sizeof buffer, c.templ, c.path, strlen(c.path)))
            << "template <" << c.templ << "> path <" << c.path << ">";
        EXPECT_STREQ(c.expected, buffer) << "template <" << c.templ << "> path <" << c.path << ">";
    }
    // The doubled backslashes need room too.
    char exact[9] = "";
    // The result is a quote, "ab", four backslashes and a quote: 1 + 2 + 4 + 1 = 8 characters, so
    // 9 bytes with the NUL. Counting the path at its own 4 bytes would come out two short.
    EXPECT_EQ(1, appendExpandedTemplate(exact, sizeof exact, "\"%s\"", "ab\\\\", 4));
    EXPECT_STREQ("\"ab\\\\\\\\\"", exact);
    char oneShort[8] = "";
    EXPECT_EQ(0, appendExpandedTemplate(oneShort, sizeof oneShort, "\"%s\"", "ab\\\\", 4));
    EXPECT_STREQ("", oneShort);
}

// What the Java program receives: a quoted folder path ending in a backslash
// keeps its quote closed, so a user argument full of quotes stays one
// argument and cannot add options of its own.
TEST(FinalCommandLine, QuotedFolderPathCannotSwallowTheArguments)
{
    const char *commandLine = "\"C:\\Java\\bin\\javaw.exe\" -Dapp.home=\"%s\" -cp lib Main";
    const char *path = "C:\\T\\Tool_Numo\\1a-0\\app.jar";
    // Each quote in this argument has to be escaped when it is added to the line. Left bare, the
    // first one would end the argument after "x" and turn the -javaagent text into a separate
    // argument.
    const char *hostile = "x\" -javaagent:C:\\evil.jar \"-Dy=\\\"z";
    std::vector<const char *> argv = {"Tool.exe", hostile, "-javaagent:C:\\evil.jar", "\\\""};
    int argc = (int)argv.size();
    char **args = const_cast<char **>(argv.data());
    size_t capacity = finalCommandLineCapacity(commandLine, argc, args);
    std::vector<char> line(capacity);
    // A strp of 7 takes "app.jar" off and leaves the folder with its final backslash, directly
    // before the template's closing quote. This is the case where the backslash must be doubled.
    ASSERT_EQ(FINAL_LINE_OK, formFinalCommandLine(line.data(), capacity, commandLine, path, 7, argc, args));
    std::vector<std::string> got = splitArguments(line.data());
    // The order matters as much as the text: what follows "Main" goes to the Java program, so a
    // -javaagent argument from the user is harmless data there. splitArguments leaves out the
    // program name.
    std::vector<std::string> expected = {"-Dapp.home=C:\\T\\Tool_Numo\\1a-0\\", "-cp", "lib", "Main", hostile,
                                         "-javaagent:C:\\evil.jar", "\\\""};
    EXPECT_EQ(expected, got) << line.data();
}

TEST(ExpandTemplate, ResultMustFitTheBuffer)
{
    const char *path = "0123456789";
    // "<" + path + ">" is 12 characters: 13 bytes fit, 12 do not.
    char fits[13] = "";
    EXPECT_EQ(1, appendExpandedTemplate(fits, sizeof fits, "<%s>", path, 10));
    EXPECT_STREQ("<0123456789>", fits);
    char tooSmall[12] = "";
    EXPECT_EQ(0, appendExpandedTemplate(tooSmall, sizeof tooSmall, "<%s>", path, 10));
    EXPECT_STREQ("", tooSmall) << "a refused expansion leaves the text as it was";

    char prefixed[16] = "abc";
    // The first insertion alone would fit, 3 + 10 characters and the NUL in 16 bytes, but the
    // second would not. The buffer must still hold just "abc", so a half-done expansion may not
    // remain.
    EXPECT_EQ(0, appendExpandedTemplate(prefixed, sizeof prefixed, "%s%s", path, 10));
    EXPECT_STREQ("abc", prefixed);
}

TEST(BuildCommandLine, Table)
{
    struct Case {
        const char *folder;
        const char *args;
        const char *expected;
    } cases[] = {
        {"C:\\Java\\jre8\\bin", "-jar \"%s\"", "\"C:\\Java\\jre8\\bin\\javaw.exe\" -jar \"%s\""},
        {"C:\\Java\\jre8\\bin\\", "-jar \"%s\"", "\"C:\\Java\\jre8\\bin\\javaw.exe\" -jar \"%s\""},
        {"C:\\Program Files\\Java\\bin", "", "\"C:\\Program Files\\Java\\bin\\javaw.exe\" "},
        {"C:\\Java\\jre8\\bin\\\\", "x", "\"C:\\Java\\jre8\\bin\\\\javaw.exe\" x"},
        {"", "-jar a.jar", "\"\\javaw.exe\" -jar a.jar"},
    };
    for (const Case &c : cases) {
        char buffer[256];
        // The buffer is both input and output: it holds the folder on entry and the whole command
        // line on success.
        strcpy(buffer, c.folder);
        ASSERT_EQ(1, buildCommandLine(buffer, sizeof buffer, c.args)) << c.folder;
        // One final backslash of the folder serves as the separator, and one is added if there is
        // none. A folder ending in two keeps both, and an empty folder still gets one before
        // javaw.exe.
        EXPECT_STREQ(c.expected, buffer) << "folder <" << c.folder << ">";
        // The prefix runs through the blank after the closing quote, so the template starts
        // exactly at that offset. For the empty folder it is 1 + 1 + 9 + 1 + 1 = 13 characters.
        EXPECT_EQ(strlen(buffer) - strlen(c.args), commandLinePrefixLength(buffer)) << buffer;
    }
}

TEST(BuildCommandLine, RefusesWhatDoesNotFitAndKeepsTheFolder)
{
    // "C:\j" -> "\"C:\j\javaw.exe\" ab" = 1 + 4 + 1 + 11 + 2 = 19 characters.
    char exact[20] = "C:\\j";
    EXPECT_EQ(1, buildCommandLine(exact, sizeof exact, "ab"));
    EXPECT_STREQ("\"C:\\j\\javaw.exe\" ab", exact);
    char shortBuffer[19] = "C:\\j";
    // One byte short for the NUL. Because the folder is rewritten in place, the size has to be
    // checked before anything is moved or overwritten.
    EXPECT_EQ(0, buildCommandLine(shortBuffer, sizeof shortBuffer, "ab"));
    EXPECT_STREQ("C:\\j", shortBuffer);
}

TEST(FinalCommandLine, ExtractionPathAndArguments)
{
    const char *commandLine = "\"C:\\Java\\bin\\javaw.exe\" -jar \"%s\"";
    const char *path = "C:\\T\\Tool_Numo\\temp file.jar";
    struct Case {
        std::vector<const char *> argv;
        int strp;
        // An empty argument is written as "" since it would otherwise vanish from the line. A
        // final backslash is doubled in an argument that gets quotes, here because of its blank.
        const char *expectedTail;
    } cases[] = {
        {{"Tool.exe"}, 0, "-jar \"C:\\T\\Tool_Numo\\temp file.jar\""},
        {{"Tool.exe"}, 4, "-jar \"C:\\T\\Tool_Numo\\temp file\""},
        {{"Tool.exe", "a", "b c"}, 0, "-jar \"C:\\T\\Tool_Numo\\temp file.jar\" a \"b c\""},
        {{"Tool.exe", "", "x\"y", "C:\\d d\\"}, 0,
         "-jar \"C:\\T\\Tool_Numo\\temp file.jar\" \"\" \"x\\\"y\" \"C:\\d d\\\\\""},
    };
    for (Case &c : cases) {
        int argc = (int)c.argv.size();
        char **argv = const_cast<char **>(c.argv.data());
        size_t capacity = finalCommandLineCapacity(commandLine, argc, argv);
        std::vector<char> line(capacity);
        ASSERT_EQ(FINAL_LINE_OK, formFinalCommandLine(line.data(), capacity, commandLine, path, c.strp, argc, argv));
        EXPECT_EQ(std::string("\"C:\\Java\\bin\\javaw.exe\" ") + c.expectedTail, line.data());
        // The Java program sees -jar, the path, then the user's arguments unchanged.
        std::vector<std::string> got = splitArguments(line.data());
        // "-jar" and the path make two, and argv[0], the launcher's own name, is not passed on.
        // With argc 4 that is 2 + 3 = 5 arguments.
        ASSERT_EQ(2u + argc - 1, got.size()) << line.data();
        // got[0] is "-jar" and got[1] the path, so user argument i is found at 1 + i.
        for (int i = 1; i < argc; i++) EXPECT_EQ(c.argv[i], got[1 + i]) << line.data();
    }
}

TEST(FinalCommandLine, WithoutExtractionTheTemplateStaysAsItIs)
{
    const char *commandLine = "\"C:\\Java\\bin\\javaw.exe\" -jar \"%s\" 100%%";
    std::vector<const char *> argv = {"Tool.exe", "a b"};
    size_t capacity = finalCommandLineCapacity(commandLine, 2, const_cast<char **>(argv.data()));
    std::vector<char> line(capacity);
    // A null path means no expansion at all: "%s" and "%%" both stay as written, and the strp of
    // 99 is not checked against any range. The user's arguments are still added.
    ASSERT_EQ(FINAL_LINE_OK, formFinalCommandLine(line.data(), capacity, commandLine, nullptr, 99, 2,
                                                  const_cast<char **>(argv.data())));
    EXPECT_STREQ("\"C:\\Java\\bin\\javaw.exe\" -jar \"%s\" 100%% \"a b\"", line.data());
}

TEST(FinalCommandLine, StrpBounds)
{
    const char *commandLine = "\"C:\\J\\javaw.exe\" [%s]";
    const char *path = "C:\\T\\f.jar";  // 10 characters
    std::vector<const char *> argv = {"Tool.exe"};
    char **args = const_cast<char **>(argv.data());
    struct Case {
        // Valid values run from 0 to the length of the path, both included: 10 removes the whole
        // path and leaves "[]", 11 is refused. The extremes of int check that the comparison holds
        // for negative and very large values.
        int strp;
        int result;
        const char *expected;
    } cases[] = {
        {0, FINAL_LINE_OK, "\"C:\\J\\javaw.exe\" [C:\\T\\f.jar]"},
        {4, FINAL_LINE_OK, "\"C:\\J\\javaw.exe\" [C:\\T\\f]"},
        {10, FINAL_LINE_OK, "\"C:\\J\\javaw.exe\" []"},
        {11, FINAL_LINE_STRP_OUT_OF_RANGE, ""},
        {-1, FINAL_LINE_STRP_OUT_OF_RANGE, ""},
        {2147483647, FINAL_LINE_STRP_OUT_OF_RANGE, ""},
        {-2147483647 - 1, FINAL_LINE_STRP_OUT_OF_RANGE, ""},
    };
    for (const Case &c : cases) {
        size_t capacity = finalCommandLineCapacity(commandLine, 1, args);
        // The filler leaves no NUL in the buffer, so an empty string after a refusal shows that
        // the function wrote the terminator itself.
        std::vector<char> line(capacity, 'x');
        EXPECT_EQ(c.result, formFinalCommandLine(line.data(), capacity, commandLine, path, c.strp, 1, args))
            << "strp " << c.strp;
        EXPECT_STREQ(c.expected, line.data()) << "strp " << c.strp;
    }
}

TEST(FinalCommandLine, StrpCountsCharactersNotBytes)
{
    // A path in UTF-8 with characters of two, three and four bytes at its end:
    // each step of strp takes one whole character off.
    const char *commandLine = "\"C:\\J\\javaw.exe\" [%s]";
    const std::string folder = "C:\\\xd0\x9e\xd1\x82\\";  // C:\ and a Cyrillic folder of two letters
    // The path is 8 + 2 + 3 + 4 = 17 bytes but 9 characters. A strp of 1 removes four bytes, and
    // 10 is already out of range although 17 bytes are there.
    const std::string path = folder + "\xc3\xa9\xe6\xb5\x8b\xf0\x9f\x98\x80";
    std::vector<const char *> argv = {"Tool.exe"};
    char **args = const_cast<char **>(argv.data());
    struct Case {
        int strp;
        int result;
        std::string kept;
    } cases[] = {
        {0, FINAL_LINE_OK, path},
        {1, FINAL_LINE_OK, folder + "\xc3\xa9\xe6\xb5\x8b"},
        {2, FINAL_LINE_OK, folder + "\xc3\xa9"},
        {3, FINAL_LINE_OK, folder},
        {4, FINAL_LINE_OK, "C:\\\xd0\x9e\xd1\x82"},
        {5, FINAL_LINE_OK, "C:\\\xd0\x9e"},
        {9, FINAL_LINE_OK, ""},  // C, :, \, two letters, \, three characters
        {10, FINAL_LINE_STRP_OUT_OF_RANGE, ""},
    };
    for (const Case &c : cases) {
        size_t capacity = finalCommandLineCapacity(commandLine, 1, args);
        std::vector<char> line(capacity, 'x');
        EXPECT_EQ(c.result, formFinalCommandLine(line.data(), capacity, commandLine, path.c_str(), c.strp, 1, args))
            << "strp " << c.strp;
        std::string expected = c.result == FINAL_LINE_OK ? "\"C:\\J\\javaw.exe\" [" + c.kept + "]" : "";
        EXPECT_EQ(expected, std::string(line.data())) << "strp " << c.strp;
    }
}

TEST(FinalCommandLine, InsertedPathGetsRoomFor512CharactersOfThreeBytes)
{
    // The template's own "%s" plus 1,536 bytes (512 characters in UTF-8) is
    // the room for the path.
    const char *commandLine = "\"C:\\J\\javaw.exe\" %s";
    std::vector<const char *> argv = {"Tool.exe", "keep me"};
    char **args = const_cast<char **>(argv.data());
    size_t capacity = finalCommandLineCapacity(commandLine, 2, args);
    std::string cjk512;
    // 512 times three bytes is 1,536, two less than the room, because the bytes of the replaced
    // "%s" count as well.
    for (int i = 0; i < 512; i++) cjk512 += "\xe6\xb5\x8b";
    std::vector<char> wide(capacity);
    ASSERT_EQ(FINAL_LINE_OK, formFinalCommandLine(wide.data(), capacity, commandLine, cjk512.c_str(), 0, 2, args));
    EXPECT_EQ("\"C:\\J\\javaw.exe\" " + cjk512 + " \"keep me\"", std::string(wide.data()));
    std::string fits(3 * 512 + 2, 'p');
    std::string tooLong(3 * 512 + 3, 'p');
    std::vector<char> line(capacity);
    ASSERT_EQ(FINAL_LINE_OK, formFinalCommandLine(line.data(), capacity, commandLine, fits.c_str(), 0, 2, args));
    EXPECT_EQ("\"C:\\J\\javaw.exe\" " + fits + " \"keep me\"", std::string(line.data()));
    // With a path of 1,538 bytes the line fills its buffer up to the NUL, so for these arguments
    // the capacity has no slack. One more byte in the path must be refused.
    EXPECT_EQ(capacity - 1, strlen(line.data()));
    EXPECT_EQ(FINAL_LINE_PATH_TOO_LONG,
              formFinalCommandLine(line.data(), capacity, commandLine, tooLong.c_str(), 0, 2, args));
    // The buffer still held the previous good line, so this shows that a refusal clears it.
    EXPECT_STREQ("", line.data());
    // Two placeholders with a long path: the second insertion does not fit.
    const char *twice = "\"C:\\J\\javaw.exe\" %s %s";
    // The 1,536 bytes are allowed once for the template, not once per placeholder. Both "%s"
    // together have 4 + 1,536 = 1,540 bytes, while two paths of 800 need 1,600.
    capacity = finalCommandLineCapacity(twice, 1, args);
    line.assign(capacity, 0);
    std::string half(800, 'h');
    EXPECT_EQ(FINAL_LINE_PATH_TOO_LONG, formFinalCommandLine(line.data(), capacity, twice, half.c_str(), 0, 1, args));
}

TEST(BuildCommandLine, TheConsoleLaunchersJavaExe)
{
    struct Case {
        const char *folder;
        // The calls that leave this argument out get javaw.exe.
        const char *program;
        const char *expected;
    } cases[] = {
        {"C:\\Java\\bin", "java.exe", "\"C:\\Java\\bin\\java.exe\" -jar \"%s\""},
        {"C:\\Java\\bin\\", "java.exe", "\"C:\\Java\\bin\\java.exe\" -jar \"%s\""},
        {"C:\\java.exe\\bin", "java.exe", "\"C:\\java.exe\\bin\\java.exe\" -jar \"%s\""},
        {"C:\\javaw.exe x\\bin", "javaw.exe", "\"C:\\javaw.exe x\\bin\\javaw.exe\" -jar \"%s\""},
    };
    for (const Case &c : cases) {
        char buffer[256];
        strcpy(buffer, c.folder);
        ASSERT_EQ(1, buildCommandLine(buffer, sizeof buffer, "-jar \"%s\"", c.program)) << c.folder;
        EXPECT_STREQ(c.expected, buffer);
        // The folder may itself contain the program's name, even followed by a blank as in
        // "C:\javaw.exe x\bin". The prefix must end after the closing quote, here at 31
        // characters, not at the first match of the name.
        EXPECT_EQ(strlen(buffer) - strlen("-jar \"%s\""), commandLinePrefixLength(buffer)) << buffer;
    }
    // "\"C:\\j\\java.exe\" ab" is 18 characters.
    char exact[19] = "C:\\j";
    EXPECT_EQ(1, buildCommandLine(exact, sizeof exact, "ab", "java.exe"));
    char shortBuffer[18] = "C:\\j";
    EXPECT_EQ(0, buildCommandLine(shortBuffer, sizeof shortBuffer, "ab", "java.exe"));
    EXPECT_STREQ("C:\\j", shortBuffer);
}

// The option files' arguments stand between javaw.exe and the template, so
// the template's -jar "%s" and the user's arguments still come last; the
// platform's reader gives each back as one argument.
TEST(FinalCommandLine, OptionsBeforeTheTemplate)
{
    const char *commandLine = "\"C:\\jre\\bin\\javaw.exe\" -jar \"%s\"";
    const char *path = "C:\\T\\Tool_Numo\\1-0\\temp file.jar";
    std::vector<const char *> argv = {"Tool.exe", "two words"};
    char **args = const_cast<char **>(argv.data());
    struct Case {
        // This text is already quoted and ends with the blank that separates it from the template;
        // an empty string adds nothing. It is copied as it stands, so "%s", "%%" and "${exedir}"
        // in it are not expanded, unlike those of the template.
        const char *options;
        std::vector<std::string> split;
    } cases[] = {
        {"", {"C:\\jre\\bin\\javaw.exe", "-jar", path, "two words"}},
        {"-Xmx4g ", {"C:\\jre\\bin\\javaw.exe", "-Xmx4g", "-jar", path, "two words"}},
        {"-Xmx4g \"-Dtitle=My App\" \"-Dq=say \\\"hi\\\"\" -Dp=100%s%% -Dv=${exedir} ",
         {"C:\\jre\\bin\\javaw.exe", "-Xmx4g", "-Dtitle=My App", "-Dq=say \"hi\"", "-Dp=100%s%%", "-Dv=${exedir}",
          "-jar", path, "two words"}},
    };
    for (const Case &c : cases) {
        size_t capacity = finalCommandLineCapacity(commandLine, 2, args, c.options);
        std::vector<char> line(capacity, 'x');
        ASSERT_EQ(FINAL_LINE_OK, formFinalCommandLine(line.data(), capacity, commandLine, path, 0, 2, args, nullptr,
                                                      c.options))
            << c.options;
        // splitCommandLine keeps the program as the first argument, so its place before the
        // options is checked too.
        EXPECT_EQ(c.split, splitCommandLine(line.data())) << line.data();
    }
    // Without an extracted path the template stands as it is, after the options.
    size_t capacity = finalCommandLineCapacity(commandLine, 1, args, "-Xss2m ");
    std::vector<char> line(capacity, 'x');
    ASSERT_EQ(FINAL_LINE_OK,
              formFinalCommandLine(line.data(), capacity, commandLine, nullptr, 0, 1, args, nullptr, "-Xss2m "));
    EXPECT_STREQ("\"C:\\jre\\bin\\javaw.exe\" -Xss2m -jar \"%s\"", line.data());
}

TEST(FinalCommandLine, OptionsCountAgainstTheRoom)
{
    // A capacity made without the options leaves no room for them: the line
    // is refused whole, never cut.
    const char *commandLine = "\"C:\\jre\\bin\\javaw.exe\" -jar \"%s\"";
    // The options must be longer than the 1,536 bytes kept for the path. Shorter ones could fit
    // into the part that a short path such as C:\a.jar leaves unused, and the line would not be
    // refused.
    std::string options(2000, 'o');
    options += ' ';
    std::vector<const char *> argv = {"Tool.exe"};
    char **args = const_cast<char **>(argv.data());
    size_t capacity = finalCommandLineCapacity(commandLine, 1, args);
    std::vector<char> line(capacity, 'x');
    EXPECT_NE(FINAL_LINE_OK, formFinalCommandLine(line.data(), capacity, commandLine, "C:\\a.jar", 0, 1, args,
                                                  nullptr, options.c_str()));
    EXPECT_STREQ("", line.data());
    capacity = finalCommandLineCapacity(commandLine, 1, args, options.c_str());
    // The capacity has grown, so the buffer is resized along with it before the second attempt.
    line.assign(capacity, 'x');
    EXPECT_EQ(FINAL_LINE_OK, formFinalCommandLine(line.data(), capacity, commandLine, "C:\\a.jar", 0, 1, args,
                                                  nullptr, options.c_str()));
    EXPECT_EQ(std::string("\"C:\\jre\\bin\\javaw.exe\" ") + options + "-jar \"C:\\a.jar\"", line.data());
}
