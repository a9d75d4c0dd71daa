#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "launcher/command_line.h"
#include "launcher/template_variables.h"

namespace {

// Real variables of this process's environment, set for the tests.
struct Environment {
    Environment()
    {
        SetEnvironmentVariableA("QUILL_TEST_HOME", "C:\\Users\\ann\\AppData\\Roaming");
        SetEnvironmentVariableA("QUILL_TEST_PERCENT", "100%s %% ${exedir}");
        SetEnvironmentVariableA("QUILL_TEST_SPACE", "a b");
        SetEnvironmentVariableA("QUILL_TEST_UNSET", NULL);
        SetEnvironmentVariableA("QUILL_TEST_SLASH", "C:\\data\\");
    }
    ~Environment()
    {
        for (const char *name : {"QUILL_TEST_HOME", "QUILL_TEST_PERCENT", "QUILL_TEST_SPACE", "QUILL_TEST_LONG",
                                 "QUILL_TEST_SLASH"})
            SetEnvironmentVariableA(name, NULL);
    }
};

const TemplateVariables numo = {"C:\\Apps\\Numo", "Numo"};

}  // namespace

TEST(TemplateVariables, Table)
{
    Environment environment;
    const char *path = "C:\\T\\Tool_Numo\\temp file.jar";
    struct Case {
        const char *templ;
        bool withPath;
        const char *expected;
    } cases[] = {
        // Each variable.
        {"-jar ${exedir}\\app.jar", false, "-jar C:\\Apps\\Numo\\app.jar"},
        {"-Dname=${exename}", false, "-Dname=Numo"},
        {"-Dhome=\"${env:QUILL_TEST_HOME}\"", false, "-Dhome=\"C:\\Users\\ann\\AppData\\Roaming\""},
        {"${exedir}${exename}${env:QUILL_TEST_SPACE}", false, "C:\\Apps\\NumoNumoa b"},
        // Unset variables give nothing.
        {"[${env:QUILL_TEST_UNSET}]", false, "[]"},
        {"[${env:QUILL_TEST_UNSET}${env:QUILL_TEST_ALSO_UNSET}]", false, "[]"},
        // A value is copied as it is: nothing in it is expanded.
        {"${env:QUILL_TEST_PERCENT}", true, "100%s %% ${exedir}"},
        // Unknown forms and names in another case stay as they are.
        {"${unknown} x", false, "${unknown} x"},
        {"${EXEDIR}", false, "${EXEDIR}"},
        {"${env:}", false, "${env:}"},
        {"${}", false, "${}"},
        {"${ exedir}", false, "${ exedir}"},
        {"${${exedir}}", false, "${${exedir}}"},
        // Unclosed: "${" stays and the rest is expanded as usual.
        {"${exedir", false, "${exedir"},
        {"-Da=${ -jar \"%s\"", true, "-Da=${ -jar \"C:\\T\\Tool_Numo\\temp file.jar\""},
        {"${exename}${", false, "Numo${"},
        // Dollar signs and braces alone.
        {"$ $x {exedir} $${exename}}", false, "$ $x {exedir} $Numo}"},
        // With the extracted path, %s and %% keep their meaning.
        {"-Dd=${exedir} -jar \"%s\" 100%% ${exename}%%s", true,
         "-Dd=C:\\Apps\\Numo -jar \"C:\\T\\Tool_Numo\\temp file.jar\" 100% Numo%s"},
        // Without one, they stand as they are; the variables are expanded.
        {"-jar \"%s\" 100%% ${exename}", false, "-jar \"%s\" 100%% Numo"},
        // A value's backslashes before a double quote are doubled, as the
        // inserted path's are, so that the quote still closes; elsewhere they stay.
        {"-Dd=\"${env:QUILL_TEST_SLASH}\" x", false, "-Dd=\"C:\\data\\\\\" x"},
        {"-Dd=${env:QUILL_TEST_SLASH}x \"${env:QUILL_TEST_SLASH}\\\"", false,
         "-Dd=C:\\data\\x \"C:\\data\\\\\""},
        {"\"${env:QUILL_TEST_SLASH}%s\"", true, "\"C:\\data\\C:\\T\\Tool_Numo\\temp file.jar\""},
        {"\"${exedir}\"", false, "\"C:\\Apps\\Numo\""},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        char buffer[512] = "\"C:\\jre\\java.exe\" ";
        ASSERT_EQ(1, appendExpandedTemplate(buffer, sizeof buffer, c.templ, c.withPath ? path : nullptr,
                                            c.withPath ? strlen(path) : 0, &numo))
            << "template <" << c.templ << ">";
        EXPECT_EQ(std::string("\"C:\\jre\\java.exe\" ") + c.expected, buffer) << "template <" << c.templ << ">";
    }
}

TEST(TemplateVariables, QuotedValuesCannotEndTheirQuotes)
{
    // Inside a quoted part each " of a value or of the path becomes \" with
    // the backslashes before it doubled; outside quotes it stays as it is.
    const char *hostile = "\" -javaagent:C:\\evil\\agent.jar -Dy=\"";
    const char *path = "C:\\T\\a\"b\\\"c.jar";  // C:\T\a"b\"c.jar
    struct Case {
        const char *value;
        const char *templ;
        const char *expected;
    } cases[] = {
        {hostile, "-Dapp.data=\"${env:QUILL_TEST_QUOTE}\\My App\"",
         "-Dapp.data=\"\\\" -javaagent:C:\\evil\\agent.jar -Dy=\\\"\\My App\""},
        // Backslashes before a quote in the value: 2n+1 of them, so the
        // runtime reads n backslashes and a quote.
        {"a\\\"b\\\\\"c", "\"${env:QUILL_TEST_QUOTE}\"", "\"a\\\\\\\"b\\\\\\\\\\\"c\""},
        // A value ending in a quote and backslashes before the closing quote.
        {"x\"\\", "\"${env:QUILL_TEST_QUOTE}\"", "\"x\\\"\\\\\""},
        // Outside quotes the template's author chose the splitting.
        {"a\"b", "-Dv=${env:QUILL_TEST_QUOTE}", "-Dv=a\"b"},
        // After the quotes closed again, and in a second quoted part.
        {"q\"", "\"a\" ${env:QUILL_TEST_QUOTE} \"${env:QUILL_TEST_QUOTE}\"", "\"a\" q\" \"q\\\"\""},
        // A quote of the template written as \" does not open quotes.
        {"q\"", "\\\"${env:QUILL_TEST_QUOTE}", "\\\"q\""},
        // The inserted path is treated the same.
        {"", "-jar \"%s\"", "-jar \"C:\\T\\a\\\"b\\\\\\\"c.jar\""},
    };
    for (const Case &c : cases) {
        SetEnvironmentVariableA("QUILL_TEST_QUOTE", c.value);
        char buffer[512] = "";
        ASSERT_EQ(1, appendExpandedTemplate(buffer, sizeof buffer, c.templ, path, strlen(path), &numo))
            << "template <" << c.templ << ">";
        EXPECT_STREQ(c.expected, buffer) << "template <" << c.templ << "> value <" << c.value << ">";
    }
    // The escapes take room too: a result that does not fit is refused whole.
    SetEnvironmentVariableA("QUILL_TEST_QUOTE", "\"\"\"\"");
    char small[10] = "";
    EXPECT_EQ(0, appendExpandedTemplate(small, sizeof small, "\"${env:QUILL_TEST_QUOTE}\"", nullptr, 0, &numo));
    EXPECT_STREQ("", small);
    char fits[11] = "";
    EXPECT_EQ(1, appendExpandedTemplate(fits, sizeof fits, "\"${env:QUILL_TEST_QUOTE}\"", nullptr, 0, &numo));
    EXPECT_STREQ("\"\\\"\\\"\\\"\\\"\"", fits);
    SetEnvironmentVariableA("QUILL_TEST_QUOTE", NULL);
}

TEST(TemplateVariables, WithoutVariablesTheFormsStay)
{
    char buffer[64] = "";
    ASSERT_EQ(1, appendExpandedTemplate(buffer, sizeof buffer, "${exedir} %s", "p", 1));
    EXPECT_STREQ("${exedir} p", buffer);
}

TEST(TemplateVariables, ValuesMustFitTheBuffer)
{
    Environment environment;
    // "<Numo>" is 6 characters: 7 bytes fit, 6 do not.
    char fits[7] = "";
    EXPECT_EQ(1, appendExpandedTemplate(fits, sizeof fits, "<${exename}>", nullptr, 0, &numo));
    EXPECT_STREQ("<Numo>", fits);
    char tooSmall[6] = "";
    EXPECT_EQ(0, appendExpandedTemplate(tooSmall, sizeof tooSmall, "<${exename}>", nullptr, 0, &numo));
    EXPECT_STREQ("", tooSmall) << "a refused expansion leaves the text as it was";
    // The environment's value, exactly fitting and one over.
    std::string home = "C:\\Users\\ann\\AppData\\Roaming";
    std::vector<char> exact(home.size() + 1, 'x');
    exact[0] = '\0';
    EXPECT_EQ(1, appendExpandedTemplate(exact.data(), exact.size(), "${env:QUILL_TEST_HOME}", nullptr, 0, &numo));
    EXPECT_EQ(home, exact.data());
    std::vector<char> oneShort(home.size(), 'x');
    strcpy(oneShort.data(), "ab");
    EXPECT_EQ(0, appendExpandedTemplate(oneShort.data(), oneShort.size(), "${env:QUILL_TEST_HOME}", nullptr, 0, &numo));
    EXPECT_STREQ("ab", oneShort.data());
}

TEST(TemplateVariables, FinalLineAndTheRoomOfTheValues)
{
    Environment environment;
    // The template's own form plus 1,536 bytes (512 characters of up to three
    // bytes) is the room of the values, as for the inserted path.
    const std::string form = "${env:QUILL_TEST_LONG}";
    const std::string java = "\"C:\\J\\java.exe\" ";
    const std::string both = java + "-Dh=${env:QUILL_TEST_HOME} -jar \"%s\" ${exename}";
    const std::string fits(1536 + form.size(), 'v'), over(1537 + form.size(), 'v');
    struct Case {
        std::string commandLine, longValue;
        const char *path;
        int result;
        std::string expected;
    } cases[] = {
        {both, "", "C:\\T\\x.jar", FINAL_LINE_OK,
         java + "-Dh=C:\\Users\\ann\\AppData\\Roaming -jar \"C:\\T\\x.jar\" Numo \"keep me\""},
        {both, "", nullptr, FINAL_LINE_OK, java + "-Dh=C:\\Users\\ann\\AppData\\Roaming -jar \"%s\" Numo \"keep me\""},
        {java + "-Dx=" + form, fits, nullptr, FINAL_LINE_OK, java + "-Dx=" + fits + " \"keep me\""},
        {java + "-Dx=" + form, over, nullptr, FINAL_LINE_TEMPLATE_TOO_LONG, ""},
        {java + "-Dx=" + form, over, "C:\\T\\a.jar", FINAL_LINE_TEMPLATE_TOO_LONG, ""},
        {java + "-Dx=" + form, std::string(32000, 'v'), nullptr, FINAL_LINE_TEMPLATE_TOO_LONG, ""},
    };
    std::vector<const char *> argv = {"Tool.exe", "keep me"};
    char **args = const_cast<char **>(argv.data());
    for (const Case &c : cases) {
        SetEnvironmentVariableA("QUILL_TEST_LONG", c.longValue.empty() ? NULL : c.longValue.c_str());
        size_t capacity = finalCommandLineCapacity(c.commandLine.c_str(), 2, args);
        std::vector<char> line(capacity, 'x');
        EXPECT_EQ(c.result, formFinalCommandLine(line.data(), capacity, c.commandLine.c_str(), c.path, 0, 2, args,
                                                 &numo))
            << c.commandLine.substr(0, 60) << " with a value of " << c.longValue.size() << " characters";
        EXPECT_EQ(c.expected, std::string(line.data()));
    }
}

// One option of an option file: only the ${...} forms change; %s, %% and
// the quotes are the option's own, and a value is never expanded again.
TEST(TemplateVariables, ExpandVariablesOnly)
{
    Environment environment;
    struct Case {
        const char *text;
        size_t capacity;
        int fits;
        const char *expected;
    } cases[] = {
        {"-Dhome=${env:QUILL_TEST_HOME}", 64, 1, "-Dhome=C:\\Users\\ann\\AppData\\Roaming"},
        {"-Dp=${env:QUILL_TEST_PERCENT}", 64, 1, "-Dp=100%s %% ${exedir}"},
        {"-Dd=${exedir}\\data \"${exename}\"", 64, 1, "-Dd=C:\\Apps\\Numo\\data \"Numo\""},
        {"-Dslash=\"${env:QUILL_TEST_SLASH}\"", 64, 1, "-Dslash=\"C:\\data\\\""},
        {"-Du=${env:QUILL_TEST_UNSET}.", 64, 1, "-Du=."},
        {"-Dk=${other} ${", 64, 1, "-Dk=${other} ${"},
        {"100%s %%", 64, 1, "100%s %%"},
        {"-Dn=${exename}", 9, 1, "-Dn=Numo"},
        {"-Dn=${exename}", 8, 0, ""},
        {"-Dk=${other}", 12, 0, ""},
        {"-Dh=${env:QUILL_TEST_HOME}", 20, 0, ""},
        {"", 1, 1, ""},
    };
    for (const Case &c : cases) {
        std::vector<char> out(c.capacity, 'x');
        EXPECT_EQ(c.fits, expandVariables(out.data(), c.capacity, c.text, &numo, "a test")) << c.text;
        EXPECT_STREQ(c.expected, out.data()) << c.text;
    }
}

TEST(TemplateVariables, TheProgramsOwnFolderAndName)
{
    // Start-up's split of the path Windows reports (launcher/startup.h).
    ProgramPaths program = {"C:\\Apps\\Numo Tool.exe", "C:\\Apps\\", "Numo Tool"};
    TemplateVariables variables;
    loadTemplateVariables(&program, &variables);
    EXPECT_STREQ("C:\\Apps", variables.exeDir) << "the folder without its backslash";
    EXPECT_STREQ("Numo Tool", variables.exeName);
}

TEST(TemplateVariables, KnownFormsAreFound)
{
    struct Case {
        const char *templ;
        int has;
    } cases[] = {
        {"-jar \"%s\"", 0}, {"${exedir}", 1}, {"x ${exename} y", 1}, {"${env:A}", 1}, {"${env:}", 0},
        {"${nope} ${exedir", 0}, {"${nope} ${exename}", 1}, {"", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(c.has, templateHasVariables(c.templ)) << c.templ;
}
