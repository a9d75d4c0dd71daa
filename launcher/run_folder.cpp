#include "launcher/run_folder.h"

#include <stdio.h>
#include <string.h>

#include "common/text.h"

static const char LOCK_SUFFIX[] = ".lock";

// Deeper than any folder an application makes below its JAR; the bound keeps
// the recursion's stack small.
enum { REMOVE_DEPTH_LIMIT = 64 };

static int isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of the run of 1 to 8 hexadecimal digits at text, or 0.
static size_t hexRun(const char *text)
{
    size_t n = 0;
    while (isHexDigit(text[n])) n++;
    return n >= 1 && n <= 8 ? n : 0;
}

int isRunFolderName(const char *name)
{
    size_t first = hexRun(name);
    if (first == 0 || name[first] != '-') return 0;
    size_t second = hexRun(name + first + 1);
    return second != 0 && name[first + 1 + second] == '\0';
}

int tempNameStaysInside(const char *temp)
{
    if (temp[0] == '\0' || strchr(temp, ':')) return 0;
    const char *component = temp;
    for (;;) {
        size_t length = strcspn(component, "\\/");
        if (length == 0) return 0;  // a leading, doubled or trailing separator
        // Windows drops trailing dots and blanks from a name, so "..." or
        // ". ." would name the folder itself or the one above it.
        if (strspn(component, ". ") >= length) return 0;
        if (component[length] == '\0') return 1;
        component += length + 1;
    }
}

// Deletes everything in the folder named in buffer (length characters, ending
// with a backslash; the buffer holds RUN_FOLDER_PATH_CAPACITY bytes) and then
// the folder. Links are neither followed nor deleted, so a folder that holds
// one stays. 1 when the folder is gone; 0 with the system error in *error.
// The buffer holds the folder's path again afterwards.
static int removeTree(char *buffer, size_t length, int depth, DWORD *error)
{
    if (depth > REMOVE_DEPTH_LIMIT || length + 2 > RUN_FOLDER_PATH_CAPACITY) {
        *error = ERROR_DIR_NOT_EMPTY;
        return 0;
    }
    buffer[length] = '*';
    buffer[length + 1] = '\0';
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(buffer, &found);
    int ok = 1;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const char *name = found.cFileName;
            if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            size_t nameLength = strlen(name);
            if (length + nameLength + 2 > RUN_FOLDER_PATH_CAPACITY) {
                ok = 0;
                *error = ERROR_FILENAME_EXCED_RANGE;
                continue;
            }
            memcpy(buffer + length, name, nameLength + 1);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                buffer[length + nameLength] = '\\';
                buffer[length + nameLength + 1] = '\0';
                if (!removeTree(buffer, length + nameLength + 1, depth + 1, error)) ok = 0;
            } else if (!DeleteFileA(buffer)) {
                ok = 0;
                *error = GetLastError();
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    buffer[length] = '\0';
    if (!ok) return 0;
    if (!RemoveDirectoryA(buffer)) {
        *error = GetLastError();
        return 0;
    }
    return 1;
}

// The folder of a lock file name (<name>.lock): 1 with the run folder's name
// in stem when lockName is one.
static int lockStem(const char *lockName, char *stem, size_t capacity)
{
    size_t length = strlen(lockName);
    size_t suffix = sizeof LOCK_SUFFIX - 1;
    if (length <= suffix || strcmp(lockName + length - suffix, LOCK_SUFFIX) != 0) return 0;
    if (length - suffix >= capacity) return 0;
    memcpy(stem, lockName, length - suffix);
    stem[length - suffix] = '\0';
    return isRunFolderName(stem);
}

int removeLeftoverRuns(const char *appFolder)
{
    static char pattern[RUN_FOLDER_PATH_CAPACITY];
    static char path[RUN_FOLDER_PATH_CAPACITY];
    if (!textFormat(pattern, sizeof pattern, "%s*", appFolder)) return 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    do {
        const char *name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        char stem[MAX_PATH];
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!isRunFolderName(name)) continue;
            // A lock that cannot be deleted is held: that run is still going.
            if (!textFormat(path, sizeof path, "%s%s%s", appFolder, name, LOCK_SUFFIX)) continue;
            if (!DeleteFileA(path) && GetLastError() != ERROR_FILE_NOT_FOUND) continue;
            if (!textFormat(path, sizeof path, "%s%s\\", appFolder, name)) continue;
            DWORD error = 0;
            if (removeTree(path, strlen(path), 0, &error)) {
                printf("Removed the leftover folder %s\n", path);
                removed++;
            } else {
                printf("Failed to remove the leftover folder %s (0x%lx)!\n", path, (unsigned long)error);
            }
        } else if (lockStem(name, stem, sizeof stem)) {
            // A lock without its folder: a run that ended between the two,
            // or one that is just starting (its lock is held, so it stays).
            if (!textFormat(path, sizeof path, "%s%s", appFolder, stem)) continue;
            if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) continue;
            if (!textFormat(path, sizeof path, "%s%s", appFolder, name)) continue;
            DeleteFileA(path);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return removed;
}

// The attempts at a free name before giving up: a folder of this process's
// id is taken only when a run of an earlier process with the same id left one
// that is still in use.
enum { RUN_FOLDER_ATTEMPTS = 64 };

int createRunFolder(const char *appFolder, RunFolder *run, DWORD *error)
{
    run->lock = INVALID_HANDLE_VALUE;
    run->path[0] = '\0';
    run->lockPath[0] = '\0';
    *error = ERROR_ALREADY_EXISTS;
    unsigned long id = GetCurrentProcessId();
    for (unsigned long attempt = 0; attempt < RUN_FOLDER_ATTEMPTS; attempt++) {
        if (!textFormat(run->lockPath, sizeof run->lockPath, "%s%lx-%lx%s", appFolder, id, attempt, LOCK_SUFFIX) ||
            !textFormat(run->path, sizeof run->path, "%s%lx-%lx\\", appFolder, id, attempt)) {
            *error = ERROR_FILENAME_EXCED_RANGE;
            break;
        }
        // The lock first: from then on no other run takes this folder for a
        // leftover, not even in the moment before it exists.
        HANDLE lock = CreateFileA(run->lockPath, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (lock == INVALID_HANDLE_VALUE) {
            *error = GetLastError();
            if (*error == ERROR_FILE_EXISTS || *error == ERROR_ALREADY_EXISTS) continue;
            break;
        }
        if (CreateDirectoryA(run->path, NULL)) {
            run->lock = lock;
            return 1;
        }
        *error = GetLastError();
        CloseHandle(lock);
        DeleteFileA(run->lockPath);
        if (*error != ERROR_ALREADY_EXISTS) break;
    }
    run->path[0] = '\0';
    run->lockPath[0] = '\0';
    return 0;
}

int removeRunFolder(RunFolder *run)
{
    static char buffer[RUN_FOLDER_PATH_CAPACITY];
    int removed = 1;
    if (run->path[0] != '\0') {
        textCopy(buffer, sizeof buffer, run->path);
        DWORD error = 0;
        removed = removeTree(buffer, strlen(buffer), 0, &error);
        if (!removed) printf("Failed to remove the temp folder %s (0x%lx)!\n", run->path, (unsigned long)error);
    }
    if (run->lock != INVALID_HANDLE_VALUE) {
        CloseHandle(run->lock);
        run->lock = INVALID_HANDLE_VALUE;
    }
    // A folder that stays keeps no lock either, so that a later run removes it.
    if (run->lockPath[0] != '\0') DeleteFileA(run->lockPath);
    run->path[0] = '\0';
    run->lockPath[0] = '\0';
    return removed;
}
