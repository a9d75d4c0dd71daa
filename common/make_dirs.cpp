#include "common/make_dirs.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "common/console_mode.h"

int makeDirs(char *path)
{
    // Leading backslashes (a path from the current drive's root) stay part of
    // every prefix but are no separators of their own.
    char *start = path;
    while (*start == '\\') start++;
    int first = 1;
    for (char *separator = strchr(start, '\\'); separator; separator = strchr(separator + 1, '\\')) {
        *separator = '\0';
        // The first prefix may be a drive such as C:, which cannot be created.
        int isDrive = first && strchr(path, ':') != nullptr;
        first = 0;
        if (!isDrive) {
            DWORD attributes = GetFileAttributesA(path);
            if (!CreateDirectoryA(path, nullptr) &&
                (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))) {
                logError("Mkdir failed: %s\n", path);
                return 0;
            }
        }
        *separator = '\\';
    }
    return 1;
}
