// The consent question and the installer copy's parameters.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "launcher/elevate.h"
#include "tests/unit/support/command_line_split.h"

namespace {

LaunchConfig consentConfig(const char *name, int jmaxMajor, int jmaxMinor, const char *host)
{
    LaunchConfig cfg = {};
    strcpy(cfg.name, name);
    cfg.jminMajor = 1;
    cfg.jminMinor = 8;
    cfg.jmaxMajor = jmaxMajor;
    cfg.jmaxMinor = jmaxMinor;
    strcpy(cfg.host, host);
    strcpy(cfg.path, "/Deployment/jre_win_x64.zip?appName=Numo&arch=win64&appHash=1");
    return cfg;
}

}  // namespace

TEST(ConsentQuestion, TwoAndFourNumbers)
{
    struct Case {
        const char *name;
        int jmaxMajor, jmaxMinor;
        const char *host;
        const char *expected;
    } cases[] = {
        {"Numo", -1, -1, "dl.example.org",
         "Numo requires a JRE version of at least 1.8,\r\nbut it does not seem to be installed already.\r\n"
         "It will be downloaded from dl.example.org.\r\nIs this OK?"},
        {"Numo", 11, 0, "127.0.0.9",
         "Numo requires a JRE version between 1.8 and 11.0,\r\nbut it does not seem to be installed already.\r\n"
         "It will be downloaded from 127.0.0.9.\r\nIs this OK?"},
        // jmax minor -1 is an ordinary number; only jmax major -1 drops the bound.
        {"My App", 11, -1, "h",
         "My App requires a JRE version between 1.8 and 11.-1,\r\nbut it does not seem to be installed already.\r\n"
         "It will be downloaded from h.\r\nIs this OK?"},
        // A percent sign in the name is text, not a format.
        {"50%s off", -1, 3, "h",
         "50%s off requires a JRE version of at least 1.8,\r\nbut it does not seem to be installed already.\r\n"
         "It will be downloaded from h.\r\nIs this OK?"},
    };
    for (const Case &c : cases) {
        LaunchConfig cfg = consentConfig(c.name, c.jmaxMajor, c.jmaxMinor, c.host);
        char question[1024];
        EXPECT_EQ(1, formatConsentQuestion(question, sizeof question, &cfg));
        EXPECT_STREQ(c.expected, question);
    }
}

TEST(ConsentQuestion, LongestSettingsFit)
{
    LaunchConfig cfg = consentConfig(std::string(63, 'n').c_str(), -2147483647 - 1, -2147483647 - 1,
                                     std::string(255, 'h').c_str());
    cfg.jminMajor = cfg.jminMinor = -2147483647 - 1;
    char question[1024];
    EXPECT_EQ(1, formatConsentQuestion(question, sizeof question, &cfg));
    EXPECT_NE(nullptr, strstr(question, (std::string(255, 'h') + ".\r\nIs this OK?").c_str())) << question;
}

TEST(InstallerParameters, TextAndWhatTheCopyReceives)
{
    struct Case {
        const char *folder;
        const char *parameters;
    } cases[] = {
        {"C:\\Program Files\\Bracken\\", "_installJRE_ \"C:\\Program Files\\Bracken\\\\\""},
        {"C:\\Programs\\", "_installJRE_ \"C:\\Programs\\\\\""},
        {"C:\\\\Bracken\\", "_installJRE_ \"C:\\\\Bracken\\\\\""},
        {"D:\\a b\\c  d\\", "_installJRE_ \"D:\\a b\\c  d\\\\\""},
        {"C:\\100%\\%PATH%\\", "_installJRE_ \"C:\\100%\\%PATH%\\\\\""},
        // A drive root with an empty jdir ends with two backslashes: both are
        // doubled, so the closing quote stays a quote.
        {"C:\\\\", "_installJRE_ \"C:\\\\\\\\\""},
        // No trailing backslash (not produced by the chooser): quoted as it is.
        {"C:\\Programs", "_installJRE_ \"C:\\Programs\""},
    };
    for (const Case &c : cases) {
        char parameters[INSTALLER_PARAMETERS_CAPACITY];
        EXPECT_EQ(1, formatInstallerParameters(parameters, sizeof parameters, c.folder)) << c.folder;
        EXPECT_STREQ(c.parameters, parameters);
        std::vector<std::string> args = splitCommandLine(std::string("Numo.exe ") + parameters);
        ASSERT_EQ(3u, args.size()) << parameters;
        EXPECT_EQ("_installJRE_", args[1]);
        EXPECT_EQ(c.folder, args[2]) << "parameters <" << parameters << "> gave <" << args[2] << ">";
    }
}

TEST(InstallerParameters, FiveHundredTwelveByteLimit)
{
    // "_installJRE_ \"" is 14 bytes, the extra backslash and the quote 2, the
    // NUL 1: a folder of 495 characters ending with a backslash is the longest.
    struct Case {
        size_t folderLength;
        int fits;
    } cases[] = {{494, 1}, {495, 1}, {496, 0}, {600, 0}};
    for (const Case &c : cases) {
        std::string folder = "C:\\" + std::string(c.folderLength - 4, 'x') + "\\";
        ASSERT_EQ(c.folderLength, folder.size());
        char parameters[INSTALLER_PARAMETERS_CAPACITY];
        memset(parameters, '#', sizeof parameters);
        int fit = formatInstallerParameters(parameters, sizeof parameters, folder.c_str());
        EXPECT_EQ(c.fits, fit) << "folder of " << c.folderLength << " characters";
        if (fit) {
            EXPECT_EQ(c.folderLength + 16, strlen(parameters));
            EXPECT_EQ(std::string("_installJRE_ \"") + folder + "\\\"", parameters);
        } else {
            EXPECT_STREQ("", parameters) << "a refused folder leaves no partial text";
        }
    }
}

TEST(UserCanElevate, WinesUserIsAnAdministrator)
{
    // Wine gives every process a token holding the Administrators group, so
    // the standard user's answer (0) cannot be produced here; the folder the
    // browser opens on for each answer is checked in the ui tests.
    EXPECT_EQ(1, userCanElevate());
}
