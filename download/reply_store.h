// What both transports do with a reply once its header is known: the checks
// that decide whether the body belongs to the archive (status, length, and for
// a resumed download the 206 range or the whole archive again), and storing
// the body into the one archive buffer of downloadState, sized once from the
// first accepted reply. The socket exchange and the WinHTTP transport share
// them, so that both keep the archive by the same rules.
#pragma once

#include "download/http_header.h"

// Where the body of an accepted reply goes.
enum StoreStart {
    STORE_APPEND,   // body continues at received (first reply, or a matching 206)
    STORE_RESTART,  // the whole archive again: store from offset 0
};

// The checks at the end of the header; ranged is 1 when the request asked for
// the bytes after those held. Logs "Parsed HTTP response header." and what it
// found. Returns 0 with *reason set (the HTTP status, DL_ERR_NO_LENGTH or
// DL_ERR_HEADER) when the attempt fails, else 1 with *start telling where the
// body goes.
int acceptReplyHeader(const HttpReply *reply, int ranged, int *reason, int *start);

// Stores count body bytes (none for the chunk that only ended the header)
// under the download mutex: the first call of a download creates the buffer
// from the reply's length; bytes beyond the archive's length are dropped.
// Logs "received/total" for the first chunk of an attempt, for the last one,
// and in between at most once a second. Returns 0 with *reason set
// (DL_ERR_MEMORY, DL_ERR_MUTEX) when the attempt fails.
int storeReplyBody(const char *body, int count, const HttpReply *reply, int *start, int *reason);

// Once a reply's first chunk is stored (the buffer exists and a restart has
// been applied), the transports receive straight into the archive buffer:
// receiveTarget is where the next bytes go, with *room the most that may go
// there (at most capacity, never past the archive's end); only this worker
// writes the buffer and received while it runs, so no lock is needed to
// fill it. storeReceivedInPlace then counts the count bytes received there,
// under the mutex, with the same log lines as storeReplyBody.
unsigned char *receiveTarget(int capacity, int *room);
int storeReceivedInPlace(int count, int *reason);

// The "received/total" line, when the count has moved since the last one:
// written before the line that ends an attempt early (a lost connection, a
// stop, a time-out), so that the log shows how far it came.
void logReceivedSoFar();
