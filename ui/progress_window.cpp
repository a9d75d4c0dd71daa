#include "ui/progress_window.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <stdio.h>

#include "common/newer_system_functions.h"
#include "common/user_texts.h"
#include "download/controller.h"
#include "ui/installer_states.h"
#include "ui/progress_window_proc.h"
#include "ui/taskbar_progress.h"
#include "ui/worker_messages.h"

ProgressWindow progressWindow;

namespace {

const DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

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

// 9 points at the window's DPI (-12 at 96 dpi, -18 at 144, -24 at 192), in
// the face and character set of the texts' language.
HFONT createWindowFont(int dpi, LANGID language)
{
    LOGFONTA font = {};
    font.lfHeight = -MulDiv(9, dpi, 72);
    font.lfWeight = FW_SEMIBOLD;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = CLEARTYPE_QUALITY;
    chooseScriptFont(language, &font);
    return CreateFontIndirectA(&font);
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

HWND createRow(HINSTANCE instance, HWND parent, const char *className, const char *text, DWORD style)
{
    // Placed and sized by the layout, at the window's DPI.
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent, (HMENU)0, instance,
                           NULL);
}

// The program's own icon (group 1) at size pixels, or null.
HICON loadIcon(int size)
{
    return (HICON)LoadImageA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
}

// The window's icons, drawn from the image closest to the sizes of this DPI
// instead of a 32-pixel one stretched.
void setIcons(int dpi)
{
    ProgressWindow &window = progressWindow;
    HICON big = loadIcon(MulDiv(32, dpi, PROGRESS_BASE_DPI));
    HICON small = loadIcon(MulDiv(16, dpi, PROGRESS_BASE_DPI));
    if (big) SendMessageA(window.hwnd, WM_SETICON, ICON_BIG, (LPARAM)big);
    if (small) SendMessageA(window.hwnd, WM_SETICON, ICON_SMALL, (LPARAM)small);
    if (big && window.bigIcon) DestroyIcon(window.bigIcon);
    if (small && window.smallIcon) DestroyIcon(window.smallIcon);
    if (big) window.bigIcon = big;
    if (small) window.smallIcon = small;
}

// The window's client size at dpi for texts of that extent: the usual 320
// by 72 (scaled) unless a text needs more (at most the screen's width), with
// room for the button's frame on either side (a margin a side) and above and
// below (half of one, and the frame's lines).
SIZE clientSizeFor(SIZE text, int dpi)
{
    SIZE client = {progressScale(PROGRESS_CLIENT_WIDTH, dpi), progressScale(PROGRESS_ROW_HEIGHT, dpi)};
    int margin = progressScale(PROGRESS_TEXT_MARGIN, dpi);
    int width = text.cx + 2 * margin;
    int height = text.cy + margin / 2 + progressScale(2, dpi);
    int screen = GetSystemMetrics(SM_CXSCREEN) - 2 * GetSystemMetrics(SM_CXFRAME);
    if (width > client.cx) client.cx = width < screen ? width : screen;
    if (height > client.cy) client.cy = height;
    client.cy *= 3;
    return client;
}

}  // namespace

int progressScale(int length, int dpi) { return MulDiv(length, dpi, PROGRESS_BASE_DPI); }

int progressWindowDpi(HWND hwnd)
{
    UINT dpi = hwnd ? lateGetDpiForWindow(hwnd) : 0;
    if (dpi > 0) return (int)dpi;
    HDC dc = GetDC(NULL);
    int system = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(NULL, dc);
    return system > 0 ? system : PROGRESS_BASE_DPI;
}

void layoutProgressWindow(int dpi, const RECT *suggested)
{
    ProgressWindow &window = progressWindow;
    if (dpi <= 0) dpi = PROGRESS_BASE_DPI;
    HFONT font = createWindowFont(dpi, userTextLanguage());
    if (font) {
        SendMessageA(window.statusLine, WM_SETFONT, (WPARAM)font, TRUE);
        SendMessageA(window.button, WM_SETFONT, (WPARAM)font, TRUE);
        if (window.font) DeleteObject(window.font);
        window.font = font;
    } else {
        printf("Failed to create the window font for %d dpi\n", dpi);
    }
    // As wide as the longest text of the language needs in that font.
    SIZE client = clientSizeFor(longestText(window.hwnd, window.font, window.name), dpi);
    int row = client.cy / 3;
    RECT frame = {0, 0, client.cx, client.cy};
    AdjustWindowRect(&frame, WINDOW_STYLE, FALSE);
    int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    if (suggested) {
        // Where Windows suggests after a DPI change: the window keeps its
        // place on the screen it moved to (its size is the texts' at the
        // new DPI, which scaling the old one may miss by a pixel).
        SetWindowPos(window.hwnd, NULL, suggested->left, suggested->top, frameWidth, frameHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        int x = (GetSystemMetrics(SM_CXSCREEN) - frameWidth) / 2;
        int y = (GetSystemMetrics(SM_CYSCREEN) - frameHeight) / 2;
        SetWindowPos(window.hwnd, NULL, x, y, frameWidth, frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND rows[3] = {window.statusLine, window.progressBar, window.button};
    for (int i = 0; i < 3; i++) SetWindowPos(rows[i], NULL, 0, i * row, client.cx, row, SWP_NOZORDER | SWP_NOACTIVATE);
    setIcons(dpi);
    window.dpi = dpi;
}

void fitProgressWindow() { layoutProgressWindow(progressWindow.dpi, NULL); }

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

    // Sized for the system DPI first; the layout then fits the window to
    // the DPI of the screen it opened on.
    int dpi = progressWindowDpi(NULL);
    RECT frame = {0, 0, progressScale(PROGRESS_CLIENT_WIDTH, dpi), progressScale(PROGRESS_CLIENT_HEIGHT, dpi)};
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

    window.statusLine = createRow(instance, hwnd, "static", "ST_U", SS_CENTER | SS_CENTERIMAGE);

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    window.progressBar = createRow(instance, hwnd, PROGRESS_CLASSA, NULL, 0);

    window.button = createRow(instance, hwnd, "BUTTON", "", WS_TABSTOP | BS_DEFPUSHBUTTON);
    // This window's own font and icons; the layout makes them.
    window.font = NULL;
    window.bigIcon = NULL;
    window.smallIcon = NULL;
    layoutProgressWindow(progressWindowDpi(hwnd), NULL);

    // An elevated window hears the taskbar's message from the desktop's
    // programs only when it lets it through.
    UINT buttonCreated = taskbarButtonCreatedMessage();
    if (buttonCreated) ChangeWindowMessageFilterEx(hwnd, buttonCreated, MSGFLT_ALLOW, NULL);
    taskbarConnect();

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
