#include "unpack/file_pool.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "common/plain_path.h"
#include "common/text.h"
#include "common/thread.h"
#include "unpack/entry_path.h"
#include "unpack/unzipper.h"
#include "unpack/zip_file.h"

namespace {

// What the threads of one file phase share.
struct FileWork {
    const ZipReader *reader;
    const ArchiveLayout *layout;
    WorkerCallback callback;
    const int *order;          // the file entries' indexes, largest first
    int fileCount;
    std::atomic<int> next;     // the next place in order to take
    std::atomic<int> failure;  // 0, or the first failure's reason: the others stop
};

// One thread's own buffers: the path it writes, the entry's name for the
// log, and the folder its last file went into, judged plain (files of one
// folder mostly come one after the other, and each folder is judged once
// for them).
struct FileWorker {
    FileWork *work;
    ZipReader reader;  // a copy of the shared record, so that its error is this thread's
    char path[UZ_DEST_PATH_CAPACITY];
    char name[UZ_ENTRY_NAME_CAPACITY];
    char lastPlainFolder[UZ_DEST_PATH_CAPACITY];
};

// The folder a file entry goes into must be reached without a link: a link
// there (one made after the folder phase judged it, or one the archive names
// no folder for) would lead the file elsewhere. 0 when a link is found.
int folderOfFileIsPlain(FileWorker *worker)
{
    char *path = worker->path;
    char *lastSeparator = strrchr(path, '\\');
    if (!lastSeparator) return 1;
    *lastSeparator = '\0';
    int plain = 1;
    if (strcmp(path, worker->lastPlainFolder) != 0) {
        DWORD error = 0;
        int kind = plainPathKind(path, &error);
        plain = kind != PATH_LINK;
        if (kind == PATH_FOLDER) textCopy(worker->lastPlainFolder, sizeof worker->lastPlainFolder, path);
    }
    *lastSeparator = '\\';
    if (!plain) printf("Extraction failed for %s: a link (reparse point) is on its path!\n", worker->name);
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

// One file entry written; 0 on success, else its failure reason.
int extractOne(FileWorker *worker, int index)
{
    FileWork &work = *worker->work;
    if (!buildEntryPath(&worker->reader, work.layout, index, worker->path, worker->name)) {
        printf("Extraction failed for %s!\n", worker->name);
        return UZ_ERR_UNZIP;
    }
    if (!folderOfFileIsPlain(worker)) return UZ_ERR_UNZIP;
    int removal = removeExisting(worker->path, worker->name);
    if (removal == REMOVAL_AT_A_LINK) return UZ_ERR_UNZIP;
    if (removal != REMOVED) return UZ_ERR_OVERWRITE;
    printf("Extract %s\n", worker->path);
    if (!zipExtractToFile(&worker->reader, (size_t)index, worker->path)) {
        // Another thread's failure ended this one between two pieces; its
        // file went with its handle.
        if (worker->reader.error == ZIP_ERR_CANCELLED) {
            printf("Extraction of %s stopped; its file is removed.\n", worker->path);
            return UZ_ERR_UNZIP;
        }
        printf("Extraction failed for %s!\n", worker->path);
        return UZ_ERR_UNZIP;
    }
    return 0;
}

int workerBody(void *argument)
{
    FileWorker *worker = static_cast<FileWorker *>(argument);
    FileWork &work = *worker->work;
    for (;;) {
        if (work.failure.load() != 0) return 0;
        int place = work.next.fetch_add(1);
        if (place >= work.fileCount) return 1;
        int index = work.order[place];
        int failure = extractOne(worker, index);
        if (failure == 0 && !uzCountEntryDone("extract")) failure = FILES_MUTEX_FAILED;
        if (failure != 0) {
            // The first failure is the one reported; a thread stopped by it
            // finds the flag set already and adds nothing.
            int none = 0;
            work.failure.compare_exchange_strong(none, failure);
            return 0;
        }
        work.callback(UZ_PROGRESS, 0);
    }
}

FileWorker *newWorker(FileWork *work)
{
    FileWorker *worker = (FileWorker *)malloc(sizeof(FileWorker));
    if (!worker) return nullptr;
    worker->work = work;
    worker->reader = *work->reader;
    worker->reader.cancel = &work->failure;
    memcpy(worker->path, unzipState.destPath, (size_t)unzipState.baseLen);
    worker->path[unzipState.baseLen] = '\0';
    worker->name[0] = '\0';
    worker->lastPlainFolder[0] = '\0';
    return worker;
}

}  // namespace

int filePoolSize(int fileCount)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    int size = (int)system.dwNumberOfProcessors;
    if (size > UZ_MAX_THREADS) size = UZ_MAX_THREADS;
    if (size > fileCount) size = fileCount;
    return size < 1 ? 1 : size;
}

// The file entries' indexes, the largest entry first: a runtime's one large
// file (the module image, half of the bytes) then starts at once instead of
// being the last to end, while the small ones fill the other threads. Null
// when out of memory (logged).
static int *largestFirst(const ZipReader *reader, int entryCount, int *fileCount)
{
    int *order = (int *)malloc(sizeof(int) * (size_t)(entryCount > 0 ? entryCount : 1));
    uint64_t *sizes = (uint64_t *)malloc(sizeof(uint64_t) * (size_t)(entryCount > 0 ? entryCount : 1));
    if (!order || !sizes) {
        free(order);
        free(sizes);
        printf("Not enough memory for the unzipper's threads!\n");
        return nullptr;
    }
    int count = 0;
    for (int i = 0; i < entryCount; i++) {
        if (zipEntryIsFolder(reader, (size_t)i)) continue;
        // An entry whose record cannot be read still goes in, to fail with
        // its message when its turn comes.
        ZipEntryInfo info;
        sizes[i] = zipEntryStat(reader, (size_t)i, &info) ? info.uncompressedSize : 0;
        order[count++] = i;
    }
    // Stable: entries of one size keep the archive's order.
    std::stable_sort(order, order + count, [sizes](int a, int b) { return sizes[a] > sizes[b]; });
    free(sizes);
    *fileCount = count;
    return order;
}

int extractFiles(const ZipReader *reader, const ArchiveLayout *layout, int entryCount, WorkerCallback callback)
{
    int fileCount = 0;
    int *order = largestFirst(reader, entryCount, &fileCount);
    if (!order) return UZ_ERR_UNZIP;
    if (fileCount == 0) {
        free(order);
        return 0;
    }
    // On the heap: a thread that could not be joined may still use it.
    FileWork *shared = new (std::nothrow) FileWork();
    if (!shared) {
        free(order);
        printf("Not enough memory for the unzipper's threads!\n");
        return UZ_ERR_UNZIP;
    }
    FileWork &work = *shared;
    work.reader = reader;
    work.layout = layout;
    work.callback = callback;
    work.order = order;
    work.fileCount = fileCount;
    work.next.store(0);
    work.failure.store(0);

    int size = filePoolSize(fileCount);
    FileWorker *workers[UZ_MAX_THREADS] = {};
    Thread threads[UZ_MAX_THREADS] = {};
    // This thread is the pool's first member; a helper that cannot be made
    // only leaves more entries to the others.
    workers[0] = newWorker(&work);
    if (!workers[0]) {
        delete shared;
        free(order);
        printf("Not enough memory for the unzipper's threads!\n");
        return UZ_ERR_UNZIP;
    }
    int started = 1;
    for (int i = 1; i < size; i++) {
        workers[i] = newWorker(&work);
        if (!workers[i]) break;
        if (!threadCreate(&threads[i], workerBody, workers[i])) {
            free(workers[i]);
            workers[i] = nullptr;
            break;
        }
        started++;
    }
    workerBody(workers[0]);
    free(workers[0]);
    for (int i = 1; i < started; i++) {
        int exitCode = 0;
        // A thread that cannot be joined may still use its buffers and the
        // shared record: both are then left to the process's end.
        if (!threadJoin(&threads[i], &exitCode)) {
            printf("Failed to join an unzipper thread!\n");
            return FILES_MUTEX_FAILED;
        }
        free(workers[i]);
    }
    int failure = work.failure.load();
    delete shared;
    free(order);
    return failure;
}
