// Unpacks a ZIP archive held in memory below a folder, on a worker thread,
// reporting UZ_PROGRESS per folder or file written and then UZ_FAILED or
// UZ_COMPLETE through the worker callback.
#pragma once

#include "common/mutex.h"
#include "common/thread.h"
#include "common/worker_events.h"

struct UnzipState {
    Thread thread;
    int entriesDone;   // folders and files written so far
    int entryCount;    // entries in the archive; -1 until the worker opened it
    char *destPath;    // 32768 bytes: destination folder + entry path; present while set up
    int baseLen;       // length of the destination folder in destPath, backslash included
    const unsigned char *archive;  // not owned: the downloader's buffer
    int archiveSize;
    Mutex mutex;       // guards entriesDone and entryCount
};

extern UnzipState unzipState;

enum {
    UZ_DEST_PATH_CAPACITY = 32768,
    UZ_ENTRY_NAME_CAPACITY = 1024,  // longer names (1024 characters and more) are refused
};

int uzStart(WorkerCallback callback, const char *folder, const unsigned char *archive, int archiveSize);
// The worker's body: unpacks the archive set up by uzStart. 1 after
// UZ_COMPLETE, 0 otherwise; it becomes the worker thread's exit code.
int uzRun(WorkerCallback callback);
int uzCleanup();

// Raises entriesDone by one under the mutex; phase names the step in the
// log line of a lock or unlock failure. 0 after such a failure, after which
// the worker ends at once (without a final event).
int uzCountEntryDone(const char *phase);
