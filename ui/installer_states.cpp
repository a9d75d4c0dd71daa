#include "ui/installer_states.h"

#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <string.h>

#include "common/text.h"
#include "common/worker_events.h"
#include "ui/progress_window.h"

namespace {

const COLORREF COLOUR_ERROR = RGB(255, 0, 0);
const COLORREF COLOUR_READY = RGB(0, 128, 96);
const COLORREF COLOUR_ACTION = RGB(0, 128, 192);
const COLORREF COLOUR_WAITING = RGB(128, 128, 128);

const char *downloadFailureText(int reason)
{
    switch (reason) {
    case DL_ERR_SOCKETS: return "Could not initialize the socket!";
    case DL_ERR_CONNECT: return "Could not connect to the server!";
    case DL_ERR_HEADER: return "Error in HTTP header!";
    case DL_ERR_NO_LENGTH: return "Error: Missing content-length!";
    case DL_ERR_MUTEX: return "Unexpected error mutex error!";
    case DL_ERR_MEMORY: return "Not enough memory!";
    case DL_ERR_SECURE: return "Secure connection failed!";
    case 0: return "Download error!";
    default: return nullptr;  // an HTTP status
    }
}

const char *unzipFailureText(int reason)
{
    switch (reason) {
    case UZ_ERR_MKDIRS: return "Could not create folders!";
    case UZ_ERR_UNZIP: return "Could not unzip the archive!";
    case UZ_ERR_OVERWRITE: return "Failed to overwrite files!";
    case UZ_ERR_NO_RUNTIME: return "The archive holds no Java runtime (no bin/javaw.exe).";
    default: return "Extraction failed!";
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

void formatStatusText(char *out, size_t capacity, int status, int reason, int received, int total)
{
    switch (status) {
    case ST_CONNECTING: textCopy(out, capacity, "Connecting..."); break;
    case ST_DOWNLOADING:
        // Kilobytes of 1000 bytes, truncated toward zero; an unknown total (-1) shows 0.
        textFormat(out, capacity, "Downloaded %i/%i KB", received / 1000, total / 1000);
        break;
    case ST_PAUSING: textCopy(out, capacity, "Pausing..."); break;
    case ST_PAUSED: textCopy(out, capacity, "Download paused."); break;
    case ST_DL_FAILED: {
        const char *text = downloadFailureText(reason);
        if (text) textCopy(out, capacity, text);
        else textFormat(out, capacity, "HTTP error %i!", reason);
        break;
    }
    case ST_DISCONNECTED: textCopy(out, capacity, "Disconnected!"); break;
    case ST_UNZIP_STARTING: textCopy(out, capacity, "Initializing unzipper..."); break;
    case ST_EXTRACTING: textCopy(out, capacity, "Extracting..."); break;
    case ST_UNZIP_FAILED: textCopy(out, capacity, unzipFailureText(reason)); break;
    case ST_READY: textCopy(out, capacity, "JRE is ready!"); break;
    case ST_DL_CORRUPTED: textCopy(out, capacity, "Download corrupted!"); break;
    case ST_RECONNECTING: textCopy(out, capacity, "Reconnecting..."); break;
    default: textCopy(out, capacity, "Bad Status!"); break;
    }
}

void formatButtonLabel(char *out, size_t capacity, int status, const char *name)
{
    switch (status) {
    case ST_CONNECTING:
    case ST_PAUSING:
    case ST_UNZIP_STARTING:
    case ST_EXTRACTING:
        textCopy(out, capacity, "Please wait");
        break;
    case ST_DOWNLOADING:
    case ST_RECONNECTING:
        textCopy(out, capacity, "Pause");
        break;
    case ST_PAUSED: textCopy(out, capacity, "Resume"); break;
    case ST_DL_FAILED:
    case ST_DISCONNECTED:
    case ST_UNZIP_FAILED:
    case ST_DL_CORRUPTED:
        textCopy(out, capacity, "Retry");
        break;
    case ST_READY:
        if (!name) name = "";
        textFormat(out, capacity, "Launch %.*s", (int)textCutLength(name, strlen(name), LAUNCH_NAME_MAX_LENGTH),
                   name);
        break;
    default: textCopy(out, capacity, "Bad Status"); break;
    }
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
        // One line per change of status, and the buffered log written out:
        // the next change may be minutes away.
        printf("Status: %s\n", text);
        fflush(stdout);
    }
    if (strcmp(text, shownStatusText) == 0) return;
    SetWindowTextA(window.statusLine, text);
    textCopy(shownStatusText, sizeof shownStatusText, text);
}
