// The installer's progress window: its one record, its creation (class,
// centred window, font, three rows) and its run (download, verification,
// unpacking, the runtime's registration, Launch). The record is used on the
// main thread only, except hwnd, which the workers' callback reads to post
// its messages.
#pragma once

#include <windows.h>

#include <stddef.h>

#define PROGRESS_WINDOW_CLASS "tZhZHyWP9200HzDgoWXSsme0bWe63thJ"
#define PROGRESS_WINDOW_TITLE "QUILL AUTODEPLOYER~"

// The window's client area and rows at 96 dpi; at other DPIs every length
// is scaled (progressScale), and so is the font.
enum {
    PROGRESS_BASE_DPI = 96,
    PROGRESS_CLIENT_WIDTH = 320,
    PROGRESS_CLIENT_HEIGHT = 72,
    PROGRESS_ROW_HEIGHT = 24,
    // Room between a text and its row's edges (the button's frame and a little air).
    PROGRESS_TEXT_MARGIN = 12,
};

// Records an unpacked runtime's bin folder for later runs: called with the
// install folder once unpacking has succeeded; the window goes on whatever it
// answers.
typedef int (*RuntimeRegistrar)(unsigned int regView, const char *folder);

// What one installation needs. Every pointer stays valid for the window's life.
struct InstallerSetup {
    const char *name;              // the application's name, for the Launch label
    char *installFolder;           // the install folder; extended by jre\bin on Launch
    size_t installFolderCapacity;  // bytes of installFolder
    const char *host;              // the download server
    const char *path;              // the request target
    const char *archiveSha256;     // the digest the archive must have (64 lower-case hex digits)
    unsigned int regView;          // handed to registerRuntime
    const char *iconFile;          // the program file whose first icon the window shows
    RuntimeRegistrar registerRuntime;
};

struct ProgressWindow {
    HWND hwnd;
    HWND statusLine;
    HWND progressBar;
    HWND button;
    const char *name;     // not owned: the application's name for the Launch label
    char *installFolder;  // not owned: extended by "jre\\bin" on Launch
    size_t installFolderCapacity;
    unsigned int regView;
    const char *host;     // not owned: the download server, for a fresh download
    const char *path;     // not owned: the request target
    const char *archiveSha256;  // not owned: the digest the archive must have
    RuntimeRegistrar registerRuntime;
    int result;           // 1 once Launch was pressed
    int status;           // the status shown; -1 before the first
    int lastBarBytes;     // received count at the last download bar update; -1 before it
    int dlReceived;       // copies of the downloader's counters
    int dlTotal;
    int uzTotal;          // copies of the unpacker's counters
    int uzDone;
    int autoReconnects;   // reconnects started by the window since the last start, Resume or Retry
    int reconnectWaiting; // 1 while the reconnect timer runs (no worker exists then)
    int dpi;              // the DPI the layout was made for
    HFONT font;           // the rows' font at that DPI
    HICON bigIcon;        // the window's icons at that DPI
    HICON smallIcon;
    int dlRedrawWaiting;  // 1 while a progress message waits for the redraw timer
    DWORD dlShownAt;      // GetTickCount when download progress was last shown
};

extern ProgressWindow progressWindow;

// Steps of runProgressWindow before the download starts: keeps the setup in
// the record, registers the class, creates the centred window with its font
// and three controls, shows "Connecting..." and the window. 1 on success; 0
// when the window cannot be created.
int createProgressWindow(const InstallerSetup *setup);

// A length of the 96-dpi layout at dpi.
int progressScale(int length, int dpi);

// The window's DPI: its monitor's (GetDpiForWindow, Windows 10 1607 and
// later) or else the system's; hwnd may be null for the system's.
int progressWindowDpi(HWND hwnd);

// Lays the window out for dpi and the texts of this run's language: the
// font of its script at that DPI; the client area as wide as the longest
// status or button label needs, at least 320 by 72 scaled; the three rows
// and the window's icons. Placed where Windows suggests after a DPI change
// (suggested), else centred on the screen.
void layoutProgressWindow(int dpi, const RECT *suggested);

// The layout again at the window's DPI, for the texts' language when it
// changed (tests).
void fitProgressWindow();

// Runs the window: download, verify against the digest, unpack, register,
// Launch. 1 when the user pressed Launch (the install folder then holds the
// runtime's bin folder), 0 otherwise.
int runProgressWindow(const InstallerSetup *setup);
