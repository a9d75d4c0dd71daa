// The install folder made from the chosen folder and jdir: the separators come
// from jdir alone.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include <windows.h>
#include <shlobj.h>

#include "common/user_texts.h"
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
    char prompt[TEXT_CAPACITY];
    formatUserTextIn(TEXT_LANGUAGE_ENGLISH, prompt, sizeof prompt, TEXT_FOLDER_PROMPT, nullptr, 0);
    EXPECT_STREQ("Please choose where to download the JRE.\r\nA sub-folder will be automatically created.\r\n"
                 "If you don't care, please leave as default and press OK.",
                 prompt);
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

namespace {

// A folder below the temporary folder, made from UTF-16 components; returns
// its path as UTF-16 (for the shell item) and as UTF-8 (what is expected).
struct MadeFolder {
    std::wstring wide;
    std::string utf8;
};

MadeFolder makeFolder(const std::vector<std::wstring> &components)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = std::wstring(temp) + L"quill_chooser_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path.c_str(), nullptr);
    for (const std::wstring &component : components) {
        path += L"\\" + component;
        CreateDirectoryW(path.c_str(), nullptr);
    }
    char utf8[4096];
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8, sizeof utf8, NULL, NULL);
    return {path, utf8};
}

std::wstring repeated(const wchar_t *piece, int times)
{
    std::wstring out;
    for (int i = 0; i < times; i++) out += piece;
    return out;
}

}  // namespace

// The shell's ANSI form (SHGetPathFromIDListA) writes at most MAX_PATH bytes;
// Wine 8 then hands back the path cut at 260 bytes and without its NUL, and
// Windows cannot give more than MAX_PATH bytes either: the last case needs
// the UTF-16 form.
TEST(FolderItemPath, NamesOfEveryScriptComeBackWhole)
{
    // The last case is a path of about 200 characters but some 600 bytes in
    // UTF-8: more than the MAX_PATH bytes of the shell's ANSI form.
    const std::vector<std::vector<std::wstring>> cases = {
        {L"Plain"},
        {L"\x041e\x0442\x0447\x0451\x0442"},                       // Cyrillic
        {L"\x03a9\x03bc\x03ad\x03b3\x03b1"},                       // Greek
        {L"\x6d4b\x8bd5\x6587\x4ef6\x5939"},                       // CJK
        {L"emoji \xd83d\xde00"},                                   // outside the BMP
        {repeated(L"\x6d4b", 60), repeated(L"\x8bd5", 60), repeated(L"\x5939", 50)},
    };
    ASSERT_EQ(65001u, GetACP()) << "the suite must run in the launcher's code page";
    for (const auto &components : cases) {
        MadeFolder folder = makeFolder(components);
        PIDLIST_ABSOLUTE item = ILCreateFromPathW(folder.wide.c_str());
        ASSERT_NE(nullptr, item) << folder.utf8;
        static char out[33024];
        // Filled so that a missing NUL shows, but bounded for the report.
        memset(out, 'X', 2048);
        out[2048] = '\0';
        int converted = folderItemPath(item, out, sizeof out);
        EXPECT_EQ(1, converted) << folder.utf8;
        EXPECT_EQ(folder.utf8, std::string(out)) << "got " << testing::PrintToString(std::string(out));
        // One byte too few for the path and its NUL: refused, not cut.
        std::vector<char> small(folder.utf8.size(), 'X');
        EXPECT_EQ(0, folderItemPath(item, small.data(), small.size())) << folder.utf8;
        ILFree(item);
    }
}
