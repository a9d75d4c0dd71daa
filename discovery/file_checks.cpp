/*
 * Tests paths with a file search instead of opening them; the folder tests build a temporary heap
 * path and free it before returning.
 */
#include "discovery/file_checks.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "discovery/path_text.h"

int fileExists(const char *filePath)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(filePath, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    // A match leaves a search handle open, which would leak without this call.
    FindClose(search);
    return 1;
}

int holdsProgram(const char *folder, const char *tail)
{
    char *programPath = joinPath(folder, strlen(folder), tail);
    if (!programPath) {
        printf("  Failed to allocate a path for %s, skipping\n", folder);
        return 0;
    }
    int exists = fileExists(programPath);
    free(programPath);
    return exists;
}

int holdsJavaw(const char *folder) { return holdsProgram(folder, "\\javaw.exe"); }
