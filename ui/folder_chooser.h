// Where a downloaded runtime goes: the shell's folder browser, opened on the
// 64-bit program files folder (or, for a standard user, the user's own
// programs folder), and the install folder made from the user's choice and
// the jdir setting.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <stddef.h>


enum {
    // The least room for the chosen folder: MAX_PATH characters of up to
    // three bytes each in UTF-8, and the NUL.
    INSTALL_FOLDER_CHOICE_CAPACITY = 3 * MAX_PATH + 1,
};

// The folder the browser opens on, as a text with environment variables:
// %ProgramW6432% when the user can be given administrator rights (as an
// elevated installer can write there), %LOCALAPPDATA%\Programs, the user's
// own programs folder, for a standard user.
const char *browserStartFolder(int userCanElevate);

// Asks the user where the runtime goes, the browser opened on
// browserStartFolder(userCanElevate). 1 when a folder was chosen (out holds
// it joined with jdir, ending with a backslash) or the user cancelled (out is
// empty); 0 when the choice cannot be turned into a file-system path, or the
// result does not fit out (capacity bytes; at least
// INSTALL_FOLDER_CHOICE_CAPACITY, and room for jdir and two backslashes).
int chooseInstallFolder(char *out, size_t capacity, const char *jdir, int userCanElevate);

// The file-system path of a shell item in out (capacity bytes), in the
// process's code page, whatever its length in bytes. 0 when the item is no
// file-system folder or the path does not fit (out is then empty or as the
// conversion left it).
int folderItemPath(LPCITEMIDLIST item, char *out, size_t capacity);

// The browser's callback: once the browser is up, selects the folder whose
// path text is data. Returns 0 for every message.
int CALLBACK preselectFolder(HWND window, UINT message, LPARAM lParam, LPARAM data);

// Appends to folder (a NUL-terminated text in capacity bytes) the separators
// and jdir: a backslash before jdir unless jdir begins with one, and one after
// it when jdir is not empty and does not end with one. Only jdir decides, never
// how folder ends. 0 when the result does not fit; folder is then unchanged.
int appendInstallSubfolder(char *folder, size_t capacity, const char *jdir);
