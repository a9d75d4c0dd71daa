#include "ui/progress_window.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <stdio.h>

#include "download/controller.h"
#include "ui/installer_states.h"
#include "ui/progress_window_proc.h"
#include "ui/worker_messages.h"

ProgressWindow progressWindow;

namespace {

const DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// The window font lives until the process ends; it is made once, from the
// first window's device context.
HFONT windowFont = NULL;

HFONT createWindowFont(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    LOGFONTA font = {};
    // 9 points at the screen's vertical resolution: -12 at 96 dpi.
    font.lfHeight = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = FW_SEMIBOLD;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lstrcpynA(font.lfFaceName, "Arial", LF_FACESIZE);
    HFONT created = CreateFontIndirectA(&font);
    ReleaseDC(hwnd, dc);
    return created;
}

HWND createRow(HINSTANCE instance, HWND parent, const char *className, const char *text, DWORD style, int row)
{
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, row * PROGRESS_ROW_HEIGHT,
                           PROGRESS_CLIENT_WIDTH, PROGRESS_ROW_HEIGHT, parent, (HMENU)0, instance, NULL);
}

}  // namespace

int createProgressWindow(const InstallerSetup *setup)
{
    ProgressWindow &window = progressWindow;
    window.name = setup->name;
    window.installFolder = setup->installFolder;
    window.installFolderCapacity = setup->installFolderCapacity;
    window.regView = setup->regView;
    window.host = setup->host;
    window.path = setup->path;
    window.archiveSha256 = setup->archiveSha256;
    window.registerRuntime = setup->registerRuntime;

    HINSTANCE instance = GetModuleHandleA(NULL);
    HICON icon = ExtractIconA(instance, setup->iconFile, 0);
    if (icon == (HICON)1) icon = NULL;  // the file is not a program: no icon

    // A second registration (a second window in one process) fails harmlessly:
    // the class registered first is the same.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.lpszClassName = PROGRESS_WINDOW_CLASS;
    RegisterClassA(&windowClass);

    RECT frame = {0, 0, PROGRESS_CLIENT_WIDTH, PROGRESS_CLIENT_HEIGHT};
    AdjustWindowRect(&frame, WINDOW_STYLE, FALSE);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    HWND hwnd = CreateWindowExA(0, PROGRESS_WINDOW_CLASS, PROGRESS_WINDOW_TITLE, WINDOW_STYLE, x, y, width,
                                height, NULL, NULL, instance, NULL);
    if (!hwnd) {
        printf("Failed to create window\n");
        return 0;
    }
    window.hwnd = hwnd;

    if (!windowFont) windowFont = createWindowFont(hwnd);

    window.statusLine = createRow(instance, hwnd, "static", "ST_U", SS_CENTER | SS_CENTERIMAGE, 0);
    SendMessageA(window.statusLine, WM_SETFONT, (WPARAM)windowFont, TRUE);

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    window.progressBar = createRow(instance, hwnd, PROGRESS_CLASSA, NULL, 0, 1);

    window.button = createRow(instance, hwnd, "BUTTON", "", WS_TABSTOP | BS_DEFPUSHBUTTON, 2);
    SendMessageA(window.button, WM_SETFONT, (WPARAM)windowFont, TRUE);

    window.result = 0;
    window.lastBarBytes = -1;
    window.dlReceived = 0;
    window.dlTotal = -1;
    window.uzTotal = -1;
    window.uzDone = 0;
    window.autoReconnects = 0;
    window.reconnectWaiting = 0;
    window.dlRedrawWaiting = 0;
    window.dlShownAt = 0;
    window.status = -1;

    setStatus(ST_CONNECTING, 0);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return 1;
}

int runProgressWindow(const InstallerSetup *setup)
{
    if (!createProgressWindow(setup)) return 0;

    // When the download cannot start the window stays as it is, without a
    // message loop, until the process ends.
    if (!dlStart(onWorkerEvent, setup->host, setup->path)) return 0;

    MSG message;
    // GetMessage gives -1 on an error; that ends the loop as WM_QUIT does,
    // instead of spinning on it.
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    if (IsWindow(progressWindow.hwnd)) DestroyWindow(progressWindow.hwnd);
    return progressWindow.result;
}
