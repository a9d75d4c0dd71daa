#include "unpack/unzipper.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/file_names.h"
#include "common/make_dirs.h"
#include "common/plain_path.h"
#include "common/text.h"
#include "unpack/zip_file.h"

UnzipState unzipState = {{nullptr}, 0, -1, nullptr, 0, nullptr, 0, {nullptr}};

namespace {

// The lock and unlock messages of one phase of the worker.
struct PhaseMessages {
    const char *lockFailed;
    const char *unlockFailed;
};

const PhaseMessages RUN_PHASE = {"Failed to lock unzipper mutex in uzRun!\n",
                                 "Failed to unlock unzipper mutex in uzRun!\n"};
const PhaseMessages FOLDER_PHASE = {"Failed to lock unzipper mutex in mkdirs!\n",
                                    "Failed to unlock unzipper mutex in mkdirs!\n"};
const PhaseMessages FILE_PHASE = {"Failed to lock unzipper mutex in extract!\n",
                                  "Failed to unlock unzipper mutex in extract!\n"};

int workerStart(void *argument)
{
    return uzRun(reinterpret_cast<WorkerCallback>(argument));
}

void closeReader(ZipReader *reader)
{
    if (!zipClose(reader)) printf("Failed to close zip archive!\n");
}

// Ends the unpacking: the reader is closed first, so that the failure event
// is the worker's last action. Returns the worker's result, 0.
int finishFailed(ZipReader *reader, WorkerCallback callback, int reason)
{
    closeReader(reader);
    callback(UZ_FAILED, reason);
    return 0;
}

// Raises entriesDone by one under the mutex. 0 after a logged lock or unlock
// failure, after which the worker ends at once.
int countEntryDone(const PhaseMessages &phase)
{
    if (!mutexLock(&unzipState.mutex)) {
        printf("%s", phase.lockFailed);
        return 0;
    }
    unzipState.entriesDone++;
    if (!mutexUnlock(&unzipState.mutex)) {
        printf("%s", phase.unlockFailed);
        return 0;
    }
    return 1;
}

// A name that could lead outside the destination folder, or that Windows
// would not take as written, is refused: a leading slash or backslash (the
// drive's root), a colon (a drive, or a stream of a file), a ".." component
// between separators of either kind or at either end, a reserved device name
// (CON, NUL, COM1, ... with or without an extension: it would open the
// device), and a component ending in a dot or a blank (Windows drops them, so
// "jre." would write into "jre").
int nameIsSafe(const char *name)
{
    if (name[0] == '/' || name[0] == '\\') return 0;
    if (strchr(name, ':')) return 0;
    for (const char *component = name;;) {
        size_t length = strcspn(component, "/\\");
        if (length == 2 && component[0] == '.' && component[1] == '.') return 0;
        if (isReservedDeviceName(component, length) || endsWithDotOrBlank(component, length)) return 0;
        if (component[length] == '\0') return 1;
        component += length + 1;
    }
}

// Puts the entry's path into destPath after the destination folder, with
// backslashes for slashes; name receives the entry's name (for a name longer
// than the name buffer, its first 1023 bytes or less, cut at a character
// boundary, for the log). 0 when the name is refused or the path would not
// fit. A name longer than the name buffer is refused, never used cut.
int buildEntryPath(const ZipReader *reader, int index, char *name)
{
    UnzipState &state = unzipState;
    ZipEntryInfo info;
    name[0] = '\0';
    if (!zipEntryStat(reader, (size_t)index, &info)) return 0;
    const char *whole = reinterpret_cast<const char *>(info.name);
    size_t length = textCutLength(whole, info.nameLength, UZ_ENTRY_NAME_CAPACITY - 1);
    memcpy(name, whole, length);
    name[length] = '\0';
    if (length < info.nameLength) return 0;
    if (!nameIsSafe(name)) return 0;
    if (length >= (size_t)(UZ_DEST_PATH_CAPACITY - state.baseLen)) return 0;
    char *entryPart = state.destPath + state.baseLen;
    memcpy(entryPart, name, length + 1);
    for (char *c = entryPart; *c; c++) {
        if (*c == '/') *c = '\\';
    }
    return 1;
}

// The folder the last file entry went into, judged plain; files of one
// folder come one after the other, and each folder is judged once for them.
// Worker only (one unpacking at a time).
char lastPlainFolder[UZ_DEST_PATH_CAPACITY];

// The folder a file entry goes into must be reached without a link: a link
// there (one the archive names no folder entry for, so the folder phase never
// judged it) would lead the file elsewhere. A folder that does not exist is
// left to the extraction, which fails on it. 0 when a link is found.
int folderOfFileIsPlain(char *path, const char *name)
{
    char *lastSeparator = strrchr(path, '\\');
    if (!lastSeparator) return 1;
    *lastSeparator = '\0';
    int plain = 1;
    if (strcmp(path, lastPlainFolder) != 0) {
        DWORD error = 0;
        int kind = plainPathKind(path, &error);
        plain = kind != PATH_LINK;
        if (kind == PATH_FOLDER) textCopy(lastPlainFolder, sizeof lastPlainFolder, path);
    }
    *lastSeparator = '\\';
    if (!plain) printf("Extraction failed for %s: a link (reparse point) is on its path!\n", name);
    return plain;
}

enum Removal {
    REMOVED,           // nothing is in the way any more
    REMOVAL_FAILED,    // logged
    REMOVAL_AT_A_LINK  // a link is in the file's place (logged)
};

// Something at a file entry's path is removed first, so that the entry
// always replaces it; but only a plain file is removed. A link is left
// alone: deleting it could delete what it leads to instead (Wine does so).
int removeExisting(const char *path, const char *name)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return REMOVED;
    if (!FindClose(search)) {
        printf("The file %s exists but cannot be closed (0x%lx)!\n", path, (unsigned long)GetLastError());
        return REMOVAL_FAILED;
    }
    DWORD error = 0;
    int kind = plainPathKind(path, &error);
    // Found by name but not there when opened: a link to nothing (Wine
    // follows a Unix symbolic link even when it leads nowhere).
    if (kind == PATH_LINK || kind == PATH_MISSING) {
        printf("Extraction failed for %s: a link (reparse point) is in its place!\n", name);
        return REMOVAL_AT_A_LINK;
    }
    // A folder is not deleted either: DeleteFile refuses it (access denied).
    if (kind == PATH_FILE || kind == PATH_FOLDER) {
        if (DeleteFileA(path)) return REMOVED;
        error = GetLastError();
    }
    printf("The file %s exists but cannot be deleted (0x%lx)!\n", path, (unsigned long)error);
    return REMOVAL_FAILED;
}

}  // namespace

int uzStart(WorkerCallback callback, const char *folder, const unsigned char *archive, int archiveSize)
{
    UnzipState &state = unzipState;
    if (state.destPath) {
        printf("Multiple simultaneous unzippers not implemented!\n");
        return 0;
    }
    state.archive = archive;
    state.archiveSize = archiveSize;

    size_t folderLength = strlen(folder);
    size_t baseLen = textEndsWith(folder, '\\') ? folderLength : folderLength + 1;
    // destPath must hold the folder, its backslash and the NUL.
    if (baseLen >= UZ_DEST_PATH_CAPACITY) {
        printf("The install folder is too long for the unzipper (%u characters)!\n", (unsigned)folderLength);
        return 0;
    }
    state.destPath = (char *)malloc(UZ_DEST_PATH_CAPACITY);
    if (!state.destPath) {
        printf("Not enough memory for the unzipper path!\n");
        return 0;
    }
    memcpy(state.destPath, folder, baseLen - 1);
    state.destPath[baseLen - 1] = '\\';
    state.destPath[baseLen] = '\0';
    state.baseLen = (int)baseLen;

    if (!mutexInit(&state.mutex)) {
        printf("Failed to create unzipper mutex!\n");
        return 0;
    }
    if (!threadCreate(&state.thread, workerStart, reinterpret_cast<void *>(callback))) {
        printf("Failed to create unzipper thread!\n");
        return 0;
    }
    return 1;
}

int uzRun(WorkerCallback callback)
{
    UnzipState &state = unzipState;
    printf("Make directory \"%s\"\n", state.destPath);
    // The install folder may lie below folders that someone with fewer
    // rights made: no link on its path or inside it is ever followed.
    if (makeDirsWithoutLinks(state.destPath) != MAKE_DIRS_OK) {
        printf("mkdirs failed for %s!\n", state.destPath);
        callback(UZ_FAILED, UZ_ERR_MKDIRS);
        return 0;
    }

    ZipReader reader;
    memset(&reader, 0, sizeof reader);
    size_t size = state.archiveSize > 0 ? (size_t)state.archiveSize : 0;
    if (!zipOpenMemory(&reader, state.archive, size)) {
        printf("Failed to initialize zip archive!\n");
        callback(UZ_FAILED, UZ_ERR_UNZIP);
        return 0;
    }

    if (!mutexLock(&state.mutex)) {
        printf("%s", RUN_PHASE.lockFailed);
        return 0;
    }
    // The count is bounded by the archive's size, which is an int.
    state.entryCount = (int)zipEntryCount(&reader);
    int entryCount = state.entryCount;
    if (!mutexUnlock(&state.mutex)) {
        printf("%s", RUN_PHASE.unlockFailed);
        return 0;
    }
    printf("Number of files: %u\n", (unsigned)entryCount);

    char name[UZ_ENTRY_NAME_CAPACITY];

    // Folders first, so that every file finds its folder whatever the order
    // of the entries.
    for (int i = 0; i < entryCount; i++) {
        if (!zipEntryIsFolder(&reader, (size_t)i)) continue;
        if (!buildEntryPath(&reader, i, name)) {
            printf("Extraction failed for %s!\n", name);
            return finishFailed(&reader, callback, UZ_ERR_UNZIP);
        }
        printf("Make directory %s\n", state.destPath);
        if (makeDirsWithoutLinks(state.destPath) != MAKE_DIRS_OK) {
            printf("mkdirs failed for %s!\n", state.destPath);
            return finishFailed(&reader, callback, UZ_ERR_MKDIRS);
        }
        if (!countEntryDone(FOLDER_PHASE)) return 0;
        callback(UZ_PROGRESS, 0);
    }

    // Files, written into the folders made above; none is made here.
    lastPlainFolder[0] = '\0';
    for (int i = 0; i < entryCount; i++) {
        if (zipEntryIsFolder(&reader, (size_t)i)) continue;
        if (!buildEntryPath(&reader, i, name)) {
            printf("Extraction failed for %s!\n", name);
            return finishFailed(&reader, callback, UZ_ERR_UNZIP);
        }
        if (!folderOfFileIsPlain(state.destPath, name)) return finishFailed(&reader, callback, UZ_ERR_UNZIP);
        int removal = removeExisting(state.destPath, name);
        if (removal == REMOVAL_AT_A_LINK) return finishFailed(&reader, callback, UZ_ERR_UNZIP);
        if (removal != REMOVED) return finishFailed(&reader, callback, UZ_ERR_OVERWRITE);
        printf("Extract %s\n", state.destPath);
        if (!zipExtractToFile(&reader, (size_t)i, state.destPath)) {
            printf("Extraction failed for %s!\n", state.destPath);
            return finishFailed(&reader, callback, UZ_ERR_UNZIP);
        }
        if (!countEntryDone(FILE_PHASE)) return 0;
        callback(UZ_PROGRESS, 0);
    }

    printf("Success.\n");
    closeReader(&reader);
    callback(UZ_COMPLETE, 0);
    return 1;
}

int uzCleanup()
{
    UnzipState &state = unzipState;
    if (threadIsHeld(&state.thread)) {
        int exitCode = 0;
        if (!threadJoin(&state.thread, &exitCode)) {
            printf("Failed to join unzipper thread in uzCleanup!\n");
            return 0;
        }
        if (!mutexDestroy(&state.mutex)) printf("Failed to destroy unzipper mutex in uzCleanup!\n");
        // The thread returns 1 when the whole archive was unpacked.
        if (exitCode == 1) printf("Unzipper thread joined: the archive was unpacked.\n");
        else printf("Unzipper thread joined: unpacking failed (return code %i).\n", exitCode);
    }
    // A start whose thread could not be created left its mutex set up.
    if (state.mutex.impl && !mutexDestroy(&state.mutex)) printf("Failed to destroy unzipper mutex in uzCleanup!\n");
    if (state.destPath) {
        free(state.destPath);
        state.destPath = nullptr;
    }
    state.entriesDone = 0;
    state.entryCount = -1;
    printf("Unzipper cleaned up successfully.\n");
    return 1;
}
