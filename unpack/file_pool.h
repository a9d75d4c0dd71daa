// The file phase of an unpacking: every file entry inflated and written whole
// by a small pool of threads (one per processor, at most UZ_MAX_THREADS, never
// more than there are files), each taking the next entry not yet taken. Every
// entry's sizes are known from the central directory before a byte is
// written, so the entries need nothing from each other; what they share is
// the archive (read only), the count of entries done (under the unzipper's
// mutex) and the first failure, which stops the others between two pieces of
// their entries: a file cut short that way is removed, as one that failed.
#pragma once

#include "common/worker_events.h"
#include "unpack/archive_layout.h"
#include "unpack/zip_reader.h"

enum {
    UZ_MAX_THREADS = 8,
    FILES_MUTEX_FAILED = 1,  // a lock or unlock failed (logged); no final event is sent
};

// The number of threads for fileCount files on this machine.
int filePoolSize(int fileCount);

// Writes every file entry (folders exist already) below unzipState's folder:
// an entry's folder must be reached without a link, a plain file in its place
// is replaced, a link there is not. UZ_PROGRESS after each file. 0 when all
// are written; else the UZ_ERR_ reason of the first failure, or
// FILES_MUTEX_FAILED.
int extractFiles(const ZipReader *reader, const ArchiveLayout *layout, int entryCount, WorkerCallback callback);
