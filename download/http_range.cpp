// The HTTP exchange of one download attempt on a connected socket.
#include "download/http_range.h"

#include <winsock2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "download/http_header.h"
#include "download/state.h"

char *buildRequest(const char *host, const char *path, int ranged, int received, int total, int *length)
{
    // The fixed parts and two 11-character numbers fit well within 160 bytes.
    size_t capacity = strlen(host) + strlen(path) + 160;
    char *request = (char *)malloc(capacity);
    if (!request) return nullptr;
    int written;
    if (ranged) {
        written = snprintf(request, capacity,
                           "GET %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity\r\n"
                           "Range: bytes=%d-%d\r\nContent-Length: 0\r\n\r\n",
                           path, host, received, total);
    } else {
        written = snprintf(request, capacity,
                           "GET %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity\r\n"
                           "Content-Length: 0\r\n\r\n",
                           path, host);
    }
    if (written < 0 || (size_t)written >= capacity) {
        free(request);
        return nullptr;
    }
    *length = written;
    return request;
}

namespace {

// Sends all of the request, continuing after a short count.
int sendAll(int socket, const char *bytes, int length)
{
    int sent = 0;
    while (sent < length) {
        int count = send((SOCKET)(unsigned int)socket, bytes + sent, length - sent, 0);
        if (count <= 0) return 0;
        sent += count;
    }
    return 1;
}

// What the reply asks of the stored archive once its header was accepted.
enum StoreStart {
    STORE_APPEND,   // body continues at received (first reply, or a matching 206)
    STORE_RESTART,  // the whole archive again: store from offset 0
};

// The checks at the end of the header. Returns 0 with *reason set when the
// attempt fails, else 1 with *start telling where the body goes.
int acceptHeader(const HttpReply *reply, int ranged, int *reason, int *start)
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

// Stores one chunk's body bytes (none for a chunk that only ended the header).
// Returns 0 with *reason set when the attempt fails.
int storeBody(const char *body, int count, const HttpReply *reply, int *start, int *reason)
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
    printf("%i/%i\n", state.received, state.total);
    if (!mutexUnlock(&state.mutex)) {
        printf("Failed to unlock download mutex in run!\n");
        *reason = DL_ERR_MUTEX;
        return 0;
    }
    if (stored < count) printf("Dropped %d bytes beyond the archive length.\n", count - stored);
    return 1;
}

}  // namespace

int run(WorkerCallback callback, int socket, int *reason)
{
    DownloadState &state = downloadState;
    // Only this worker writes data, received and total while it runs.
    int ranged = state.data != nullptr;
    int requestLength = 0;
    char *request = buildRequest(state.host, state.path, ranged, state.received, state.total, &requestLength);
    if (!request) {
        printf("Not enough memory for the HTTP request!\n");
        *reason = DL_ERR_MEMORY;
        return DL_FAILED;
    }
    printf("\n");
    printf("Sending HTTP Request:\n");
    printf("%s", request);
    int sent = sendAll(socket, request, requestLength);
    free(request);
    if (!sent) {
        printf("Send failed!\n");
        return DL_DISCONNECTED;
    }

    printf("Receiving HTTP Reply:\n");
    HeaderScan scan;
    headerScanReset(&scan);
    HttpReply reply;
    httpReplyReset(&reply);
    int start = STORE_APPEND;
    char buffer[HTTP_RECEIVE_CAPACITY];
    for (;;) {
        // The stop request comes first, so that it is honoured within one chunk.
        if (!dlIsRunning()) return DL_STOPPED;
        if (scan.state == HDR_DONE && state.received >= state.total) {
            printf("Download complete.\n");
            return DL_COMPLETE;
        }
        int count = recv((SOCKET)(unsigned int)socket, buffer, sizeof buffer, 0);
        if (count < 0) {
            printf("Recv failed!\n");
            return DL_DISCONNECTED;
        }
        if (count == 0) {
            // Had all bytes arrived, the test above would have ended the
            // attempt: a close now leaves the archive short.
            printf("Connection closed before the download was complete!\n");
            return DL_DISCONNECTED;
        }
        int bodyStart = 0;
        if (scan.state != HDR_DONE) {
            int headerState = headerScanChunk(&scan, &reply, buffer, count, &bodyStart);
            if (headerState == HDR_INVALID) {
                printf("Invalid HTTP response header!\n");
                *reason = DL_ERR_HEADER;
                return DL_FAILED;
            }
            if (headerState == HDR_DONE && !acceptHeader(&reply, ranged, reason, &start)) return DL_FAILED;
        }
        if (scan.state == HDR_DONE) {
            if (!storeBody(buffer + bodyStart, count - bodyStart, &reply, &start, reason)) return DL_FAILED;
            callback(DL_PROGRESS, 0);
        }
    }
}
