// One HTTP/1.1 exchange of a download attempt: the GET request (with a Range
// line once part of the archive is held), the line-based reply header parser
// and the storing of the body into the archive buffer of downloadState.
#pragma once

#include "common/worker_events.h"

// The request text of an attempt, NUL-terminated, in a new buffer the caller
// frees; *length is its length. ranged adds "Range: bytes=received-total".
// Null when it cannot be allocated.
char *buildRequest(const char *host, const char *path, int ranged, int received, int total, int *length);

// Performs one attempt on a connected socket: sends the request, parses the
// reply header, stores the body into downloadState (DL_PROGRESS after each
// stored chunk). Returns DL_FAILED (with *reason set), DL_DISCONNECTED,
// DL_STOPPED or DL_COMPLETE.
int run(WorkerCallback callback, int socket, int *reason);
