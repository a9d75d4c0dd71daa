// The install folder made from the chosen folder and jdir: the separators come
// from jdir alone.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include <shlobj.h>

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

namespace {

// What a window received: message, wParam, lParam of each BFFM_SETSELECTIONA.
struct Received {
    int count = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
Received received;

LRESULT CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BFFM_SETSELECTIONA) {
        received.count++;
        received.wParam = wParam;
        received.lParam = lParam;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND recordingWindow()
{
    WNDCLASSA cls = {};
    cls.lpfnWndProc = recordingProc;
    cls.hInstance = GetModuleHandleA(NULL);
    cls.lpszClassName = "QuillPreselectTest";
    RegisterClassA(&cls);
    return CreateWindowA("QuillPreselectTest", "", 0, 0, 0, 10, 10, HWND_MESSAGE, NULL, cls.hInstance, NULL);
}

}  // namespace

TEST(FolderBrowser, PreselectFolderSelectsTheDataOnceInitialised)
{
    HWND window = recordingWindow();
    ASSERT_NE((HWND)NULL, window);
    static char folder[] = "C:\\Program Files";
    received = Received();

    // Other notifications of the browser leave the selection alone.
    EXPECT_EQ(0, preselectFolder(window, BFFM_SELCHANGED, 0, (LPARAM)folder));
    EXPECT_EQ(0, preselectFolder(window, BFFM_VALIDATEFAILEDA, 0, (LPARAM)folder));
    EXPECT_EQ(0, received.count);

    EXPECT_EQ(0, preselectFolder(window, BFFM_INITIALIZED, 0, (LPARAM)folder));
    EXPECT_EQ(1, received.count);
    EXPECT_EQ((WPARAM)TRUE, received.wParam) << "wParam TRUE: lParam is a path text";
    EXPECT_EQ((LPARAM)folder, received.lParam);
    DestroyWindow(window);
}

TEST(FolderBrowser, StartFolderFollowsWhetherTheUserCanBeElevated)
{
    EXPECT_STREQ("%ProgramW6432%", browserStartFolder(1));
    EXPECT_STREQ("%LOCALAPPDATA%\\Programs", browserStartFolder(0));
}
