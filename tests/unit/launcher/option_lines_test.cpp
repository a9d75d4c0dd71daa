// The text of option files: the whole-file check, the walk over lines, what
// each option becomes, who may own the machine's file, and the three paths.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "launcher/option_files.h"
#include "launcher/option_lines.h"

// Feeds literal bytes and texts to the option file functions and compares what comes back, mostly
// row by row from tables. The steps are tested apart: the check of a whole file as UTF-8 without
// NUL, the split into trimmed, numbered lines, the choice of lines to pass over, and the verdict
// on an option. The line walk keeps its position in an OptionLines that must be started before the
// first line is asked for. Owner and path rules are tested on plain strings, so no file or account
// is needed.
TEST(OptionFileText, Utf8WithoutNulOnly)
{
    // badLine counts from 1 and is compared only when text is 0; the 0 in the accepted rows is a
    // filler.
    struct Case {
        std::string bytes;
        int text;
        int badLine;
    } cases[] = {
        {"", 1, 0},
        {"-Xmx4g\n", 1, 0},
        {"\xEF\xBB\xBF-Dname=J\xC3\xBCrgen \xE5\xB1\xB1\xE7\x94\xB0\r\n", 1, 0},
        {"-Demoji=\xF0\x9F\x98\x80", 1, 0},
        {"-Da\n-Db=J\xFCrgen\n", 0, 2},                 // Latin-1
        {"-Da\n\n\n-Dslash=\xC0\xAF", 0, 4},            // overlong
        {std::string("-Da=1\n-Db\0\n", 11), 0, 2},      // NUL
        {"-Dcut=\xE2\x82", 0, 1},                       // cut at the end
        {"\x80-Da", 0, 1},                              // lone continuation byte
        {"-Dsurrogate=\xED\xA0\x80", 0, 1},             // UTF-16 surrogate
        {"-Dhigh=\xF4\x90\x80\x80", 0, 1},              // above U+10FFFF
    };
    for (const Case &c : cases) {
        int badLine = 0;
        EXPECT_EQ(c.text, isOptionFileText(c.bytes.data(), c.bytes.size(), &badLine)) << c.bytes;
        if (!c.text) {
            EXPECT_EQ(c.badLine, badLine) << c.bytes;
        }
    }
}

// Runs the walk to its end and copies out each line. Numbers are appended, not replaced, so the
// caller passes an empty vector.
static std::vector<std::string> linesOf(const std::string &bytes, std::vector<int> *numbers)
{
    OptionLines lines;
    startOptionLines(&lines, bytes.data(), bytes.size());
    std::vector<std::string> out;
    const char *text = nullptr;
    size_t length = 0;
    while (nextOptionLine(&lines, &text, &length)) {
        out.push_back(std::string(text, length));
        // The walk updates number as it hands out a line, so it has to be read before the next
        // call.
        numbers->push_back(lines.number);
    }
    return out;
}

TEST(OptionFileLines, BomCrLfAndBlanksAtTheEnds)
{
    // A line feed ends a line and does not open another: "-a\n" is one line and "\n\n" is two
    // empty ones. Blank lines inside are still handed out, so "-a\n\n-b" gives three.
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"-Xmx4g", {"-Xmx4g"}},
        {"-Xmx4g\n", {"-Xmx4g"}},
        {"-a\r\n-b\r\n", {"-a", "-b"}},
        {"-a\n\n-b", {"-a", "", "-b"}},
        {"\xEF\xBB\xBF-a\n", {"-a"}},
        {"\xEF\xBB\xBF", {}},
        {"  -Dtitle=My Big App \t\r\n", {"-Dtitle=My Big App"}},
        {"\t# comment\n", {"# comment"}},
        {"-a\r", {"-a"}},
        {"-a\r\r\n", {"-a"}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF-a", {"\xEF\xBB\xBF-a"}},  // only the first mark is one
        {"\n\n", {"", ""}},
    };
    for (const Case &c : cases) {
        std::vector<int> numbers;
        EXPECT_EQ(c.lines, linesOf(c.bytes, &numbers)) << c.bytes;
        // Numbers run 1, 2, 3 without gaps, blank and comment lines included, so they match the
        // lines of the file.
        for (size_t i = 0; i < numbers.size(); i++) EXPECT_EQ((int)i + 1, numbers[i]) << c.bytes;
    }
}

// Only an empty line or a # in the first place makes a line quiet; a later # belongs to the
// option. Indented comments need no row here, because the walk has already trimmed "\t# comment"
// to "# comment".
TEST(OptionFileLines, QuietLines)
{
    EXPECT_EQ(1, isQuietOptionLine("", 0));
    EXPECT_EQ(1, isQuietOptionLine("# -Xmx4g", 8));
    EXPECT_EQ(1, isQuietOptionLine("#", 1));
    EXPECT_EQ(0, isQuietOptionLine("-Xmx4g # not a comment", 22));
    EXPECT_EQ(0, isQuietOptionLine("x", 1));
}

// A refused name must match whole and in its letter case, and then end or be followed by a space,
// tab or equals sign. So "-jar=C:\\other.jar" is refused, while "-jarx" and "-mx64m" pass although
// they begin with "-jar" and "-m".
TEST(OptionVerdicts, OnlyWhatReplacesTheApplicationIsRefused)
{
    struct Case {
        const char *option;
        int verdict;
    } cases[] = {
        {"-Xmx4g", OPTION_TAKEN},
        {"-Dfile.encoding=UTF-8", OPTION_TAKEN},
        {"-XX:MaxRAMPercentage=50", OPTION_TAKEN},
        {"-javaagent:C:\\a.jar", OPTION_TAKEN},
        {"--module-path=C:\\mods", OPTION_TAKEN},
        {"--add-modules=ALL", OPTION_TAKEN},
        {"-mx64m", OPTION_TAKEN},
        {"-jarx", OPTION_TAKEN},
        {"-cpx", OPTION_TAKEN},
        {"-", OPTION_TAKEN},
        {"-JAR", OPTION_TAKEN},  // the runtime knows no such option
        {"", OPTION_NO_DASH},
        {"Xmx4g", OPTION_NO_DASH},
        {" -Xmx4g", OPTION_NO_DASH},
        {"\xE2\x80\x93Xmx4g", OPTION_NO_DASH},  // an en dash
        {"-jar", OPTION_REPLACES_APPLICATION},
        {"-jar C:\\other.jar", OPTION_REPLACES_APPLICATION},
        {"-jar\tC:\\other.jar", OPTION_REPLACES_APPLICATION},
        {"-jar=C:\\other.jar", OPTION_REPLACES_APPLICATION},
        {"-cp", OPTION_REPLACES_APPLICATION},
        {"-cp C:\\lib", OPTION_REPLACES_APPLICATION},
        {"-classpath", OPTION_REPLACES_APPLICATION},
        {"--class-path", OPTION_REPLACES_APPLICATION},
        {"--class-path=C:\\lib", OPTION_REPLACES_APPLICATION},
        {"-m", OPTION_REPLACES_APPLICATION},
        {"-m app/app.Main", OPTION_REPLACES_APPLICATION},
        {"--module", OPTION_REPLACES_APPLICATION},
        {"--module=app/app.Main", OPTION_REPLACES_APPLICATION},
    };
    for (const Case &c : cases) EXPECT_EQ(c.verdict, judgeOption(c.option)) << "<" << c.option << ">";
}

// SIDs are compared as whole texts. "S-1-5-32-5440" begins with the Administrators' SID and
// "S-1-5-21-1-2-3-100" is the start of this user's, yet neither is accepted.
TEST(MachineFileOwner, AdministratorsOrThisUser)
{
    const char *self = "S-1-5-21-1-2-3-1001";
    struct Case {
        const char *owner;
        const char *self;
        int trusted;
    } cases[] = {
        {"S-1-5-32-544", self, 1},
        {"S-1-5-18", self, 1},
        {"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", self, 1},
        {"S-1-5-21-1-2-3-1001", self, 1},
        {"S-1-5-21-1-2-3-1002", self, 0},   // another user of the machine
        {"S-1-5-32-545", self, 0},          // Users
        {"S-1-1-0", self, 0},               // Everyone
        {"S-1-5-11", self, 0},              // Authenticated Users
        {"S-1-5-32-5440", self, 0},
        {"S-1-5-21-1-2-3-100", self, 0},
        {"", "", 0},                        // this user unknown: no match by empty text
        {"S-1-5-21-1-2-3-1001", "", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(c.trusted, isTrustedOwner(c.owner, c.self)) << c.owner;
}

TEST(OptionFilePaths, ThreePlaces)
{
    OptionFilePaths paths;
    // The roaming folder ends in a backslash and the others do not; the results have single
    // separators either way. Only the first two places get a subfolder with the application's
    // name.
    formOptionFilePaths(&paths, "C:\\ProgramData", "C:\\Users\\J\xC3\xBCrgen\\AppData\\Roaming\\", "C:\\Apps\\Numo",
                        "Numo");
    EXPECT_STREQ("C:\\ProgramData\\Numo\\Numo.options", paths.machine);
    EXPECT_STREQ("C:\\Users\\J\xC3\xBCrgen\\AppData\\Roaming\\Numo\\Numo.options", paths.user);
    EXPECT_STREQ("C:\\Apps\\Numo\\Numo.options", paths.beside);

    // A folder that is not there, or too long for a path, gives no file.
    std::string longFolder = "C:\\" + std::string(sizeof paths.user, 'a');
    // The same struct is filled again, so the empty results also show that text from the call
    // before does not linger. "C:\\" keeps its one backslash.
    formOptionFilePaths(&paths, "", longFolder.c_str(), "C:\\", "Numo");
    EXPECT_STREQ("", paths.machine);
    EXPECT_STREQ("", paths.user);
    EXPECT_STREQ("C:\\Numo.options", paths.beside);
    // A lone backslash counts as no folder, unlike the drive root above.
    formOptionFilePaths(&paths, "\\", "C:\\U", "", "Numo");
    EXPECT_STREQ("", paths.machine);
    EXPECT_STREQ("", paths.beside);
    EXPECT_STREQ("C:\\U\\Numo\\Numo.options", paths.user);
}
