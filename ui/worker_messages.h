// The bridge from the worker threads to the progress window: each worker
// event becomes a message posted to the window. Progress messages are
// coalesced (at most one of each worker waits in the queue at any time) and
// final events are always delivered, so that a fast download can neither
// flood the queue nor lose its last event.
#pragma once

#include <windows.h>

enum WorkerMessage {
    WM_DL_PROGRESS = WM_APP + 1,
    WM_DL_DISCONNECTED = WM_APP + 2,
    WM_DL_FAILED = WM_APP + 3,
    WM_DL_STOPPED = WM_APP + 4,
    WM_DL_COMPLETE = WM_APP + 5,
    WM_UZ_PROGRESS = WM_APP + 6,
    WM_UZ_FAILED = WM_APP + 7,
    WM_UZ_COMPLETE = WM_APP + 8,
};

// The worker callback (download and unpack events). Posts the event's message
// to progressWindow.hwnd with the event's value as lParam; returns the posting
// result (1 also when a progress event was folded into a message already
// waiting). Any other event is logged and ignored. Runs on worker threads.
int onWorkerEvent(int event, int value);

// Called by the window procedure when it takes a WM_DL_PROGRESS or
// WM_UZ_PROGRESS, before it reads the worker's counters: from then on the
// worker's next progress event posts a new message.
void progressMessageHandled(UINT message);
