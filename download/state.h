// The downloader's one state record, shared by the worker thread and the
// thread that drives the download (the progress window).
#pragma once

#include "common/mutex.h"
#include "common/thread.h"
#include "common/worker_events.h"

struct DownloadState {
    char *host;           // owned copy of the server's host name
    char *path;           // owned copy of the request target (path and query)
    Thread thread;        // the current worker
    int running;          // 1 while the worker may go on
    int received;         // archive bytes held in data
    int total;            // full archive length; -1 until the first reply declares it
    unsigned char *data;  // the archive, exactly total bytes, once a reply was accepted
    Mutex mutex;          // guards running, received, total and writing into data
};

extern DownloadState downloadState;

// The running flag under the mutex; 0 when it cannot be read.
int dlIsRunning();
