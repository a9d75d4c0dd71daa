// The progress window's behaviour: worker messages move the installer status
// along, the one button acts on the status shown.
#include <windows.h>
#include <commctrl.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "common/log_pace.h"
#include "common/text.h"
#include "common/runtime_folder.h"
#include "common/sha256.h"
#include "download/controller.h"
#include "ui/installer_states.h"
#include "ui/progress_window.h"
#include "ui/progress_window_proc.h"
#include "ui/taskbar_progress.h"
#include "ui/worker_messages.h"
#include "unpack/unzipper.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02e0  // Windows 8.1 and later
#endif

namespace {

const int PBM_SETRANGE_MAX = 65535;  // PBM_SETRANGE carries 16-bit bounds

LogPace unzipLogPace = {0, 1};

void cancelReconnect()
{
    ProgressWindow &window = progressWindow;
    if (!window.reconnectWaiting) return;
    KillTimer(window.hwnd, RECONNECT_TIMER_ID);
    window.reconnectWaiting = 0;
}

void onButtonClicked()
{
    ProgressWindow &window = progressWindow;
    switch (window.status) {
    case ST_RECONNECTING:  // Pause
        if (window.reconnectWaiting) {
            // No worker runs while the window waits: the wait simply ends.
            cancelReconnect();
            printf("Reconnect cancelled; download paused.\n");
            setStatus(ST_PAUSED, 0);
            break;
        }
        // The reconnect's worker runs: it is stopped as while downloading.
        [[fallthrough]];
    case ST_DOWNLOADING:  // Pause
        dlStop();
        setStatus(ST_PAUSING, 0);
        break;
    case ST_PAUSED:  // Resume
    case ST_DL_FAILED:  // Retry
    case ST_DISCONNECTED:
        // The user's own start gives the automatic reconnects a new round.
        window.autoReconnects = 0;
        dlResume(onWorkerEvent);
        setStatus(ST_CONNECTING, 0);
        break;
    case ST_DL_CORRUPTED:
        // The bytes held are not the archive: drop them and fetch it whole.
        window.autoReconnects = 0;
        dlCleanup(1);
        if (dlStart(onWorkerEvent, window.host, window.path)) setStatus(ST_CONNECTING, 0);
        else setStatus(ST_DL_FAILED, 0);
        break;
    case ST_UNZIP_FAILED:
        // The archive stays in the downloader's buffer (already verified):
        // unpack the same bytes again.
        uzStart(onWorkerEvent, window.installFolder, downloadState.data, downloadState.received);
        setStatus(ST_UNZIP_STARTING, 0);
        break;
    case ST_READY:
        // The install folder leaves room for "\\jre\\bin" and the NUL (checked
        // at start-up).
        appendRuntimeBinFolder(window.installFolder, window.installFolderCapacity);
        printf("\"%s\"\n", window.installFolder);
        window.result = 1;
        PostQuitMessage(0);
        break;
    default:
        break;
    }
}

// The download bar is redrawn when more than a hundredth of the total arrived
// since the last redraw, or when the total is reached; an unknown total (-1)
// leaves it alone.
void updateDownloadBar()
{
    ProgressWindow &window = progressWindow;
    if (window.dlTotal < 0) return;
    int64_t step = window.dlTotal / 100;
    if (window.lastBarBytes != -1 && (int64_t)window.dlReceived <= (int64_t)window.lastBarBytes + step &&
        window.dlReceived < window.dlTotal)
        return;
    if (window.lastBarBytes == -1) {
        int top = window.dlTotal / 1000;
        SendMessageA(window.progressBar, PBM_SETRANGE32, 0, top < 1 ? 1 : top);
    }
    SendMessageA(window.progressBar, PBM_SETPOS, window.dlReceived / 1000, 0);
    window.lastBarBytes = window.dlReceived;
}

// The 16-bit range message cannot hold more than 65,535 entries; larger
// archives are drawn on a scale of 65,535 steps.
void updateUnzipBar()
{
    ProgressWindow &window = progressWindow;
    int top = window.uzTotal < 0 ? 0 : window.uzTotal;
    int position = window.uzDone < 0 ? 0 : window.uzDone;
    if (top > PBM_SETRANGE_MAX) {
        position = (int)((int64_t)position * PBM_SETRANGE_MAX / top);
        top = PBM_SETRANGE_MAX;
    }
    SendMessageA(window.progressBar, PBM_SETRANGE, 0, MAKELPARAM(0, top));
    SendMessageA(window.progressBar, PBM_SETPOS, position, 0);
}

// The lock and unlock failures below cannot be provoked on this platform: the
// mutexes are standard library mutexes, whose lock and unlock do not fail once
// set up, and these messages are handled only while the worker's mutex is set
// up (it is torn down only by the clean-up that follows the worker's final
// message). The branches stay, logged, as every mutex caller's do.
int copyDownloadCounters()
{
    if (!mutexLock(&downloadState.mutex)) {
        printf("Failed to lock download mutex in WindowProc!\n");
        return 0;
    }
    progressWindow.dlReceived = downloadState.received;
    progressWindow.dlTotal = downloadState.total;
    if (!mutexUnlock(&downloadState.mutex)) {
        printf("Failed to unlock download mutex in WindowProc!\n");
        return 0;
    }
    return 1;
}

int copyUnzipCounters()
{
    if (!mutexLock(&unzipState.mutex)) {
        printf("Failed to lock unzipper mutex in WindowProc!\n");
        return 0;
    }
    progressWindow.uzTotal = unzipState.entryCount;
    progressWindow.uzDone = unzipState.entriesDone;
    if (!mutexUnlock(&unzipState.mutex)) {
        printf("Failed to unlock unzipper mutex in WindowProc!\n");
        return 0;
    }
    return 1;
}

int archiveIsTheConfiguredOne()
{
    const char *expected = progressWindow.archiveSha256 ? progressWindow.archiveSha256 : "";
    char actual[SHA256_HEX_CAPACITY];
    if (!downloadState.data || !sha256Hex(downloadState.data, (size_t)downloadState.received, actual)) {
        printf("Could not compute the SHA-256 of the downloaded archive!\n");
        return 0;
    }
    if (strcmp(actual, expected) != 0) {
        printf("Downloaded archive is corrupted: SHA-256 %s, expected %s!\n", actual, expected);
        return 0;
    }
    printf("Downloaded archive verified (SHA-256 %s).\n", actual);
    return 1;
}

// Starts the wait before an automatic reconnect; 0 when none is left (or
// the timer cannot be set).
int scheduleReconnect()
{
    ProgressWindow &window = progressWindow;
    if (window.autoReconnects >= RECONNECT_LIMIT) return 0;
    int delay = reconnectDelayMs(window.autoReconnects);
    if (!SetTimer(window.hwnd, RECONNECT_TIMER_ID, (UINT)delay, NULL)) {
        printf("SetTimer failed (0x%x)!\n", (unsigned)GetLastError());
        return 0;
    }
    window.autoReconnects++;
    window.reconnectWaiting = 1;
    printf("Connection lost; reconnecting in %d s (%d of %d).\n", delay / 1000, window.autoReconnects,
           (int)RECONNECT_LIMIT);
    setStatus(ST_RECONNECTING, 0);
    return 1;
}

// The wait is over: a new worker asks for the bytes still missing. The
// status stays "Reconnecting..." until the reply's first progress.
void onReconnectTimer()
{
    ProgressWindow &window = progressWindow;
    KillTimer(window.hwnd, RECONNECT_TIMER_ID);
    // A timer message that was already queued when the wait was cancelled.
    if (!window.reconnectWaiting) return;
    window.reconnectWaiting = 0;
    if (window.status != ST_RECONNECTING) return;
    printf("Reconnecting...\n");
    if (!dlResume(onWorkerEvent)) setStatus(ST_DISCONNECTED, 0);
}

// Each progress shown costs the window calls of the text and the bar, and
// under Wine every one is a round trip to its server that the download's
// receives wait on too. So while downloading, progress is shown at most once
// per PROGRESS_REDRAW_MS: a message that comes sooner is held by the redraw
// timer, and its worker posts none meanwhile (its progress message counts as
// waiting). 1 when the message is held.
int holdDownloadProgress()
{
    ProgressWindow &window = progressWindow;
    if (window.dlRedrawWaiting) return 1;
    // The first progress of a download changes the status: shown at once.
    if (window.status != ST_DOWNLOADING) return 0;
    DWORD since = GetTickCount() - window.dlShownAt;
    if (since >= PROGRESS_REDRAW_MS) return 0;
    // Without a timer the progress is shown now rather than never.
    if (!SetTimer(window.hwnd, PROGRESS_REDRAW_TIMER_ID, PROGRESS_REDRAW_MS - since, NULL)) return 0;
    window.dlRedrawWaiting = 1;
    return 1;
}

// A final message of the download ends a held progress: the final message
// shows the counters itself, and the next worker's first progress event must
// post again.
void dropHeldDownloadProgress()
{
    ProgressWindow &window = progressWindow;
    if (!window.dlRedrawWaiting) return;
    KillTimer(window.hwnd, PROGRESS_REDRAW_TIMER_ID);
    window.dlRedrawWaiting = 0;
    progressMessageHandled(WM_DL_PROGRESS);
}

void showDownloadProgress()
{
    // Cleared before the counters are read: a chunk stored after this point
    // sends a new progress message, so the newest counts always get shown.
    progressMessageHandled(WM_DL_PROGRESS);
    if (!copyDownloadCounters()) return;
    updateDownloadBar();
    setStatus(ST_DOWNLOADING, 0);
    progressWindow.dlShownAt = GetTickCount();
}

// The redraw timer's end: the held progress is shown with the newest
// counters, unless the download was paused meanwhile.
void onProgressRedrawTimer()
{
    ProgressWindow &window = progressWindow;
    KillTimer(window.hwnd, PROGRESS_REDRAW_TIMER_ID);
    if (!window.dlRedrawWaiting) return;  // a timer message queued before the drop
    window.dlRedrawWaiting = 0;
    if (window.status == ST_DOWNLOADING) showDownloadProgress();
    else progressMessageHandled(WM_DL_PROGRESS);
}

LRESULT onDownloadMessage(UINT message, LPARAM lParam)
{
    if (message == WM_DL_PROGRESS) {
        if (!holdDownloadProgress()) showDownloadProgress();
        return 0;
    }
    dropHeldDownloadProgress();
    if (!copyDownloadCounters()) return 0;
    switch (message) {
    case WM_DL_FAILED:
        dlStop();  // joins the finished worker
        setStatus(ST_DL_FAILED, (int)lParam);
        break;
    case WM_DL_DISCONNECTED:
        dlStop();
        // A connection lost while the user is pausing stays lost; otherwise
        // the window resumes by itself a few times before it asks for Retry.
        if (progressWindow.status != ST_PAUSING && scheduleReconnect()) break;
        setStatus(ST_DISCONNECTED, 0);
        break;
    case WM_DL_STOPPED:
        setStatus(ST_PAUSED, 0);
        break;
    }
    return 0;
}

LRESULT onUnzipMessage(UINT message, LPARAM lParam)
{
    ProgressWindow &window = progressWindow;
    if (message == WM_UZ_PROGRESS) progressMessageHandled(message);
    if (!copyUnzipCounters()) return 0;
    switch (message) {
    case WM_UZ_PROGRESS:
        updateUnzipBar();
        setStatus(ST_EXTRACTING, 0);
        // The unpacker logs a line per entry: written out at most once a
        // second, like the download's progress.
        if (logPaceDue(&unzipLogPace)) fflush(stdout);
        break;
    case WM_UZ_FAILED:
        uzCleanup();
        setStatus(ST_UNZIP_FAILED, (int)lParam);
        break;
    case WM_UZ_COMPLETE:
        uzCleanup();
        if (window.registerRuntime) window.registerRuntime(window.regView, window.installFolder);  // the window goes on either way
        setStatus(ST_READY, 0);
        break;
    }
    return 0;
}

}  // namespace

int reconnectDelayMs(int reconnectsDone)
{
    if (reconnectsDone < 0) reconnectsDone = 0;
    if (reconnectsDone >= RECONNECT_LIMIT) reconnectsDone = RECONNECT_LIMIT - 1;
    return 1000 << reconnectsDone;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ProgressWindow &window = progressWindow;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // the three rows cover the whole client area
    case WM_CTLCOLORSTATIC:
        if ((HWND)lParam == window.statusLine) {
            HDC dc = (HDC)wParam;
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, statusColour(window.status));
            return (LRESULT)GetSysColorBrush(COLOR_MENU);
        }
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && (HWND)lParam == window.button && window.button) {
            onButtonClicked();
            return 0;
        }
        break;
    case WM_DL_PROGRESS:
    case WM_DL_DISCONNECTED:
    case WM_DL_FAILED:
    case WM_DL_STOPPED:
        return onDownloadMessage(message, lParam);
    case WM_DL_COMPLETE:
        dropHeldDownloadProgress();
        dlCleanup(0);  // joins the worker, keeps the archive
        // Nothing downloaded is unpacked (with administrator rights) or run
        // unless it is the archive the settings name by its digest.
        if (!archiveIsTheConfiguredOne()) {
            setStatus(ST_DL_CORRUPTED, 0);
            return 0;
        }
        uzStart(onWorkerEvent, window.installFolder, downloadState.data, downloadState.received);
        setStatus(ST_UNZIP_STARTING, 0);
        return 0;
    case WM_UZ_PROGRESS:
    case WM_UZ_FAILED:
    case WM_UZ_COMPLETE:
        return onUnzipMessage(message, lParam);
    case WM_TIMER:
        if (wParam == PROGRESS_REDRAW_TIMER_ID) {
            onProgressRedrawTimer();
            return 0;
        }
        if (wParam != RECONNECT_TIMER_ID) break;
        onReconnectTimer();
        return 0;
    case WM_DPICHANGED:
        // Moved to a screen of another DPI (or its scale was changed): the
        // same layout at the new DPI, in the rectangle Windows suggests.
        layoutProgressWindow(HIWORD(wParam), reinterpret_cast<const RECT *>(lParam));
        return 0;
    case WM_DESTROY:
        taskbarDisconnect();
        cancelReconnect();
        dropHeldDownloadProgress();
        // A download in progress is stopped before the loop ends; that
        // includes a reconnect attempt, whose status is "Reconnecting...".
        if (window.status == ST_DOWNLOADING ||
            (window.status == ST_RECONNECTING && threadIsHeld(&downloadState.thread)))
            dlStop();
        PostQuitMessage(0);
        return 0;
    default:
        // The taskbar made (or, after Explorer restarted, remade) the
        // window's button: the progress goes on it from now on.
        if (message != 0 && message == taskbarButtonCreatedMessage()) {
            // A taskbar that started anew is talked to anew.
            taskbarDisconnect();
            taskbarConnect();
            taskbarShow(hwnd, taskbarViewFor(window.status, window.dlReceived, window.dlTotal, window.uzDone,
                                             window.uzTotal));
            return 0;
        }
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
