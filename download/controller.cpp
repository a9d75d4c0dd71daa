#include "download/controller.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "download/http_range.h"
#include "download/server_url.h"
#include "download/socket.h"
#include "download/winhttp_transport.h"

namespace {

char *copyText(const char *text)
{
    size_t size = strlen(text) + 1;
    char *copy = (char *)malloc(size);
    if (copy) memcpy(copy, text, size);
    return copy;
}

void releaseHostAndPath()
{
    free(downloadState.host);
    free(downloadState.path);
    downloadState.host = nullptr;
    downloadState.path = nullptr;
}

int workerStart(void *argument)
{
    return dlThread(reinterpret_cast<WorkerCallback>(argument));
}

}  // namespace

int dlStart(WorkerCallback callback, const char *host, const char *path)
{
    DownloadState &state = downloadState;
    // One download at a time: from the first stored reply on (and while a
    // started download has not been cleaned up) the module is taken.
    if (state.data || state.host || threadIsHeld(&state.thread)) {
        printf("Multiple simultaneous downloads not implemented!\n");
        return 0;
    }
    if (!mutexInit(&state.mutex)) {
        printf("Failed to create downloader mutex!\n");
        return 0;
    }
    state.host = copyText(host);
    state.path = copyText(path);
    if (!state.host || !state.path) {
        printf("Not enough memory for the download host and path!\n");
        releaseHostAndPath();
        mutexDestroy(&state.mutex);
        return 0;
    }
    return dlResume(callback);
}

int dlResume(WorkerCallback callback)
{
    DownloadState &state = downloadState;
    // A second worker would write the same buffer and counters: refused.
    if (threadIsHeld(&state.thread)) {
        printf("Downloader thread still running; stop it before resuming!\n");
        return 0;
    }
    if (!state.host) {
        printf("Downloader not started!\n");
        return 0;
    }
    // No worker exists now, so the flag is written without the mutex.
    state.running = 1;
    if (!threadCreate(&state.thread, workerStart, reinterpret_cast<void *>(callback))) {
        printf("Failed to create downloader thread!\n");
        return 0;
    }
    return 1;
}

int dlThread(WorkerCallback callback)
{
    DownloadState &state = downloadState;
    // A stop that came with the last byte leaves nothing to ask for; a request
    // for the range total-total would only be refused.
    if (state.data && state.received >= state.total) {
        printf("All %i bytes already held.\n", state.total);
        printf("Download complete.\n");
        callback(DL_COMPLETE, 0);
        return 0;
    }
    // A host setting with a scheme goes through WinHTTP; a bare host name
    // through the socket exchange on port 80.
    if (isServerUrl(state.host)) {
        int reason = 0;
        int event = winhttpRun(callback, &reason);
        callback(event, reason);
        return event == DL_FAILED ? 1 : 0;
    }
    if (!sockInit()) {
        callback(DL_FAILED, DL_ERR_SOCKETS);
        return 1;
    }
    int socket = sockConnect(state.host, 80);
    if (!sockIsValid(socket)) {
        // The final event comes after the library is released, as for every
        // other ending of an attempt.
        sockDispose();
        callback(DL_FAILED, DL_ERR_CONNECT);
        return 1;
    }
    int reason = 0;
    int event = run(callback, socket, &reason);
    if (!sockClose(socket)) return 1;
    if (!sockDispose()) return 1;
    callback(event, reason);
    return event == DL_FAILED ? 1 : 0;
}

int dlStop()
{
    DownloadState &state = downloadState;
    if (!mutexLock(&state.mutex)) {
        printf("Failed to lock download mutex in dlStop!\n");
        return 0;
    }
    state.running = 0;
    if (!mutexUnlock(&state.mutex)) {
        printf("Failed to unlock download mutex in dlStop!\n");
        return 0;
    }
    int exitCode = 0;
    if (!threadJoin(&state.thread, &exitCode)) {
        printf("Failed to join downloader thread in dlStop!\n");
        return 0;
    }
    return 1;
}

int dlCleanup(int discard)
{
    DownloadState &state = downloadState;
    if (threadIsHeld(&state.thread)) {
        int exitCode = 0;
        if (!threadJoin(&state.thread, &exitCode)) {
            printf("Failed to join downloader thread in dlCleanup!\n");
            return 0;
        }
        printf("Downloader thread joined with return code %i\n", exitCode);
    }
    // No worker runs any more: the record is reset without the mutex, which is
    // torn down whether or not a worker was still held (after dlStop none is).
    state.running = 0;
    if (state.mutex.impl && !mutexDestroy(&state.mutex)) printf("Failed to destroy download mutex in dlCleanup!\n");
    if (discard) {
        free(state.data);
        state.data = nullptr;
        state.total = -1;
        state.received = 0;
    }
    releaseHostAndPath();
    printf("Downloader cleaned up successfully.\n");
    return 1;
}
