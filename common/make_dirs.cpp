#include "common/make_dirs.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "common/console_mode.h"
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
        logError("Mkdir failed: %s\n", prefix);
        return MAKE_DIRS_FAILED;
    }
    return MAKE_DIRS_OK;
}

// Judges what is at prefix, cut just after a folder, for the walk: MAKE_DIRS_OK
// for a folder reached without a link, the failure (logged) otherwise.
int judgedFolder(const char *prefix, int kind)
{
    if (kind == PATH_FOLDER) return MAKE_DIRS_OK;
    if (kind == PATH_LINK) {
        logError("%s is a link (reparse point) and is not followed!\n", prefix);
        return MAKE_DIRS_LINK;
    }
    logError("Mkdir failed: %s\n", prefix);
    return MAKE_DIRS_FAILED;
}

// Makes the folder at prefix (below a folder judged already) and judges what
// is there afterwards. CreateDirectory makes nothing where a name exists, a
// link included; a name that exists but cannot be opened is a link to
// nothing (Wine follows a Unix symbolic link even when it leads nowhere).
int makeFolderWithoutLinks(const char *prefix)
{
    DWORD error = 0;
    if (CreateDirectoryA(prefix, nullptr)) return judgedFolder(prefix, plainPathKind(prefix, &error));
    if (GetLastError() != ERROR_ALREADY_EXISTS) return judgedFolder(prefix, PATH_MISSING);
    int kind = plainPathKind(prefix, &error);
    return judgedFolder(prefix, kind == PATH_MISSING ? PATH_LINK : kind);
}

// A step of walkFolders that stops at the first link (logged) and passes
// everything else.
int firstLink(const char *prefix)
{
    DWORD error = 0;
    int kind = plainPathKind(prefix, &error);
    return kind == PATH_LINK ? judgedFolder(prefix, kind) : MAKE_DIRS_OK;
}

// The backslash before from that is at or after begin; null when there is none.
char *previousSeparator(char *begin, char *from)
{
    for (char *c = from; c > begin;) {
        if (*--c == '\\') return c;
    }
    return nullptr;
}

}  // namespace

int makeDirs(char *path)
{
    return walkFolders(path, makeFolder) == MAKE_DIRS_OK ? 1 : 0;
}

int makeDirsWithoutLinks(char *path)
{
    // The separators after which prefixes are folders to judge or make: as
    // in walkFolders, leading backslashes are none, and the first prefix is
    // skipped when it is a drive.
    char *start = path;
    while (*start == '\\') start++;
    char *begin = strchr(start, '\\');
    if (begin && memchr(path, ':', (size_t)(begin - path))) begin = strchr(begin + 1, '\\');
    if (!begin) return MAKE_DIRS_OK;

    // The deepest folder that exists is judged first: its final path shows a
    // link anywhere above it as well, so one look covers every folder that
    // exists already.
    char *made = nullptr;
    for (char *separator = previousSeparator(begin, path + strlen(path)); separator;
         separator = separator == begin ? nullptr : previousSeparator(begin, separator)) {
        *separator = '\0';
        DWORD error = 0;
        int kind = plainPathKind(path, &error);
        if (kind == PATH_LINK) {
            // The link may lie further up: the walk names the first folder
            // from the top that is one.
            *separator = '\\';
            int found = walkFolders(path, firstLink);
            if (found != MAKE_DIRS_OK) return found;
            // None further up on its own (it changed meanwhile): this one.
            *separator = '\0';
            return judgedFolder(path, PATH_LINK);
        }
        if (kind != PATH_MISSING) {
            int judged = judgedFolder(path, kind);
            if (judged != MAKE_DIRS_OK) return judged;
            *separator = '\\';
            made = separator;
            break;
        }
        *separator = '\\';
    }
    // Then the missing ones below it, each judged once made.
    for (char *separator = made ? strchr(made + 1, '\\') : begin; separator; separator = strchr(separator + 1, '\\')) {
        *separator = '\0';
        int result = makeFolderWithoutLinks(path);
        if (result != MAKE_DIRS_OK) return result;
        *separator = '\\';
    }
    return MAKE_DIRS_OK;
}

size_t existingFolderLength(const char *path)
{
    char prefix[MAX_PATH * 4];
    size_t found = 0;
    for (const char *separator = strchr(path, '\\'); separator; separator = strchr(separator + 1, '\\')) {
        size_t length = static_cast<size_t>(separator - path) + 1;
        if (length >= sizeof prefix) break;
        memcpy(prefix, path, length);
        prefix[length] = '\0';
        DWORD attributes = GetFileAttributesA(prefix);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) break;
        found = length;
    }
    return found;
}

void removeEmptyFoldersBelow(const char *path, size_t keepLength)
{
    char folder[MAX_PATH * 4];
    size_t length = strlen(path);
    if (length >= sizeof folder || keepLength >= length) return;
    memcpy(folder, path, length + 1);
    // Cut the path to each folder in turn, deepest first.
    while (length > keepLength) {
        while (length > keepLength && folder[length - 1] == '\\') folder[--length] = '\0';
        if (length <= keepLength) break;
        // RemoveDirectory takes an empty folder only (and a link itself, never
        // what it points to).
        if (!RemoveDirectoryA(folder)) return;
        printf("Removed the empty folder %s\n", folder);
        while (length > keepLength && folder[length - 1] != '\\') folder[--length] = '\0';
    }
}
