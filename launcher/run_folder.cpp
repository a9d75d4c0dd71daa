#include "launcher/run_folder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/plain_path.h"
#include "common/text.h"
#include "common/user_security.h"

static const char LOCK_SUFFIX[] = ".lock";

// "The create operation stopped after reaching a symbolic link" (not in
// every SDK's headers).
#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif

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

// Opens the folder at path (ending with a backslash) without following a
// link, with the rights to list and delete it, sharing reading and writing
// but not deleting: while the handle is open nobody else can rename or delete
// the folder, so the names below it keep leading into it. The handle when it
// is a plain folder; INVALID_HANDLE_VALUE otherwise, with *kind a PathKind
// and *error the system error.
static HANDLE openPlainFolder(const char *path, DWORD access, int *kind, DWORD *error)
{
    HANDLE folder = CreateFileA(path, access | FILE_READ_ATTRIBUTES | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (folder == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        *kind = PATH_UNREADABLE;
        return INVALID_HANDLE_VALUE;
    }
    *kind = plainHandleKind(folder, path, error);
    if (*kind == PATH_FOLDER) return folder;
    if (*kind == PATH_LINK) *error = ERROR_STOPPED_ON_SYMLINK;
    else if (*error == 0) *error = ERROR_DIRECTORY;
    CloseHandle(folder);
    return INVALID_HANDLE_VALUE;
}

// Deletes the file at path through a handle judged not to be a link (a link
// to a file is left, and what it leads to untouched). 1 when deleted.
static int deletePlainFile(const char *path, DWORD *error)
{
    HANDLE file = CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return 0;
    }
    int kind = plainHandleKind(file, path, error);
    int deleted = kind == PATH_FILE && deleteOnClose(file);
    if (!deleted && kind == PATH_FILE) *error = GetLastError();
    if (kind == PATH_LINK) *error = ERROR_STOPPED_ON_SYMLINK;
    CloseHandle(file);
    return deleted;
}

// The entries of a folder read through its handle, a block at a time.
enum { LISTING_CAPACITY = 16384 };

// Deletes everything in the folder named in buffer (length characters, ending
// with a backslash; the buffer holds RUN_FOLDER_PATH_CAPACITY bytes) and then
// the folder. The folder is opened without following a link and judged by
// its handle, which holds it in place while it is listed (through the handle)
// and emptied; a link met anywhere is neither followed nor deleted, so a
// folder that holds one stays. 1 when the folder is gone; 0 with the system
// error in *error. The buffer holds the folder's path again afterwards.
static int removeTree(char *buffer, size_t length, int depth, DWORD *error)
{
    if (depth > REMOVE_DEPTH_LIMIT) {
        *error = ERROR_DIR_NOT_EMPTY;
        return 0;
    }
    int kind = PATH_MISSING;
    HANDLE folder = openPlainFolder(buffer, DELETE | FILE_LIST_DIRECTORY | SYNCHRONIZE, &kind, error);
    if (folder == INVALID_HANDLE_VALUE) return 0;
    unsigned char *listing = static_cast<unsigned char *>(malloc(LISTING_CAPACITY));
    if (!listing) {
        CloseHandle(folder);
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return 0;
    }
    int ok = 1;
    FILE_INFO_BY_HANDLE_CLASS next = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(folder, next, listing, LISTING_CAPACITY)) {
        next = FileIdBothDirectoryInfo;
        for (size_t offset = 0;;) {
            FILE_ID_BOTH_DIR_INFO *entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO *>(listing + offset);
            char name[MAX_PATH * 3];
            int nameLength = WideCharToMultiByte(CP_ACP, 0, entry->FileName, (int)(entry->FileNameLength / sizeof(WCHAR)),
                                                 name, sizeof name - 1, NULL, NULL);
            if (nameLength <= 0) {
                ok = 0;
                *error = ERROR_INVALID_NAME;
            } else {
                name[nameLength] = '\0';
                int dots = strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
                if (!dots && length + (size_t)nameLength + 2 > RUN_FOLDER_PATH_CAPACITY) {
                    ok = 0;
                    *error = ERROR_FILENAME_EXCED_RANGE;
                } else if (!dots && (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                    ok = 0;  // a link: left where it is
                    *error = ERROR_STOPPED_ON_SYMLINK;
                } else if (!dots) {
                    memcpy(buffer + length, name, (size_t)nameLength + 1);
                    if (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                        buffer[length + nameLength] = '\\';
                        buffer[length + nameLength + 1] = '\0';
                        if (!removeTree(buffer, length + nameLength + 1, depth + 1, error)) ok = 0;
                    } else if (!deletePlainFile(buffer, error)) {
                        ok = 0;
                    }
                    buffer[length] = '\0';
                }
            }
            if (entry->NextEntryOffset == 0) break;
            offset += entry->NextEntryOffset;
        }
    }
    free(listing);
    buffer[length] = '\0';
    // Marked through the handle judged above: the folder deleted is the one
    // that was emptied, whatever its name leads to by now.
    if (ok && !deleteOnClose(folder)) {
        ok = 0;
        *error = GetLastError();
    }
    CloseHandle(folder);
    if (ok && GetFileAttributesA(buffer) != INVALID_FILE_ATTRIBUTES) {
        ok = 0;
        *error = ERROR_DIR_NOT_EMPTY;
    }
    return ok;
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

LeftoverStepHook leftoverStepHook = nullptr;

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
            if (leftoverStepHook) leftoverStepHook(path);
            DWORD error = 0;
            if (removeTree(path, strlen(path), 0, &error)) {
                printf("Removed the leftover folder %s\n", path);
                removed++;
            } else if (error == ERROR_STOPPED_ON_SYMLINK) {
                printf("The leftover folder %s is or holds a link, which is not followed; left as it is.\n", path);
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

int openOwnFolder(const char *path, SECURITY_ATTRIBUTES *security, HANDLE *pin, char *why, size_t capacity)
{
    *pin = INVALID_HANDLE_VALUE;
    why[0] = '\0';
    if (!CreateDirectoryA(path, security) && GetLastError() != ERROR_ALREADY_EXISTS) {
        textFormat(why, capacity, "it cannot be created (0x%lx)", (unsigned long)GetLastError());
        return 0;
    }
    int kind = PATH_MISSING;
    DWORD error = 0;
    HANDLE folder = openPlainFolder(path, 0, &kind, &error);
    if (folder == INVALID_HANDLE_VALUE) {
        if (kind == PATH_LINK) textCopy(why, capacity, "it is a link (reparse point), which is not followed");
        else textFormat(why, capacity, "it is not a folder that can be opened (0x%lx)", (unsigned long)error);
        return 0;
    }
    int owner = ownerOfHandle(folder, SE_FILE_OBJECT, &error);
    if (owner != OWNER_IS_USER) {
        if (owner == OWNER_UNKNOWN) textFormat(why, capacity, "its owner cannot be read (0x%lx)", (unsigned long)error);
        else textCopy(why, capacity, "it belongs to another account");
        CloseHandle(folder);
        return 0;
    }
    *pin = folder;
    return 1;
}

int createRunFolder(const char *appFolder, RunFolder *run, SECURITY_ATTRIBUTES *security, DWORD *error)
{
    run->lock = INVALID_HANDLE_VALUE;
    run->folder = INVALID_HANDLE_VALUE;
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
        HANDLE lock = CreateFileA(run->lockPath, GENERIC_WRITE, 0, security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (lock == INVALID_HANDLE_VALUE) {
            *error = GetLastError();
            if (*error == ERROR_FILE_EXISTS || *error == ERROR_ALREADY_EXISTS) continue;
            break;
        }
        if (CreateDirectoryA(run->path, security)) {
            // Judged by handle once made: a folder swapped for a link (or
            // for another account's) in the moment after is not used.
            char why[128];
            HANDLE folder = INVALID_HANDLE_VALUE;
            if (openOwnFolder(run->path, security, &folder, why, sizeof why)) {
                run->lock = lock;
                run->folder = folder;
                return 1;
            }
            printf("The folder %s made for this run is not used: %s!\n", run->path, why);
            *error = ERROR_STOPPED_ON_SYMLINK;
            CloseHandle(lock);
            DeleteFileA(run->lockPath);
            break;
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
    // The folder's own hold first: it keeps everyone, this run too, from
    // deleting the folder.
    if (run->folder != INVALID_HANDLE_VALUE) {
        CloseHandle(run->folder);
        run->folder = INVALID_HANDLE_VALUE;
    }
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
