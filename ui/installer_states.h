// The installer statuses of the progress window: what each one shows (status
// text, button label, whether the button acts, colour), and setStatus, which
// puts one of them on the window.
#pragma once

#include <stddef.h>

enum InstallerStatus {
    ST_CONNECTING = 0,
    ST_DOWNLOADING = 1,
    ST_PAUSING = 2,
    ST_PAUSED = 3,
    ST_DL_FAILED = 4,
    ST_DISCONNECTED = 5,
    ST_UNZIP_STARTING = 6,
    ST_EXTRACTING = 7,
    ST_UNZIP_FAILED = 8,
    ST_READY = 9,
    // The downloaded archive's SHA-256 is not the one configured: nothing was
    // unpacked, and Retry downloads the whole archive again.
    ST_DL_CORRUPTED = 10,
    // The connection was lost and the window resumes the download by itself
    // after a short wait; the button stays Pause (which cancels the wait).
    ST_RECONNECTING = 11,
};

enum {
    INSTALLER_STATUS_COUNT = 12,  // ST_CONNECTING to ST_RECONNECTING
    STATUS_TEXT_CAPACITY = 512,
    BUTTON_LABEL_CAPACITY = 768,
    LAUNCH_NAME_MAX_LENGTH = 128,  // characters of the name in the Launch label
};

// 1 when the button is enabled in that status (1, 3, 4, 5, 8, 9, 10 and 11).
int statusHasAction(int status);
// 1 for the failure statuses 4, 5, 8 and 10.
int statusIsError(int status);
// The colour of the status's class (a COLORREF): ready, error, action or
// waiting. Used for both the progress bar and the status text.
unsigned long statusColour(int status);

// The status line's text: reason is the failure reason for ST_DL_FAILED and
// ST_UNZIP_FAILED; received and total are the download's byte counts.
void formatStatusText(char *out, size_t capacity, int status, int reason, int received, int total);
// The button's label; name is the application's name for ST_READY.
void formatButtonLabel(char *out, size_t capacity, int status, const char *name);

// Shows status on the progress window: bar colour and status text on every
// call, button state and label only when the status changes.
void setStatus(int status, int value);
