#include "ui/installer_states.h"

#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <string.h>

#include "common/text.h"
#include "common/user_texts.h"
#include "common/worker_events.h"
#include "ui/progress_window.h"
#include "ui/taskbar_progress.h"

namespace {

const COLORREF COLOUR_ERROR = RGB(255, 0, 0);
const COLORREF COLOUR_READY = RGB(0, 128, 96);
const COLORREF COLOUR_ACTION = RGB(0, 128, 192);
const COLORREF COLOUR_WAITING = RGB(128, 128, 128);

int downloadFailureText(int reason)
{
    switch (reason) {
    case DL_ERR_SOCKETS: return TEXT_ERROR_SOCKETS;
    case DL_ERR_CONNECT: return TEXT_ERROR_CONNECT;
    case DL_ERR_HEADER: return TEXT_ERROR_HEADER;
    case DL_ERR_NO_LENGTH: return TEXT_ERROR_NO_LENGTH;
    case DL_ERR_MUTEX: return TEXT_ERROR_MUTEX;
    case DL_ERR_MEMORY: return TEXT_ERROR_MEMORY;
    case DL_ERR_SECURE: return TEXT_ERROR_SECURE;
    case 0: return TEXT_ERROR_DOWNLOAD;
    default: return TEXT_ERROR_HTTP;  // an HTTP status
    }
}

int unzipFailureText(int reason)
{
    switch (reason) {
    case UZ_ERR_MKDIRS: return TEXT_ERROR_MKDIRS;
    case UZ_ERR_UNZIP: return TEXT_ERROR_UNZIP;
    case UZ_ERR_OVERWRITE: return TEXT_ERROR_OVERWRITE;
    case UZ_ERR_NO_RUNTIME: return TEXT_ERROR_NO_RUNTIME;
    default: return TEXT_ERROR_EXTRACTION;
    }
}

int statusText(int status, int reason)
{
    switch (status) {
    case ST_CONNECTING: return TEXT_STATUS_CONNECTING;
    case ST_DOWNLOADING: return TEXT_STATUS_DOWNLOADED;
    case ST_PAUSING: return TEXT_STATUS_PAUSING;
    case ST_PAUSED: return TEXT_STATUS_PAUSED;
    case ST_DL_FAILED: return downloadFailureText(reason);
    case ST_DISCONNECTED: return TEXT_STATUS_DISCONNECTED;
    case ST_UNZIP_STARTING: return TEXT_STATUS_UNZIP_STARTING;
    case ST_EXTRACTING: return TEXT_STATUS_EXTRACTING;
    case ST_UNZIP_FAILED: return unzipFailureText(reason);
    case ST_READY: return TEXT_STATUS_READY;
    case ST_DL_CORRUPTED: return TEXT_STATUS_CORRUPTED;
    case ST_RECONNECTING: return TEXT_STATUS_RECONNECTING;
    default: return 0;
    }
}

int buttonText(int status)
{
    switch (status) {
    case ST_CONNECTING:
    case ST_PAUSING:
    case ST_UNZIP_STARTING:
    case ST_EXTRACTING:
        return TEXT_BUTTON_WAIT;
    case ST_DOWNLOADING:
    case ST_RECONNECTING:
        return TEXT_BUTTON_PAUSE;
    case ST_PAUSED: return TEXT_BUTTON_RESUME;
    case ST_DL_FAILED:
    case ST_DISCONNECTED:
    case ST_UNZIP_FAILED:
    case ST_DL_CORRUPTED:
        return TEXT_BUTTON_RETRY;
    case ST_READY: return TEXT_BUTTON_LAUNCH;
    default: return 0;
    }
}

}  // namespace

int statusHasAction(int status)
{
    switch (status) {
    case ST_DOWNLOADING:
    case ST_PAUSED:
    case ST_DL_FAILED:
    case ST_DISCONNECTED:
    case ST_UNZIP_FAILED:
    case ST_READY:
    case ST_DL_CORRUPTED:
    case ST_RECONNECTING:
        return 1;
    default:
        return 0;
    }
}

int statusIsError(int status)
{
    return status == ST_DL_FAILED || status == ST_DISCONNECTED || status == ST_UNZIP_FAILED ||
           status == ST_DL_CORRUPTED;
}

unsigned long statusColour(int status)
{
    if (status == ST_READY) return COLOUR_READY;
    if (statusIsError(status)) return COLOUR_ERROR;
    if (statusHasAction(status)) return COLOUR_ACTION;
    return COLOUR_WAITING;
}

namespace {

// The status text of status, in this run's language or (english) in the
// built-in English that the log keeps whatever the user reads.
void fillStatusText(char *out, size_t capacity, int status, int reason, int received, int total, int english)
{
    int id = statusText(status, reason);
    // Never shown: a status the window does not have.
    if (id == 0) {
        textCopy(out, capacity, "Bad Status!");
        return;
    }
    // Kilobytes of 1000 bytes, truncated toward zero; an unknown total (-1) shows 0.
    char receivedKb[16], totalKb[16], httpStatus[16];
    textFormat(receivedKb, sizeof receivedKb, "%i", received / 1000);
    textFormat(totalKb, sizeof totalKb, "%i", total / 1000);
    textFormat(httpStatus, sizeof httpStatus, "%i", reason);
    const TextArg args[] = {{"received", receivedKb}, {"total", totalKb}, {"status", httpStatus}};
    if (english) fillPlaceholders(out, capacity, textEntryById(id)->english, args, 3);
    else formatUserText(out, capacity, id, args);
}

}  // namespace

void formatStatusText(char *out, size_t capacity, int status, int reason, int received, int total)
{
    fillStatusText(out, capacity, status, reason, received, total, 0);
}

void formatButtonLabel(char *out, size_t capacity, int status, const char *name)
{
    int id = buttonText(status);
    if (id == 0) {
        textCopy(out, capacity, "Bad Status");
        return;
    }
    if (!name) name = "";
    char shortName[LAUNCH_NAME_MAX_LENGTH * 4 + 1];
    textFormat(shortName, sizeof shortName, "%.*s", (int)textCutLength(name, strlen(name), LAUNCH_NAME_MAX_LENGTH),
               name);
    const TextArg args[] = {{"name", shortName}};
    formatUserText(out, capacity, id, args);
}

namespace {

// The status line's text as last set, so that a progress message that
// changes nothing visible costs no window call: under Wine every one is a
// round trip to its server, which the download's receives wait on too.
char shownStatusText[STATUS_TEXT_CAPACITY];

}  // namespace

void setStatus(int status, int value)
{
    ProgressWindow &window = progressWindow;
    // A new window shows nothing yet.
    if (window.status == -1) shownStatusText[0] = '\0';
    int changed = status != window.status;
    window.status = status;

    // The bar's colour follows the status alone; setting it repaints the bar.
    if (changed) SendMessageA(window.progressBar, PBM_SETBARCOLOR, 0, (LPARAM)statusColour(status));

    char label[BUTTON_LABEL_CAPACITY];
    char text[STATUS_TEXT_CAPACITY];
    formatButtonLabel(label, sizeof label, status, window.name);
    formatStatusText(text, sizeof text, status, value, window.dlReceived, window.dlTotal);

    // A repeated status (every download progress message) leaves the button
    // alone, so that it does not flicker or lose a press in progress.
    if (changed) {
        EnableWindow(window.button, statusHasAction(status) ? TRUE : FALSE);
        SetWindowTextA(window.button, label);
        // One line per change of status (in English, for support), and the
        // buffered log written out: the next change may be minutes away.
        char english[STATUS_TEXT_CAPACITY];
        fillStatusText(english, sizeof english, status, value, window.dlReceived, window.dlTotal, 1);
        printf("Status: %s\n", english);
        fflush(stdout);
    }
    // The taskbar button first: while unpacking, the status text stays the
    // same and only the button's value moves.
    taskbarShow(window.hwnd, taskbarViewFor(status, window.dlReceived, window.dlTotal, window.uzDone, window.uzTotal));
    if (strcmp(text, shownStatusText) == 0) return;
    SetWindowTextA(window.statusLine, text);
    textCopy(shownStatusText, sizeof shownStatusText, text);
}
