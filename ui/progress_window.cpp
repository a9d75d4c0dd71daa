#include "ui/progress_window.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <stdio.h>

#include "common/user_texts.h"
#include "download/controller.h"
#include "ui/installer_states.h"
#include "ui/progress_window_proc.h"
#include "ui/worker_messages.h"

ProgressWindow progressWindow;

namespace {

const DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// The window font lives until the process ends; it is made once, from the
// first window's device context, for the texts' language.
HFONT windowFont = NULL;
LANGID windowFontLanguage = 0;

// The face and character set that hold a language's script: Arial for the
// Latin and Cyrillic ones, each East Asian language's own UI font (where
// Windows lacks it, the font mapper takes one of that character set).
struct ScriptFont {
    unsigned short primaryLanguage;
    BYTE charset;
    const char *face;
};

const ScriptFont scriptFonts[] = {
    {LANG_POLISH, EASTEUROPE_CHARSET, "Arial"},
    {LANG_RUSSIAN, RUSSIAN_CHARSET, "Arial"},
    {LANG_UKRAINIAN, RUSSIAN_CHARSET, "Arial"},
    {LANG_TURKISH, TURKISH_CHARSET, "Arial"},
    {LANG_JAPANESE, SHIFTJIS_CHARSET, "MS UI Gothic"},
    {LANG_KOREAN, HANGUL_CHARSET, "Malgun Gothic"},
};

void chooseScriptFont(LANGID language, LOGFONTA *font)
{
    font->lfCharSet = ANSI_CHARSET;
    lstrcpynA(font->lfFaceName, "Arial", LF_FACESIZE);
    if (PRIMARYLANGID(language) == LANG_CHINESE) {
        int traditional = language == 0x0404;
        font->lfCharSet = traditional ? CHINESEBIG5_CHARSET : GB2312_CHARSET;
        lstrcpynA(font->lfFaceName, traditional ? "Microsoft JhengHei" : "Microsoft YaHei", LF_FACESIZE);
        return;
    }
    for (const ScriptFont &script : scriptFonts) {
        if (script.primaryLanguage == PRIMARYLANGID(language)) {
            font->lfCharSet = script.charset;
            lstrcpynA(font->lfFaceName, script.face, LF_FACESIZE);
        }
    }
}

HFONT createWindowFont(HWND hwnd, LANGID language)
{
    HDC dc = GetDC(hwnd);
    LOGFONTA font = {};
    // 9 points at the screen's vertical resolution: -12 at 96 dpi.
    font.lfHeight = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = FW_SEMIBOLD;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    chooseScriptFont(language, &font);
    HFONT created = CreateFontIndirectA(&font);
    ReleaseDC(hwnd, dc);
    return created;
}

// The widest and tallest of the texts the window can show in its language,
// measured with its font: every status (the download's counts as wide as an
// archive of gigabytes makes them) and every button label.
SIZE longestText(HWND hwnd, HFONT font, const char *name)
{
    SIZE most = {0, 0};
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    char text[STATUS_TEXT_CAPACITY > BUTTON_LABEL_CAPACITY ? STATUS_TEXT_CAPACITY : BUTTON_LABEL_CAPACITY];
    WCHAR wide[sizeof text];
    // Every failure reason (the worker codes are negative, an HTTP status
    // has three digits, anything else is the generic text).
    static const int reasons[] = {0, -1, -2, -3, -4, -5, -6, -7, -8, 404};
    for (int status = 0; status < INSTALLER_STATUS_COUNT; status++) {
        for (int reason : reasons) {
            for (int label = 0; label < 2; label++) {
                // 2,147,483 KB: the most the counters can hold.
                if (label) formatButtonLabel(text, sizeof text, status, name);
                else formatStatusText(text, sizeof text, status, reason, 2147483647, 2147483647);
                int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, (int)(sizeof wide / sizeof wide[0]));
                SIZE size = {0, 0};
                if (length > 1 && GetTextExtentPoint32W(dc, wide, length - 1, &size)) {
                    if (size.cx > most.cx) most.cx = size.cx;
                    if (size.cy > most.cy) most.cy = size.cy;
                }
            }
        }
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return most;
}

HWND createRow(HINSTANCE instance, HWND parent, const char *className, const char *text, DWORD style, int row)
{
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, row * PROGRESS_ROW_HEIGHT,
                           PROGRESS_CLIENT_WIDTH, PROGRESS_ROW_HEIGHT, parent, (HMENU)0, instance, NULL);
}

// The window's size for texts of that extent: the usual 320 by 72 unless a
// text needs more (at most the screen's width), with room for the button's
// frame on either side (a margin a side) and above and below (half of one,
// and the frame's lines).
SIZE clientSizeFor(SIZE text)
{
    SIZE client = {PROGRESS_CLIENT_WIDTH, PROGRESS_ROW_HEIGHT};
    int width = text.cx + 2 * PROGRESS_TEXT_MARGIN;
    int height = text.cy + PROGRESS_TEXT_MARGIN / 2 + 2;
    int screen = GetSystemMetrics(SM_CXSCREEN) - 2 * GetSystemMetrics(SM_CXFRAME);
    if (width > client.cx) client.cx = width < screen ? width : screen;
    if (height > client.cy) client.cy = height;
    client.cy *= 3;
    return client;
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

    HWND hwnd = CreateWindowExA(0, PROGRESS_WINDOW_CLASS, PROGRESS_WINDOW_TITLE, WINDOW_STYLE, 0, 0,
                                PROGRESS_CLIENT_WIDTH, PROGRESS_CLIENT_HEIGHT, NULL, NULL, instance, NULL);
    if (!hwnd) {
        printf("Failed to create window\n");
        return 0;
    }
    window.hwnd = hwnd;

    window.statusLine = createRow(instance, hwnd, "static", "ST_U", SS_CENTER | SS_CENTERIMAGE, 0);

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    window.progressBar = createRow(instance, hwnd, PROGRESS_CLASSA, NULL, 0, 1);

    window.button = createRow(instance, hwnd, "BUTTON", "", WS_TABSTOP | BS_DEFPUSHBUTTON, 2);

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

    fitProgressWindow();
    setStatus(ST_CONNECTING, 0);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return 1;
}

void fitProgressWindow()
{
    ProgressWindow &window = progressWindow;
    LANGID language = userTextLanguage();
    if (!windowFont || language != windowFontLanguage) {
        HFONT font = createWindowFont(window.hwnd, language);
        if (font) {
            if (windowFont) {
                SendMessageA(window.statusLine, WM_SETFONT, (WPARAM)font, FALSE);
                SendMessageA(window.button, WM_SETFONT, (WPARAM)font, FALSE);
                DeleteObject(windowFont);
            }
            windowFont = font;
            windowFontLanguage = language;
        }
    }
    SendMessageA(window.statusLine, WM_SETFONT, (WPARAM)windowFont, TRUE);
    SendMessageA(window.button, WM_SETFONT, (WPARAM)windowFont, TRUE);

    SIZE client = clientSizeFor(longestText(window.hwnd, windowFont, window.name));
    int row = client.cy / 3;
    RECT frame = {0, 0, client.cx, client.cy};
    AdjustWindowRect(&frame, WINDOW_STYLE, FALSE);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(window.hwnd, NULL, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    HWND rows[] = {window.statusLine, window.progressBar, window.button};
    for (int i = 0; i < 3; i++) MoveWindow(rows[i], 0, i * row, client.cx, row, TRUE);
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
