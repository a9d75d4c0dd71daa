#include "unpack/unzipper.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/make_dirs.h"
#include "common/plain_path.h"
#include "common/text.h"
#include "unpack/archive_layout.h"
#include "unpack/entry_path.h"
#include "unpack/file_pool.h"

UnzipState unzipState = {{nullptr}, 0, -1, nullptr, 0, nullptr, 0, {nullptr}};

int uzCountEntryDone(const char *phase)
{
    if (!mutexLock(&unzipState.mutex)) {
        printf("Failed to lock unzipper mutex in %s!\n", phase);
        return 0;
    }
    unzipState.entriesDone++;
    if (!mutexUnlock(&unzipState.mutex)) {
        printf("Failed to unlock unzipper mutex in %s!\n", phase);
        return 0;
    }
    return 1;
}

namespace {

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

// Every name is judged before anything is written, so that a refused name
// leaves the install folder as it was. 0 (logged) when one is refused.
int allNamesAreSafe(const ZipReader *reader, const ArchiveLayout *layout, int entryCount, char *name)
{
    UnzipState &state = unzipState;
    for (int i = 0; i < entryCount; i++) {
        if (!buildEntryPath(reader, layout, i, state.destPath, name)) {
            printf("Extraction failed for %s!\n", name);
            return 0;
        }
    }
    state.destPath[state.baseLen] = '\0';
    return 1;
}

// Folder entries first, so that every file finds its folder whatever the
// order of the entries; then the folders of files that have no entry of
// their own (Python's zipfile, zip -D and many build tools write none), by
// the same rules. 0 when the worker is to end (the event already sent, or a
// mutex failure logged); *failure is then the reason, or 0 after a mutex
// failure.
int makeFolders(const ZipReader *reader, const ArchiveLayout *layout, int entryCount, char *name,
                WorkerCallback callback, int *failure)
{
    UnzipState &state = unzipState;
    *failure = 0;
    for (int i = 0; i < entryCount; i++) {
        if (!zipEntryIsFolder(reader, (size_t)i)) continue;
        buildEntryPath(reader, layout, i, state.destPath, name);
        printf("Make directory %s\n", state.destPath);
        if (makeDirsWithoutLinks(state.destPath) != MAKE_DIRS_OK) {
            printf("mkdirs failed for %s!\n", state.destPath);
            *failure = UZ_ERR_MKDIRS;
            return 0;
        }
        if (!uzCountEntryDone("mkdirs")) return 0;
        callback(UZ_PROGRESS, 0);
    }
    char lastFolder[UZ_DEST_PATH_CAPACITY];
    lastFolder[0] = '\0';
    for (int i = 0; i < entryCount; i++) {
        if (zipEntryIsFolder(reader, (size_t)i)) continue;
        buildEntryPath(reader, layout, i, state.destPath, name);
        char *lastSeparator = strrchr(state.destPath + state.baseLen, '\\');
        if (!lastSeparator) continue;
        *lastSeparator = '\0';
        if (strcmp(state.destPath, lastFolder) == 0) continue;
        textCopy(lastFolder, sizeof lastFolder, state.destPath);
        DWORD error = 0;
        int kind = plainPathKind(state.destPath, &error);
        // A link there is left to the file phase, which refuses it by name;
        // anything else that is not a folder (a file) fails the making.
        if (kind == PATH_FOLDER || kind == PATH_LINK) continue;
        lastSeparator[0] = '\\';
        lastSeparator[1] = '\0';
        printf("Make directory %s\n", state.destPath);
        if (makeDirsWithoutLinks(state.destPath) != MAKE_DIRS_OK) {
            printf("mkdirs failed for %s!\n", state.destPath);
            *failure = UZ_ERR_MKDIRS;
            return 0;
        }
    }
    return 1;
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
        printf("Failed to lock unzipper mutex in uzRun!\n");
        return 0;
    }
    // The count is bounded by the archive's size, which is an int.
    state.entryCount = (int)zipEntryCount(&reader);
    int entryCount = state.entryCount;
    if (!mutexUnlock(&state.mutex)) {
        printf("Failed to unlock unzipper mutex in uzRun!\n");
        return 0;
    }
    printf("Number of files: %u\n", (unsigned)entryCount);

    char name[UZ_ENTRY_NAME_CAPACITY];
    ArchiveLayout layout;
    decideArchiveLayout(&reader, &layout);
    // Names first: a hostile name is refused as such, whatever the layout.
    if (!allNamesAreSafe(&reader, &layout, entryCount, name)) return finishFailed(&reader, callback, UZ_ERR_UNZIP);
    if (layout.kind == LAYOUT_NO_RUNTIME) {
        printf("The archive holds no Java runtime (no bin/javaw.exe).\n");
        return finishFailed(&reader, callback, UZ_ERR_NO_RUNTIME);
    }
    ZipEntryInfo first;
    if (layout.kind == LAYOUT_ONE_TOP_FOLDER && zipEntryStat(&reader, 0, &first))
        printf("The runtime is in the archive's top folder %.*s; it goes into jre.\n",
               (int)layout.stripLength - 1, (const char *)first.name);
    if (layout.kind == LAYOUT_BIN_AT_ROOT) printf("The runtime is at the archive's root; it goes into jre.\n");

    int failure = 0;
    if (!makeFolders(&reader, &layout, entryCount, name, callback, &failure)) {
        if (failure == 0) return 0;
        return finishFailed(&reader, callback, failure);
    }
    failure = extractFiles(&reader, &layout, entryCount, callback);
    if (failure == FILES_MUTEX_FAILED) return 0;
    if (failure != 0) return finishFailed(&reader, callback, failure);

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
