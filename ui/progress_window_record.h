// The progress window's one record, shared by its creation, its window
// procedure and setStatus. Used on the main thread only, except hwnd, which the
// workers' callback reads to post its messages.
#pragma once

#include <windows.h>

#define PROGRESS_WINDOW_CLASS "tZhZHyWP9200HzDgoWXSsme0bWe63thJ"
#define PROGRESS_WINDOW_TITLE "QUILL AUTODEPLOYER~"

enum {
    PROGRESS_CLIENT_WIDTH = 320,
    PROGRESS_CLIENT_HEIGHT = 72,
    PROGRESS_ROW_HEIGHT = 24,
};

struct ProgressWindow {
    HWND hwnd;
    HWND statusLine;
    HWND progressBar;
    HWND button;
    const char *name;     // not owned: the application's name for the Launch label
    char *installFolder;  // not owned: installPath (INSTALL_PATH_CAPACITY bytes), extended by "jre\\bin" on Launch
    unsigned int regView;
    const char *host;     // not owned: the download server, for a fresh download
    const char *path;     // not owned: the request target
    const char *archiveSha256;  // not owned: the digest the archive must have
    int result;           // 1 once Launch was pressed
    int status;           // the status shown; -1 before the first
    int lastBarBytes;     // received count at the last download bar update; -1 before it
    int dlReceived;       // copies of the downloader's counters
    int dlTotal;
    int uzTotal;          // copies of the unpacker's counters
    int uzDone;
};

extern ProgressWindow progressWindow;

// Steps of runProgressWindow before the download starts: registers the class,
// creates the centred window with its font and three controls, shows
// "Connecting..." and the window. 1 on success; 0 when the window cannot be
// created.
int createProgressWindow(const char *name, char *installFolder, unsigned int regView);

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
