// The install folder chooser: the shell's folder browser with our prompt,
// opened on %ProgramW6432% for a user who can be elevated and on
// %LOCALAPPDATA%\Programs for a standard user, and the user's choice joined
// with jdir. Nothing is created on disk here.
#include "ui/folder_chooser.h"

#include <objbase.h>
#include <shlobj.h>

#include <stdio.h>
#include <string.h>

#include "common/user_texts.h"


enum { BROWSER_BUFFER_SIZE = 32768 };

// Main thread only; kept out of the stack frame that runs the browser's
// dialog loop.
static char defaultFolder[BROWSER_BUFFER_SIZE];
static char displayName[BROWSER_BUFFER_SIZE];

int appendInstallSubfolder(char *folder, size_t capacity, const char *jdir)
{
    size_t jdirLength = strlen(jdir);
    const char *lead = jdir[0] == '\\' ? "" : "\\";
    const char *trail = jdirLength > 0 && jdir[jdirLength - 1] != '\\' ? "\\" : "";
    size_t used = strnlen(folder, capacity);
    size_t needed = used + strlen(lead) + jdirLength + strlen(trail) + 1;
    if (used >= capacity || needed > capacity) return 0;
    snprintf(folder + used, capacity - used, "%s%s%s", lead, jdir, trail);
    return 1;
}

const char *browserStartFolder(int userCanElevate)
{
    return userCanElevate ? "%ProgramW6432%" : "%LOCALAPPDATA%\\Programs";
}

int CALLBACK preselectFolder(HWND window, UINT message, LPARAM lParam, LPARAM data)
{
    if (message == BFFM_INITIALIZED) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

// Shows the browser; the chosen item, or NULL when the user cancelled.
static LPITEMIDLIST browseForFolder(int userCanElevate)
{
    BROWSEINFOA info;
    memset(&info, 0, sizeof info);

    DWORD expanded = ExpandEnvironmentStringsA(browserStartFolder(userCanElevate), defaultFolder, sizeof defaultFolder);
    // Where the variable is not defined (32-bit Windows) the text comes back
    // unexpanded and selects nothing; a result too long for the buffer is not
    // offered at all.
    if (expanded > 0 && expanded <= sizeof defaultFolder) {
        info.lpfn = preselectFolder;
        info.lParam = (LPARAM)defaultFolder;
    }
    info.hwndOwner = NULL;
    info.pidlRoot = NULL;
    info.pszDisplayName = displayName;
    static char prompt[TEXT_CAPACITY];
    formatUserText(prompt, sizeof prompt, TEXT_FOLDER_PROMPT);
    info.lpszTitle = prompt;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.iImage = 0;

    // The new dialog style needs COM in a single-threaded apartment on this
    // thread. S_FALSE (already initialised) is balanced by CoUninitialize too.
    HRESULT com = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    fflush(stdout);  // the browser waits for the user: the log is written out first
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (SUCCEEDED(com)) CoUninitialize();
    return item;
}

int folderItemPath(LPCITEMIDLIST item, char *out, size_t capacity)
{
    // The shell's ANSI form writes at most MAX_PATH bytes, too few for a
    // folder of MAX_PATH characters in UTF-8 (up to three bytes each): the
    // path is taken as UTF-16 and converted into the caller's larger buffer.
    WCHAR wide[MAX_PATH];
    if (capacity == 0 || !SHGetPathFromIDListW(item, wide)) return 0;
    int converted = WideCharToMultiByte(CP_ACP, 0, wide, -1, out, (int)(capacity < 0x7FFFFFFF ? capacity : 0x7FFFFFFF),
                                        NULL, NULL);
    if (converted == 0) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

int chooseInstallFolder(char *out, size_t capacity, const char *jdir, int userCanElevate)
{
    if (capacity < INSTALL_FOLDER_CHOICE_CAPACITY) {
        printf("Install folder buffer too small (%u bytes)!\n", (unsigned)capacity);
        return 0;
    }
    LPITEMIDLIST item = browseForFolder(userCanElevate);
    if (!item) {
        out[0] = '\0';
        printf("User cancelled folder selection.\n");
        return 1;
    }
    int converted = folderItemPath(item, out, capacity);
    ILFree(item);
    if (!converted) {
        printf("SHGetPathFromIDList failed!\n");
        return 0;
    }
    printf("User selected directory %s\n", out);
    if (!appendInstallSubfolder(out, capacity, jdir)) {
        printf("Install folder too long: %s with sub-folder %s!\n", out, jdir);
        return 0;
    }
    return 1;
}
