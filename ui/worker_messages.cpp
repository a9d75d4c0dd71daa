#include "ui/worker_messages.h"

#include <stdio.h>

#include <atomic>

#include "common/worker_events.h"
#include "ui/progress_window.h"

namespace {

// 1 while a progress message of that worker has been posted and the window
// has not yet taken it. The worker sets it, the window clears it; neither
// holds a lock meanwhile.
std::atomic<int> downloadProgressPending{0};
std::atomic<int> unzipProgressPending{0};

const DWORD FINAL_POST_RETRY_MS = 10;

// A progress event only says "the counters moved"; the window reads the
// counters themselves under the worker's mutex. So while one progress message
// still waits, a second one would show nothing new: it is not posted. A
// downloader on a fast link sends tens of thousands of events a second, which
// would otherwise fill the queue (Windows refuses posts beyond 10,000 waiting
// messages) and starve painting.
int postProgress(std::atomic<int> &pending, UINT message, int value)
{
    if (pending.exchange(1) != 0) return 1;
    if (PostMessageA(progressWindow.hwnd, message, 0, (LPARAM)value)) return 1;
    // Nothing waits now, so the next progress event must try again.
    pending.store(0);
    return 0;
}

// A final event must arrive, or the window would wait for ever with a busy
// status and a disabled button. Progress messages are coalesced, so the queue
// does not fill up with our own messages; should a post fail all the same, it
// is repeated until it succeeds or the window no longer exists. The window
// thread may be joining this worker meanwhile (dlStop), so this never waits
// for the window to do anything; it only sleeps between attempts.
int postFinal(int event, UINT message, int value)
{
    HWND hwnd = progressWindow.hwnd;
    for (;;) {
        if (PostMessageA(hwnd, message, 0, (LPARAM)value)) return 1;
        printf("PostMessage failed for worker event %i (0x%x)!\n", event, (unsigned)GetLastError());
        if (!IsWindow(hwnd)) return 0;
        Sleep(FINAL_POST_RETRY_MS);
    }
}

}  // namespace

int onWorkerEvent(int event, int value)
{
    switch (event) {
    case DL_PROGRESS:
        return postProgress(downloadProgressPending, WM_DL_PROGRESS, value);
    case DL_FAILED:
        return postFinal(event, WM_DL_FAILED, value);
    case DL_DISCONNECTED:
        return postFinal(event, WM_DL_DISCONNECTED, value);
    case DL_STOPPED:
        return postFinal(event, WM_DL_STOPPED, value);
    case DL_COMPLETE:
        return postFinal(event, WM_DL_COMPLETE, value);
    case UZ_PROGRESS:
        return postProgress(unzipProgressPending, WM_UZ_PROGRESS, value);
    case UZ_FAILED:
        return postFinal(event, WM_UZ_FAILED, value);
    case UZ_COMPLETE:
        return postFinal(event, WM_UZ_COMPLETE, value);
    default:
        return printf("Bad dlEvent %i\n", event);
    }
}

void progressMessageHandled(UINT message)
{
    if (message == WM_DL_PROGRESS) downloadProgressPending.store(0);
    else if (message == WM_UZ_PROGRESS) unzipProgressPending.store(0);
}
