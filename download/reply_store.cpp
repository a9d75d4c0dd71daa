#include "download/reply_store.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/log_pace.h"
#include "download/state.h"

namespace {

// The "received/total" line: at the first stored chunk of an attempt, when
// the archive is complete, and in between at most once a second; each one
// writes the buffered log out, so that a crash loses at most that second.
LogPace progressPace = {0, 1};
int lastLoggedReceived = -1;

void logProgress(int received, int total)
{
    printf("%i/%i\n", received, total);
    fflush(stdout);
    lastLoggedReceived = received;
}

void logProgressWhenDue()
{
    const DownloadState &state = downloadState;
    if (state.received >= state.total || logPaceDue(&progressPace)) logProgress(state.received, state.total);
}

}  // namespace

void logReceivedSoFar()
{
    const DownloadState &state = downloadState;
    if (state.data && state.received != lastLoggedReceived) logProgress(state.received, state.total);
}

int acceptReplyHeader(const HttpReply *reply, int ranged, int *reason, int *start)
{
    printf("Parsed HTTP response header.\n");
    if (reply->statusCode < 200 || reply->statusCode >= 300) {
        printf("Error code %i!\n", reply->statusCode);
        *reason = reply->statusCode;
        return 0;
    }
    printf("Response code: %i\n", reply->statusCode);
    if (reply->contentLength < 0) {
        printf("No content length declared in HTTP response header!\n");
        *reason = DL_ERR_NO_LENGTH;
        return 0;
    }
    printf("Content length: %i\n", reply->contentLength);
    logPaceReset(&progressPace);

    *start = STORE_APPEND;
    if (!ranged) return 1;
    // A ranged request: only a 206 whose range continues exactly where the
    // held bytes end belongs after them; any other 2xx is the whole archive.
    const DownloadState &state = downloadState;
    if (reply->statusCode == 206) {
        if (reply->rangeFirst != state.received || reply->rangeComplete != state.total) {
            if (reply->rangeFirst < 0) {
                printf("No usable Content-Range in partial reply!\n");
            } else {
                printf("Content-Range bytes %d-%d/%d does not continue at %d of %d!\n", reply->rangeFirst,
                       reply->rangeLast, reply->rangeComplete, state.received, state.total);
            }
            printf("Invalid HTTP response header!\n");
            *reason = DL_ERR_HEADER;
            return 0;
        }
        return 1;
    }
    if (reply->contentLength != state.total) {
        printf("Whole archive of %d bytes does not match the length %d held!\n", reply->contentLength,
               state.total);
        printf("Invalid HTTP response header!\n");
        *reason = DL_ERR_HEADER;
        return 0;
    }
    printf("Server sent the whole archive; storing it from the start.\n");
    *start = STORE_RESTART;
    return 1;
}

int storeReplyBody(const char *body, int count, const HttpReply *reply, int *start, int *reason)
{
    DownloadState &state = downloadState;
    if (!mutexLock(&state.mutex)) {
        printf("Failed to lock download mutex in run!\n");
        *reason = DL_ERR_MUTEX;
        return 0;
    }
    if (!state.data) {
        // The one archive buffer, sized by the first accepted reply. A zero
        // length still gets a buffer, so that "data held" means a reply was
        // accepted.
        size_t size = reply->contentLength > 0 ? (size_t)reply->contentLength : 1;
        state.data = (unsigned char *)malloc(size);
        if (!state.data) {
            printf("Not enough memory for %i bytes!\n", reply->contentLength);
            if (!mutexUnlock(&state.mutex)) printf("Failed to unlock download mutex in run!\n");
            *reason = DL_ERR_MEMORY;
            return 0;
        }
        state.total = reply->contentLength;
    }
    if (*start == STORE_RESTART) {
        state.received = 0;
        *start = STORE_APPEND;
    }
    // Never past the buffer: bytes beyond total are dropped.
    int room = state.total - state.received;
    if (room < 0) room = 0;
    int stored = count < room ? count : room;
    if (stored > 0) {
        memcpy(state.data + state.received, body, (size_t)stored);
        state.received += stored;
    }
    if (!mutexUnlock(&state.mutex)) {
        printf("Failed to unlock download mutex in run!\n");
        *reason = DL_ERR_MUTEX;
        return 0;
    }
    logProgressWhenDue();
    if (stored < count) printf("Dropped %d bytes beyond the archive length.\n", count - stored);
    return 1;
}

unsigned char *receiveTarget(int capacity, int *room)
{
    const DownloadState &state = downloadState;
    int left = state.total - state.received;
    *room = left < capacity ? left : capacity;
    if (*room < 0) *room = 0;
    return state.data + state.received;
}

int storeReceivedInPlace(int count, int *reason)
{
    DownloadState &state = downloadState;
    if (!mutexLock(&state.mutex)) {
        printf("Failed to lock download mutex in run!\n");
        *reason = DL_ERR_MUTEX;
        return 0;
    }
    state.received += count;
    if (!mutexUnlock(&state.mutex)) {
        printf("Failed to unlock download mutex in run!\n");
        *reason = DL_ERR_MUTEX;
        return 0;
    }
    logProgressWhenDue();
    return 1;
}

