// The HTTP exchange of one download attempt on a connected socket.
#include "download/http_range.h"

#include <winsock2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "download/http_header.h"
#include "download/reply_store.h"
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
    // The header comes through a small buffer of its own; once it has ended
    // and its chunk's body bytes are stored, every receive goes straight into
    // the archive buffer, in pieces of up to BODY_RECEIVE_CAPACITY.
    char buffer[HTTP_RECEIVE_CAPACITY];
    for (;;) {
        // The stop request comes first, so that it is honoured within one receive.
        if (!dlIsRunning()) {
            logReceivedSoFar();
            return DL_STOPPED;
        }
        if (scan.state == HDR_DONE && state.received >= state.total) {
            printf("Download complete.\n");
            return DL_COMPLETE;
        }
        char *target = buffer;
        int room = (int)sizeof buffer;
        if (scan.state == HDR_DONE) target = (char *)receiveTarget(BODY_RECEIVE_CAPACITY, &room);
        int count = recv((SOCKET)(unsigned int)socket, target, room, 0);
        if (count < 0) {
            logReceivedSoFar();
            printf("Recv failed!\n");
            return DL_DISCONNECTED;
        }
        if (count == 0) {
            // Had all bytes arrived, the test above would have ended the
            // attempt: a close now leaves the archive short.
            logReceivedSoFar();
            printf("Connection closed before the download was complete!\n");
            return DL_DISCONNECTED;
        }
        if (scan.state == HDR_DONE) {
            if (!storeReceivedInPlace(count, reason)) return DL_FAILED;
            callback(DL_PROGRESS, 0);
            continue;
        }
        int bodyStart = 0;
        int headerState = headerScanChunk(&scan, &reply, buffer, count, &bodyStart);
        if (headerState == HDR_INVALID) {
            printf("Invalid HTTP response header!\n");
            *reason = DL_ERR_HEADER;
            return DL_FAILED;
        }
        if (headerState != HDR_DONE) continue;
        if (!acceptReplyHeader(&reply, ranged, reason, &start)) return DL_FAILED;
        if (!storeReplyBody(buffer + bodyStart, count - bodyStart, &reply, &start, reason)) return DL_FAILED;
        callback(DL_PROGRESS, 0);
    }
}
