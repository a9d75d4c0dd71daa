#include "common/make_dirs.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "common/plain_path.h"

namespace {

// One folder of the walk, the path cut just after it: MAKE_DIRS_OK to go on.
typedef int (*FolderStep)(const char *prefix);

// Calls step for every prefix of path that ends before a backslash, the
// drive (C:) excepted. Leading backslashes (a path from the current drive's
// root) stay part of every prefix but are no separators of their own. The
// first result other than MAKE_DIRS_OK ends the walk with the path cut there.
int walkFolders(char *path, FolderStep step)
{
    char *start = path;
    while (*start == '\\') start++;
    int first = 1;
    for (char *separator = strchr(start, '\\'); separator; separator = strchr(separator + 1, '\\')) {
        *separator = '\0';
        // The first prefix may be a drive such as C:, which cannot be created.
        int isDrive = first && strchr(path, ':') != nullptr;
        first = 0;
        if (!isDrive) {
            int result = step(path);
            if (result != MAKE_DIRS_OK) return result;
        }
        *separator = '\\';
    }
    return MAKE_DIRS_OK;
}

int makeFolder(const char *prefix)
{
    DWORD attributes = GetFileAttributesA(prefix);
    if (!CreateDirectoryA(prefix, nullptr) &&
        (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))) {
        printf("Mkdir failed: %s\n", prefix);
        return MAKE_DIRS_FAILED;
    }
    return MAKE_DIRS_OK;
}

int makeFolderWithoutLinks(const char *prefix)
{
    DWORD error = 0;
    int kind = plainPathKind(prefix, &error);
    if (kind == PATH_MISSING) {
        // What is there once the folder is made is judged again. CreateDirectory
        // makes nothing where a name exists already, a link included; a name
        // that exists but cannot be opened is a link to nothing (Wine follows a
        // Unix symbolic link even when it leads nowhere).
        if (CreateDirectoryA(prefix, nullptr)) {
            kind = plainPathKind(prefix, &error);
        } else if (GetLastError() == ERROR_ALREADY_EXISTS) {
            kind = plainPathKind(prefix, &error);
            if (kind == PATH_MISSING) kind = PATH_LINK;
        }
    }
    if (kind == PATH_FOLDER) return MAKE_DIRS_OK;
    if (kind == PATH_LINK) {
        printf("%s is a link (reparse point) and is not followed!\n", prefix);
        return MAKE_DIRS_LINK;
    }
    printf("Mkdir failed: %s\n", prefix);
    return MAKE_DIRS_FAILED;
}

}  // namespace

int makeDirs(char *path)
{
    return walkFolders(path, makeFolder) == MAKE_DIRS_OK ? 1 : 0;
}

int makeDirsWithoutLinks(char *path)
{
    return walkFolders(path, makeFolderWithoutLinks);
}
