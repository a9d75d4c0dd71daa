// Events and reasons that the download and unpack workers report through the
// callback, and the callback's type. The callback runs on the worker thread,
// never with a worker mutex held, and must return without waiting for the
// thread that drives the workers.
#pragma once

enum WorkerEvent {
    DL_PROGRESS = 0,
    DL_FAILED = 1,
    DL_DISCONNECTED = 2,
    DL_STOPPED = 3,
    DL_COMPLETE = 4,
    UZ_PROGRESS = 10,
    UZ_FAILED = 11,
    UZ_COMPLETE = 12,
};

// Reasons carried with DL_FAILED; any other value is the reply's HTTP status.
enum DownloadFailure {
    DL_ERR_SOCKETS = -1,
    DL_ERR_CONNECT = -2,
    DL_ERR_HEADER = -3,
    DL_ERR_NO_LENGTH = -4,
    DL_ERR_MUTEX = -5,
    DL_ERR_MEMORY = -6,  // the declared length cannot be allocated
    DL_ERR_SECURE = -7,  // the secure connection was refused (certificate or TLS)
};

// Reasons carried with UZ_FAILED.
enum UnzipFailure {
    UZ_ERR_MKDIRS = -1,
    UZ_ERR_UNZIP = -2,
    UZ_ERR_OVERWRITE = -3,
    UZ_ERR_NO_RUNTIME = -4,  // no bin/javaw.exe in any layout the unpacker knows
};

typedef int (*WorkerCallback)(int event, int value);
