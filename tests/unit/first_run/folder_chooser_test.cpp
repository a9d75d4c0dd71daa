// The install folder made from the chosen folder and jdir: the separators come
// from jdir alone.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "ui/folder_chooser.h"

TEST(InstallSubfolder, SeparatorTable)
{
    struct Case {
        const char *chosen;
        const char *jdir;
        const char *expected;
    } cases[] = {
        {"C:\\Programs", "\\Bracken", "C:\\Programs\\Bracken\\"},
        {"C:\\Programs", "Bracken\\", "C:\\Programs\\Bracken\\"},
        {"C:\\Programs", "Bracken", "C:\\Programs\\Bracken\\"},
        {"C:\\Programs", "\\Bracken\\", "C:\\Programs\\Bracken\\"},
        {"C:\\Programs", "", "C:\\Programs\\"},
        {"C:\\Programs", "\\", "C:\\Programs\\"},
        {"C:\\Program Files", "\\Bracken", "C:\\Program Files\\Bracken\\"},
        // The drive root: the rule does not look at how the folder ends.
        {"C:\\", "\\Bracken", "C:\\\\Bracken\\"},
        {"C:\\", "Bracken", "C:\\\\Bracken\\"},
        {"C:\\", "", "C:\\\\"},
        {"C:\\Programs", "\\Quill Autodeployer", "C:\\Programs\\Quill Autodeployer\\"},
        {"C:\\Programs", "a\\b", "C:\\Programs\\a\\b\\"},
    };
    for (const Case &c : cases) {
        char folder[64];
        strcpy(folder, c.chosen);
        int fit = appendInstallSubfolder(folder, sizeof folder, c.jdir);
        EXPECT_EQ(1, fit) << c.chosen << " + " << c.jdir;
        EXPECT_STREQ(c.expected, folder) << "chosen <" << c.chosen << "> jdir <" << c.jdir << "> got <" << folder
                                         << ">";
    }
}

TEST(InstallSubfolder, ExactFitAndOverflow)
{
    // "C:\P" + "\" + "Bracken" + "\" is 13 characters: 14 bytes fit, 13 do not.
    char folder[14];
    strcpy(folder, "C:\\P");
    EXPECT_EQ(1, appendInstallSubfolder(folder, 14, "Bracken"));
    EXPECT_STREQ("C:\\P\\Bracken\\", folder);

    strcpy(folder, "C:\\P");
    EXPECT_EQ(0, appendInstallSubfolder(folder, 13, "Bracken"));
    EXPECT_STREQ("C:\\P", folder) << "got <" << folder << ">";
}

TEST(InstallSubfolder, LongestChoiceWithLongestJdirFitsInstallPath)
{
    // What the launcher can meet: a MAX_PATH folder and a 255-character jdir
    // without any backslash of its own, in a buffer sized like installPath.
    static char folder[33024];
    std::string chosen = "C:\\" + std::string(MAX_PATH - 4, 'f');
    std::string jdir(255, 'j');
    strcpy(folder, chosen.c_str());
    EXPECT_EQ(1, appendInstallSubfolder(folder, sizeof folder, jdir.c_str()));
    EXPECT_EQ(chosen.size() + 1 + jdir.size() + 1, strlen(folder));
    EXPECT_EQ('\\', folder[strlen(folder) - 1]);
}

TEST(FolderBrowser, Prompt)
{
    EXPECT_STREQ("Please choose where to download the JRE.\r\nA sub-folder will be automatically created.\r\n"
                 "If you don't care, please leave as default and press OK.",
                 FOLDER_BROWSER_PROMPT);
}
