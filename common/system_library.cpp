/*
 * Loads system libraries from System32 on first use and finds functions in them. systemFunction
 * gets its module from systemLibrary, which takes it from the loaded cache or, the first time,
 * through loadFromSystem32. The cache is read and written atomically without a lock, and no module
 * is released here. restrictDllSearch changes the search for the whole process, so it has to run
 * before the loads it is to govern.
 */
#include "common/system_library.h"

#include <stdio.h>
#include <string.h>

namespace {

// In the order of the SystemLibrary enumerators, which index this array as they do loaded and
// loadFailureLogged.
const char *const libraryFiles[LIB_COUNT] = {
    "user32.dll", "gdi32.dll", "comctl32.dll", "shell32.dll", "ole32.dll", "ws2_32.dll", "bcrypt.dll",
};

// Written once per library; a second thread that loads the same library at
// the same moment gets the same module (the loader counts the reference).
HMODULE loaded[LIB_COUNT];
long loadFailureLogged[LIB_COUNT];

// Windows without the restricted search (Windows 7 before its update of 2011)
// refuses the flag: the library is then named by its full System32 path.
HMODULE loadFromSystem32(const char *file)
{
    HMODULE module = LoadLibraryExA(file, NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Only a refused flag leads to the second attempt; any other error, such as a missing file, is
    // final.
    if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
    char path[MAX_PATH + 32];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a length written. At most 259 bytes, a
    // backslash, a 12-byte name such as comctl32.dll and the NUL take 273 of path's 292 bytes.
    if (length == 0 || length >= MAX_PATH) return NULL;
    path[length] = '\0';
    strcat(path, "\\");
    strcat(path, file);
    return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

int restrictDllSearch(DWORD *error)
{
    *error = 0;
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    SetDefaultDllDirectoriesFn setDefault =
        kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                     reinterpret_cast<void *>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
               : NULL;
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return 1;
    *error = setDefault ? GetLastError() : ERROR_PROC_NOT_FOUND;
    SetDllDirectoryA("");
    return 0;
}

HMODULE systemLibrary(SystemLibrary which)
{
    if (which < 0 || which >= LIB_COUNT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    HMODULE module = __atomic_load_n(&loaded[which], __ATOMIC_ACQUIRE);
    if (module) return module;
    module = loadFromSystem32(libraryFiles[which]);
    if (!module) {
        // Kept across printf, which may change the thread's last error.
        DWORD error = GetLastError();
        // The exchange returns the old value, so one thread alone logs; a later call still tries
        // the load again.
        if (__atomic_exchange_n(&loadFailureLogged[which], 1, __ATOMIC_ACQ_REL) == 0)
            printf("Failed to load %s from the system folder (0x%lx)!\n", libraryFiles[which], (unsigned long)error);
        SetLastError(error);
        return NULL;
    }
    __atomic_store_n(&loaded[which], module, __ATOMIC_RELEASE);
    return module;
}

void *systemFunction(SystemLibrary which, const char *name)
{
    HMODULE module = systemLibrary(which);
    if (!module) return NULL;
    void *function = reinterpret_cast<void *>(GetProcAddress(module, name));
    if (!function) {
        DWORD error = GetLastError();
        printf("Failed to find %s in %s (0x%lx)!\n", name, libraryFiles[which], (unsigned long)error);
        SetLastError(error);
    }
    return function;
}
