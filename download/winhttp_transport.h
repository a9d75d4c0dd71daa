// One download attempt through WinHTTP, for a host setting that names a
// scheme (https:// or http://): the system's TLS with its certificate store,
// the user's proxy settings (an explicit proxy, an automatic configuration
// script, automatic detection; direct when none applies), HTTP/1.0 and 1.1,
// and redirects, followed here (at most 10, never from https to http). Every
// WinHTTP call of the program is in winhttp_transport.cpp.
//
// The reply is kept by the same rules as the socket exchange's: its header
// goes through the same parser (http_header.h) and the same acceptance and
// storing code (reply_store.h), into the same DownloadState; the same events
// and reasons come out, with DL_ERR_SECURE for a refused secure connection.
#pragma once

#include "common/worker_events.h"

// Performs one attempt for downloadState's host (the URL setting) and path:
// asks for the whole archive, or with "Range: bytes=<received>-" for the rest
// once part of it is held; DL_PROGRESS after each stored read. Returns
// DL_FAILED (with *reason set), DL_DISCONNECTED, DL_STOPPED or DL_COMPLETE,
// after every WinHTTP handle of the attempt is closed.
int winhttpRun(WorkerCallback callback, int *reason);
