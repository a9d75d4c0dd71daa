// The one download of the installer: started once, paused by ending its worker,
// resumed or retried by starting a new worker that asks only for the missing
// bytes, and cleaned up when the archive has been handed on.
#pragma once

#include "download/state.h"

int dlStart(WorkerCallback callback, const char *host, const char *path);
int dlResume(WorkerCallback callback);
int dlStop();
int dlCleanup(int discard);

// The worker's body: one attempt (connect, exchange, close), then exactly one
// final event. The host setting picks the transport of each attempt: with
// https:// or http:// WinHTTP, else the socket exchange on port 80. Its
// result is the thread's exit code.
int dlThread(WorkerCallback callback);
