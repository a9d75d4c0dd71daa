// The progress window itself, on the test's own thread: layout, what each
// status shows, and the window procedure's handling of worker messages, with
// the workers' records filled in by the test as a worker would fill them.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string.h>

#include <string>

#include "common/mutex.h"
#include "common/text_table.h"
#include "common/user_texts.h"
#include "common/worker_events.h"
#include "download/state.h"
#include "ui/installer_states.h"
#include "ui/progress_window.h"
#include "ui/progress_window_proc.h"
#include "ui/worker_messages.h"
#include "unpack/unzipper.h"

namespace {

char folder[33024];

// The window as the installer creates it, for the application Numo.
int createNumoWindow()
{
    InstallerSetup setup = {};
    setup.name = "Numo";
    setup.installFolder = folder;
    setup.installFolderCapacity = sizeof folder;
    setup.regView = KEY_WOW64_64KEY;
    setup.iconFile = "";
    return createProgressWindow(&setup);
}

std::string textOf(HWND hwnd)
{
    char text[512];
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

void drainQueue()
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) DispatchMessageA(&message);
    }
}

// One window serves the whole suite: under Wine without a window manager,
// destroying a shown top-level window waits two seconds for the X server.
// Each test starts from the record's first state, as a new window would.
class ProgressWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        strcpy(folder, "C:\\R\\");
        created = createNumoWindow();
        // What the window shows before any test touches it.
        first.statusText = textOf(progressWindow.statusLine);
        first.buttonText = textOf(progressWindow.button);
        first.buttonEnabled = IsWindowEnabled(progressWindow.button) ? 1 : 0;
        first.barPosition = (int)SendMessageA(progressWindow.progressBar, PBM_GETPOS, 0, 0);
        first.record = progressWindow;
    }
    static void TearDownTestSuite()
    {
        // Not downloading, so the window's end does not stop a download.
        progressWindow.status = ST_READY;
        DestroyWindow(progressWindow.hwnd);
        drainQueue();
    }
    void SetUp() override
    {
        ASSERT_EQ(1, created) << "no window could be created: the tests need a display (DISPLAY)";
        strcpy(folder, "C:\\R\\");
        progressWindow.name = "Numo";
        progressWindow.result = 0;
        progressWindow.lastBarBytes = -1;
        progressWindow.dlReceived = 0;
        progressWindow.dlTotal = -1;
        progressWindow.uzTotal = -1;
        progressWindow.uzDone = 0;
        progressWindow.autoReconnects = 0;
        progressWindow.reconnectWaiting = 0;
        KillTimer(progressWindow.hwnd, RECONNECT_TIMER_ID);
        KillTimer(progressWindow.hwnd, PROGRESS_REDRAW_TIMER_ID);
        progressWindow.dlRedrawWaiting = 0;
        progressMessageHandled(WM_DL_PROGRESS);
        SendMessageA(progressWindow.progressBar, PBM_SETRANGE32, 0, 100);
        SendMessageA(progressWindow.progressBar, PBM_SETPOS, 0, 0);
        setStatus(ST_CONNECTING, 0);
        drainQueue();
    }
    static int created;
    static struct First {
        std::string statusText, buttonText;
        int buttonEnabled, barPosition;
        ProgressWindow record;
    } first;
};

int ProgressWindowTest::created = 0;
ProgressWindowTest::First ProgressWindowTest::first;

int barPosition() { return (int)SendMessageA(progressWindow.progressBar, PBM_GETPOS, 0, 0); }

void barRange(int *low, int *high)
{
    PBRANGE range;
    SendMessageA(progressWindow.progressBar, PBM_GETRANGE, FALSE, (LPARAM)&range);
    *low = range.iLow;
    *high = range.iHigh;
}

COLORREF statusTextColour()
{
    HDC dc = CreateCompatibleDC(NULL);
    SendMessageA(progressWindow.hwnd, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)progressWindow.statusLine);
    COLORREF colour = GetTextColor(dc);
    DeleteDC(dc);
    return colour;
}

void setDownloadCounters(int received, int total)
{
    mutexLock(&downloadState.mutex);
    downloadState.received = received;
    downloadState.total = total;
    mutexUnlock(&downloadState.mutex);
}

// Messages handled until the redraw timer has shown a held progress (or a
// second has passed).
void waitForHeldProgress()
{
    DWORD start = GetTickCount();
    while (progressWindow.dlRedrawWaiting && GetTickCount() - start < 1000) {
        drainQueue();
        Sleep(1);
    }
}

// The download's counters as the worker would leave them, and one progress
// message handled by the window, shown once the redraw interval allows.
void downloadProgress(int received, int total)
{
    setDownloadCounters(received, total);
    SendMessageA(progressWindow.hwnd, WM_DL_PROGRESS, 0, 0);
    waitForHeldProgress();
}

// 1 when a progress message of the download waits in the queue.
int downloadProgressPosted()
{
    MSG message;
    return PeekMessageA(&message, progressWindow.hwnd, WM_DL_PROGRESS, WM_DL_PROGRESS, PM_NOREMOVE) ? 1 : 0;
}

// A progress event as the worker sends it, its message then handled.
void workerProgress()
{
    ASSERT_EQ(1, onWorkerEvent(DL_PROGRESS, 0));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, progressWindow.hwnd, WM_DL_PROGRESS, WM_DL_PROGRESS, PM_REMOVE));
    DispatchMessageA(&message);
}

// The window's client width at dpi in English: 320 (scaled) or, when wider,
// the longest English text (the unpacker's "no Java runtime" failure) in the
// window's font at that DPI with a scaled margin a side.
int englishClientWidth(int dpi)
{
    const char longest[] = "The archive holds no Java runtime (no bin/javaw.exe).";
    HDC dc = GetDC(progressWindow.hwnd);
    HGDIOBJ oldFont = SelectObject(dc, (HFONT)SendMessageA(progressWindow.statusLine, WM_GETFONT, 0, 0));
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, longest, (int)strlen(longest), &extent);
    SelectObject(dc, oldFont);
    ReleaseDC(progressWindow.hwnd, dc);
    int text = (int)extent.cx + 2 * MulDiv(PROGRESS_TEXT_MARGIN, dpi, 96);
    int least = MulDiv(320, dpi, 96);
    return text > least ? text : least;
}

}  // namespace

TEST_F(ProgressWindowTest, LayoutAndFirstStatus)
{
    HWND hwnd = progressWindow.hwnd;
    char className[64];
    GetClassNameA(hwnd, className, sizeof className);
    EXPECT_STREQ("tZhZHyWP9200HzDgoWXSsme0bWe63thJ", className);
    EXPECT_EQ(32u, strlen(className));
    EXPECT_EQ("QUILL AUTODEPLOYER~", textOf(hwnd));

    // 320 by 72, wider when a text of the language needs it.
    int wide = englishClientWidth(96);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(wide, client.right) << "client width";
    EXPECT_EQ(72, client.bottom) << "client height";

    RECT outer;
    GetWindowRect(hwnd, &outer);
    int width = outer.right - outer.left, height = outer.bottom - outer.top;
    EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - width) / 2, (int)outer.left) << "width " << width;
    EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - height) / 2, (int)outer.top) << "height " << height;

    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION) << std::hex << style;
    EXPECT_TRUE(style & WS_SYSMENU) << std::hex << style;
    EXPECT_TRUE(style & WS_MINIMIZEBOX) << std::hex << style;
    EXPECT_FALSE(style & WS_MAXIMIZEBOX) << std::hex << style;
    EXPECT_FALSE(style & WS_THICKFRAME) << std::hex << style;
    EXPECT_TRUE(IsWindowVisible(hwnd));

    struct Row {
        HWND control;
        const char *className;
        int y;
    } rows[] = {
        {progressWindow.statusLine, "Static", 0},
        {progressWindow.progressBar, "msctls_progress32", 24},
        {progressWindow.button, "Button", 48},
    };
    for (const Row &row : rows) {
        char cls[64];
        GetClassNameA(row.control, cls, sizeof cls);
        EXPECT_STREQ(row.className, cls);
        RECT r;
        GetWindowRect(row.control, &r);
        MapWindowPoints(HWND_DESKTOP, hwnd, (POINT *)&r, 2);
        EXPECT_EQ(0, (int)r.left) << cls;
        EXPECT_EQ(row.y, (int)r.top) << cls;
        EXPECT_EQ(wide, (int)(r.right - r.left)) << cls;
        EXPECT_EQ(24, (int)(r.bottom - r.top)) << cls;
    }
    EXPECT_TRUE(GetWindowLongA(progressWindow.statusLine, GWL_STYLE) & SS_CENTER);
    EXPECT_TRUE(GetWindowLongA(progressWindow.statusLine, GWL_STYLE) & SS_CENTERIMAGE);
    EXPECT_TRUE(GetWindowLongA(progressWindow.button, GWL_STYLE) & BS_DEFPUSHBUTTON);

    EXPECT_EQ("Connecting...", first.statusText);
    EXPECT_EQ("Please wait", first.buttonText);
    EXPECT_EQ(0, first.buttonEnabled);
    EXPECT_EQ(0, first.barPosition);
    EXPECT_EQ(ST_CONNECTING, first.record.status);
    EXPECT_EQ(0, first.record.result);
    EXPECT_EQ(-1, first.record.lastBarBytes);
    EXPECT_EQ(0, first.record.dlReceived);
    EXPECT_EQ(-1, first.record.dlTotal);
    EXPECT_EQ(-1, first.record.uzTotal);
    EXPECT_EQ(0, first.record.uzDone);
    EXPECT_EQ((unsigned)KEY_WOW64_64KEY, first.record.regView);
    EXPECT_EQ(folder, first.record.installFolder);
}

TEST_F(ProgressWindowTest, FontIsArialSemiboldNinePointsAtTheScreensResolution)
{
    HDC dc = GetDC(progressWindow.hwnd);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(progressWindow.hwnd, dc);
    for (HWND control : {progressWindow.statusLine, progressWindow.button}) {
        HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
        ASSERT_NE((HFONT)NULL, font);
        LOGFONTA info;
        ASSERT_EQ((int)sizeof info, GetObjectA(font, sizeof info, &info));
        EXPECT_EQ(-MulDiv(9, dpi, 72), info.lfHeight) << "dpi " << dpi;
        EXPECT_EQ(FW_SEMIBOLD, info.lfWeight);
        EXPECT_EQ(ANSI_CHARSET, info.lfCharSet);
        EXPECT_STREQ("Arial", info.lfFaceName);
    }
    EXPECT_EQ((LRESULT)0, SendMessageA(progressWindow.progressBar, WM_GETFONT, 0, 0)) << "the bar has no font";
}

TEST_F(ProgressWindowTest, EachStatusShowsItsTextLabelButtonAndColour)
{
    const COLORREF error = RGB(255, 0, 0), ready = RGB(0, 128, 96), action = RGB(0, 128, 192),
                   waiting = RGB(128, 128, 128);
    struct Case {
        int status;
        const char *text;
        const char *label;
        int enabled;
        int isError;
        COLORREF colour;
    } cases[] = {
        {ST_CONNECTING, "Connecting...", "Please wait", 0, 0, waiting},
        {ST_DOWNLOADING, "Downloaded 0/0 KB", "Pause", 1, 0, action},  // total -1 shows 0
        {ST_PAUSING, "Pausing...", "Please wait", 0, 0, waiting},
        {ST_PAUSED, "Download paused.", "Resume", 1, 0, action},
        {ST_DL_FAILED, "Download error!", "Retry", 1, 1, error},
        {ST_DISCONNECTED, "Disconnected!", "Retry", 1, 1, error},
        {ST_UNZIP_STARTING, "Initializing unzipper...", "Please wait", 0, 0, waiting},
        {ST_EXTRACTING, "Extracting...", "Please wait", 0, 0, waiting},
        {ST_UNZIP_FAILED, "Extraction failed!", "Retry", 1, 1, error},
        {ST_READY, "JRE is ready!", "Launch Numo", 1, 0, ready},
        {ST_DL_CORRUPTED, "Download corrupted!", "Retry", 1, 1, error},
        {ST_RECONNECTING, "Reconnecting...", "Pause", 1, 0, action},
        {12, "Bad Status!", "Bad Status", 0, 0, waiting},
        {-7, "Bad Status!", "Bad Status", 0, 0, waiting},
    };
    progressWindow.dlReceived = 0;
    progressWindow.dlTotal = -1;
    for (const Case &c : cases) {
        setStatus(c.status, 0);
        EXPECT_EQ(c.text, textOf(progressWindow.statusLine)) << "status " << c.status;
        EXPECT_EQ(c.label, textOf(progressWindow.button)) << "status " << c.status;
        EXPECT_EQ(c.enabled, IsWindowEnabled(progressWindow.button) ? 1 : 0) << "status " << c.status;
        EXPECT_EQ(c.enabled, statusHasAction(c.status)) << "status " << c.status;
        EXPECT_EQ(c.isError, statusIsError(c.status)) << "status " << c.status;
        EXPECT_EQ(c.colour, (COLORREF)SendMessageA(progressWindow.progressBar, PBM_GETBARCOLOR, 0, 0))
            << "bar colour of status " << c.status;
        EXPECT_EQ(c.colour, statusTextColour()) << "text colour of status " << c.status;
    }
}

TEST_F(ProgressWindowTest, FailureReasonsHaveTheirTexts)
{
    struct Case {
        int status;
        int reason;
        const char *text;
    } cases[] = {
        {ST_DL_FAILED, -1, "Could not initialize the socket!"},
        {ST_DL_FAILED, -2, "Could not connect to the server!"},
        {ST_DL_FAILED, -3, "Error in HTTP header!"},
        {ST_DL_FAILED, -4, "Error: Missing content-length!"},
        {ST_DL_FAILED, -5, "Unexpected error mutex error!"},
        {ST_DL_FAILED, -6, "Not enough memory!"},
        {ST_DL_FAILED, -7, "Secure connection failed!"},
        {ST_DL_FAILED, 0, "Download error!"},
        {ST_DL_FAILED, 404, "HTTP error 404!"},
        {ST_DL_FAILED, 503, "HTTP error 503!"},
        {ST_DL_FAILED, 302, "HTTP error 302!"},  // a redirect that was not followed
        {ST_DL_FAILED, -8, "HTTP error -8!"},
        {ST_UNZIP_FAILED, -1, "Could not create folders!"},
        {ST_UNZIP_FAILED, -2, "Could not unzip the archive!"},
        {ST_UNZIP_FAILED, -3, "Failed to overwrite files!"},
        {ST_UNZIP_FAILED, UZ_ERR_NO_RUNTIME, "The archive holds no Java runtime (no bin/javaw.exe)."},
        {ST_UNZIP_FAILED, -5, "Extraction failed!"},
        {ST_UNZIP_FAILED, 0, "Extraction failed!"},
        {ST_UNZIP_FAILED, 7, "Extraction failed!"},
    };
    for (const Case &c : cases) {
        setStatus(c.status, c.reason);
        EXPECT_EQ(c.text, textOf(progressWindow.statusLine)) << "status " << c.status << " reason " << c.reason;
    }
}

namespace {

struct Extent {
    SIZE size;
    int charset;
};

// The extent of a control's text drawn with the control's own font, and the
// character set of the font the system took for it.
Extent textExtent(HWND control)
{
    WCHAR text[512];
    int length = GetWindowTextW(control, text, 512);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(control, WM_GETFONT, 0, 0));
    Extent extent = {{0, 0}, GetTextCharset(dc)};
    GetTextExtentPoint32W(dc, text, length, &extent.size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return extent;
}

RECT rectIn(HWND control, HWND parent)
{
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, parent, (POINT *)&r, 2);
    return r;
}

// Each language's script, as the window's font must hold it. Windows has a
// font of every one of these character sets; Wine has only the fonts of the
// Linux side, and without one of an East Asian character set its font mapper
// falls back to ANSI (the text shows as boxes): scripts/deps.sh installs
// WenQuanYi Micro Hei, which Wine takes for the Chinese, Japanese and Korean
// sets.
int charsetOf(LANGID language)
{
    switch (PRIMARYLANGID(language)) {
    case LANG_POLISH: return EASTEUROPE_CHARSET;
    case LANG_RUSSIAN:
    case LANG_UKRAINIAN: return RUSSIAN_CHARSET;
    case LANG_TURKISH: return TURKISH_CHARSET;
    case LANG_JAPANESE: return SHIFTJIS_CHARSET;
    case LANG_KOREAN: return HANGUL_CHARSET;
    case LANG_CHINESE: return language == 0x0404 ? CHINESEBIG5_CHARSET : GB2312_CHARSET;
    default: return ANSI_CHARSET;
    }
}

}  // namespace

// Every status and every button label of every language, drawn with the
// window's font, fits its row: nothing is cut, and the rows do not overlap;
// at 96 dpi and at 144 and 192 (the window laid out as WM_DPICHANGED asks).
TEST_F(ProgressWindowTest, EveryTextFitsItsRowInEveryLanguage)
{
    int count = 0;
    const TextLanguage *languages = textLanguages(&count);
    const int reasons[] = {0, -1, -2, -3, -4, -5, -6, -7, 404};
    // Downloads of gigabytes have the widest counts.
    progressWindow.dlReceived = 2147483647;
    progressWindow.dlTotal = 2147483647;
    for (int dpi : {96, 144, 192})
    for (int l = 0; l < count; l++) {
        SCOPED_TRACE(std::string(languages[l].tag) + " at " + std::to_string(dpi) + " dpi");
        useTextLanguage(languages[l].langId);
        layoutProgressWindow(dpi, NULL);
        RECT client;
        GetClientRect(progressWindow.hwnd, &client);
        EXPECT_GE(client.right, MulDiv(320, dpi, 96));
        EXPECT_LE(client.right, GetSystemMetrics(SM_CXSCREEN));
        RECT rows[3];
        HWND controls[3] = {progressWindow.statusLine, progressWindow.progressBar, progressWindow.button};
        for (int i = 0; i < 3; i++) {
            rows[i] = rectIn(controls[i], progressWindow.hwnd);
            EXPECT_EQ(0, rows[i].left);
            EXPECT_EQ(client.right, rows[i].right);
            EXPECT_EQ(i == 0 ? 0 : rows[i - 1].bottom, rows[i].top) << "row " << i;
        }
        EXPECT_EQ(client.bottom, rows[2].bottom);
        for (int status = 0; status < INSTALLER_STATUS_COUNT; status++) {
            for (int reason : reasons) {
                progressWindow.status = -1;  // every call sets the button too
                setStatus(status, reason);
                Extent text = textExtent(progressWindow.statusLine);
                Extent label = textExtent(progressWindow.button);
                std::string shown = textOf(progressWindow.statusLine) + " / " + textOf(progressWindow.button);
                EXPECT_LE(text.size.cx, rows[0].right - rows[0].left) << shown;
                EXPECT_LE(text.size.cy, rows[0].bottom - rows[0].top) << shown;
                // The button's frame and focus rectangle take a few pixels a side.
                EXPECT_LE(label.size.cx + MulDiv(8, dpi, 96), rows[2].right - rows[2].left) << shown;
                EXPECT_LE(label.size.cy + MulDiv(4, dpi, 96), rows[2].bottom - rows[2].top) << shown;
                EXPECT_EQ(charsetOf(languages[l].langId), text.charset) << shown;
                EXPECT_EQ(charsetOf(languages[l].langId), label.charset) << shown;
            }
        }
    }
    useTextLanguage(TEXT_LANGUAGE_ENGLISH);
    layoutProgressWindow(96, NULL);
}

TEST_F(ProgressWindowTest, RepeatedStatusLeavesTheButtonAloneAChangeSetsIt)
{
    setStatus(ST_DOWNLOADING, 0);
    EnableWindow(progressWindow.button, FALSE);
    SetWindowTextA(progressWindow.button, "marker");
    progressWindow.dlReceived = 1234999;
    progressWindow.dlTotal = 5000000;
    setStatus(ST_DOWNLOADING, 0);
    EXPECT_EQ("marker", textOf(progressWindow.button));
    EXPECT_FALSE(IsWindowEnabled(progressWindow.button));
    EXPECT_EQ("Downloaded 1234/5000 KB", textOf(progressWindow.statusLine)) << "the text is refreshed";
    setStatus(ST_PAUSED, 0);
    EXPECT_EQ("Resume", textOf(progressWindow.button));
    EXPECT_TRUE(IsWindowEnabled(progressWindow.button));
}

TEST_F(ProgressWindowTest, LaunchLabelShowsTheNamesFirst128Characters)
{
    std::string name;
    for (int i = 0; i < 200; i++) name += (char)('a' + i % 26);
    progressWindow.name = name.c_str();
    setStatus(ST_READY, 0);
    EXPECT_EQ("Launch " + name.substr(0, 128), textOf(progressWindow.button));
    progressWindow.name = "Numo";
}

TEST_F(ProgressWindowTest, LaunchLabelCutsTheNameAtACharacterBoundary)
{
    // A 2-, 3- and 4-byte character straddling the 128 bytes of the name
    // leaves the label whole; one that ends at byte 128 stays.
    const struct {
        int letters;
        const char *character;
        int kept;  // bytes of the name in the label
    } cases[] = {
        {127, "\xc3\xa9", 127},
        {126, "\xc3\xa9", 128},
        {126, "\xe6\xb5\x8b", 126},
        {125, "\xe6\xb5\x8b", 128},
        {127, "\xf0\x9f\x98\x80", 127},
        {125, "\xf0\x9f\x98\x80", 125},
        {124, "\xf0\x9f\x98\x80", 128},
    };
    for (const auto &c : cases) {
        std::string name = std::string(c.letters, 'n') + c.character + "tail";
        progressWindow.name = name.c_str();
        progressWindow.status = ST_CONNECTING;  // the label is set on a change of status
        setStatus(ST_READY, 0);
        std::string shown = textOf(progressWindow.button);
        EXPECT_EQ("Launch " + name.substr(0, c.kept), shown)
            << c.letters << " letters and " << testing::PrintToString(std::string(c.character)) << " gave "
            << testing::PrintToString(shown);
    }
    progressWindow.name = "Numo";
}

TEST_F(ProgressWindowTest, LaunchExtendsTheFolderSetsTheResultAndQuits)
{
    for (const char *given : {"C:\\R\\", "C:\\R"}) {
        strcpy(folder, given);
        progressWindow.result = 0;
        setStatus(ST_READY, 0);
        drainQueue();
        SendMessageA(progressWindow.hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), (LPARAM)progressWindow.button);
        EXPECT_STREQ("C:\\R\\jre\\bin", folder) << "given " << given;
        EXPECT_EQ(1, progressWindow.result) << "given " << given;
        MSG message;
        EXPECT_TRUE(PeekMessageA(&message, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) << "quit posted, given " << given;
    }
}

TEST_F(ProgressWindowTest, ButtonDoesNothingInWaitingStatuses)
{
    for (int status : {(int)ST_CONNECTING, (int)ST_PAUSING, (int)ST_UNZIP_STARTING, (int)ST_EXTRACTING, 42}) {
        setStatus(status, 0);
        SendMessageA(progressWindow.hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), (LPARAM)progressWindow.button);
        EXPECT_EQ(status, progressWindow.status);
        EXPECT_STREQ("C:\\R\\", folder);
        EXPECT_EQ(0, progressWindow.result);
    }
}

// The bar follows the download's total and is redrawn only after more than a
// hundredth of it, or at the total; the text follows every message.
TEST_F(ProgressWindowTest, DownloadProgressDrivesBarAndText)
{
    ASSERT_EQ(1, mutexInit(&downloadState.mutex));
    int low = -1, high = -1;

    downloadProgress(0, -1);  // header not complete: no total yet
    barRange(&low, &high);
    EXPECT_EQ(100, high) << "bar left alone while the total is unknown";
    EXPECT_EQ(-1, progressWindow.lastBarBytes);
    EXPECT_EQ("Downloaded 0/0 KB", textOf(progressWindow.statusLine));
    EXPECT_EQ("Pause", textOf(progressWindow.button));
    EXPECT_TRUE(IsWindowEnabled(progressWindow.button));

    struct Step {
        int received;
        int position;  // the bar's position afterwards
        const char *text;
    } steps[] = {
        {2048, 2, "Downloaded 2/5000 KB"},
        {52048, 2, "Downloaded 52/5000 KB"},          // 50,000 more: not more than a hundredth
        {52049, 52, "Downloaded 52/5000 KB"},         // one byte more: redrawn
        {1234999, 1234, "Downloaded 1234/5000 KB"},
        {1250000, 1234, "Downloaded 1250/5000 KB"},
        {5000000, 5000, "Downloaded 5000/5000 KB"},  // the total always redraws
    };
    for (const Step &s : steps) {
        downloadProgress(s.received, 5000000);
        barRange(&low, &high);
        EXPECT_EQ(0, low);
        EXPECT_EQ(5000, high) << "received " << s.received;
        EXPECT_EQ(s.position, barPosition()) << "received " << s.received;
        EXPECT_EQ(s.text, textOf(progressWindow.statusLine)) << "received " << s.received;
    }

    // A small archive on a window that has not drawn a download yet: the
    // range is at least 0 .. 1.
    progressWindow.lastBarBytes = -1;
    downloadProgress(10, 999);
    barRange(&low, &high);
    EXPECT_EQ(1, high) << "total 999";
    EXPECT_EQ("Downloaded 0/0 KB", textOf(progressWindow.statusLine));

    mutexDestroy(&downloadState.mutex);
    downloadState.received = 0;
    downloadState.total = -1;
}

TEST_F(ProgressWindowTest, StoppedMessageShowsPaused)
{
    ASSERT_EQ(1, mutexInit(&downloadState.mutex));
    downloadProgress(3000, 10000);
    SendMessageA(progressWindow.hwnd, WM_DL_STOPPED, 0, 0);
    EXPECT_EQ(ST_PAUSED, progressWindow.status);
    EXPECT_EQ("Download paused.", textOf(progressWindow.statusLine));
    EXPECT_EQ("Resume", textOf(progressWindow.button));
    mutexDestroy(&downloadState.mutex);
    downloadState.received = 0;
    downloadState.total = -1;
}

// While downloading, progress that comes sooner than the redraw interval is
// held: nothing changes on screen, the worker's next events post nothing,
// and the timer then shows the counters as they are by then.
TEST_F(ProgressWindowTest, ProgressSoonerThanTheRedrawIntervalIsHeldThenShownWithTheNewestCounts)
{
    ASSERT_EQ(1, mutexInit(&downloadState.mutex));
    downloadProgress(1000, 10000);
    ASSERT_EQ("Downloaded 1/10 KB", textOf(progressWindow.statusLine));

    setDownloadCounters(2000, 10000);
    workerProgress();
    EXPECT_EQ(1, progressWindow.dlRedrawWaiting);
    EXPECT_EQ("Downloaded 1/10 KB", textOf(progressWindow.statusLine)) << "held, not shown at once";
    EXPECT_EQ(1, onWorkerEvent(DL_PROGRESS, 0));
    EXPECT_EQ(0, downloadProgressPosted()) << "the held message counts as waiting";

    setDownloadCounters(3000, 10000);
    waitForHeldProgress();
    EXPECT_EQ(0, progressWindow.dlRedrawWaiting);
    EXPECT_EQ("Downloaded 3/10 KB", textOf(progressWindow.statusLine)) << "the newest counters";
    EXPECT_EQ(ST_DOWNLOADING, progressWindow.status);
    EXPECT_EQ(1, onWorkerEvent(DL_PROGRESS, 0));
    EXPECT_EQ(1, downloadProgressPosted()) << "shown: the next event posts again";
    drainQueue();

    mutexDestroy(&downloadState.mutex);
    downloadState.received = 0;
    downloadState.total = -1;
}

// A final message drops a held progress: the status it sets stays (the timer
// does not bring "Downloaded" back), its counters are the newest, and the
// next worker's first event posts.
TEST_F(ProgressWindowTest, FinalMessageDropsAHeldProgress)
{
    ASSERT_EQ(1, mutexInit(&downloadState.mutex));
    struct Case {
        UINT message;
        int statusAfter;
    } cases[] = {
        {WM_DL_STOPPED, ST_PAUSED},
        {WM_DL_FAILED, ST_DL_FAILED},
    };
    for (const Case &c : cases) {
        setStatus(ST_CONNECTING, 0);
        downloadProgress(1000, 10000);
        setDownloadCounters(4000, 10000);
        workerProgress();
        ASSERT_EQ(1, progressWindow.dlRedrawWaiting);
        SendMessageA(progressWindow.hwnd, c.message, 0, 404);
        EXPECT_EQ(0, progressWindow.dlRedrawWaiting) << "message " << c.message;
        EXPECT_EQ(4000, progressWindow.dlReceived) << "message " << c.message;
        DWORD start = GetTickCount();
        while (GetTickCount() - start < 3 * PROGRESS_REDRAW_MS) {
            drainQueue();
            Sleep(5);
        }
        EXPECT_EQ(c.statusAfter, progressWindow.status) << "message " << c.message;
        EXPECT_EQ(1, onWorkerEvent(DL_PROGRESS, 0));
        EXPECT_EQ(1, downloadProgressPosted()) << "message " << c.message;
        drainQueue();
    }
    mutexDestroy(&downloadState.mutex);
    downloadState.received = 0;
    downloadState.total = -1;
}

TEST(ReconnectDelay, OneTwoFourSeconds)
{
    struct Case {
        int done, delay;
    } cases[] = {{0, 1000}, {1, 2000}, {2, 4000}, {3, 4000}, {-1, 1000}};
    for (const Case &c : cases) EXPECT_EQ(c.delay, reconnectDelayMs(c.done)) << "after " << c.done;
    EXPECT_EQ(3, (int)RECONNECT_LIMIT);
}

namespace {

// One WM_DL_DISCONNECTED as the worker's final event would bring it.
std::string disconnect()
{
    testing::internal::CaptureStdout();
    SendMessageA(progressWindow.hwnd, WM_DL_DISCONNECTED, 0, 0);
    return testing::internal::GetCapturedStdout();
}

// 1 when a WM_TIMER for the reconnect arrives within ms milliseconds.
int reconnectTimerFires(DWORD ms)
{
    DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < ms) {
        if (PeekMessageA(&message, progressWindow.hwnd, WM_TIMER, WM_TIMER, PM_REMOVE) &&
            message.wParam == RECONNECT_TIMER_ID)
            return 1;
        Sleep(10);
    }
    return 0;
}

}  // namespace

// A lost connection shows "Reconnecting..." with Pause three times after the
// user's start; the fourth shows "Disconnected!" with Retry. Resume or Retry
// gives a new round.
TEST_F(ProgressWindowTest, LostConnectionReconnectsThreeTimesThenAsksForRetry)
{
    ASSERT_EQ(1, mutexInit(&downloadState.mutex));
    for (int round = 1; round <= 3; round++) {
        setStatus(ST_DOWNLOADING, 0);
        std::string log = disconnect();
        EXPECT_EQ(ST_RECONNECTING, progressWindow.status) << "round " << round;
        EXPECT_EQ("Reconnecting...", textOf(progressWindow.statusLine)) << "round " << round;
        EXPECT_EQ("Pause", textOf(progressWindow.button)) << "round " << round;
        EXPECT_TRUE(IsWindowEnabled(progressWindow.button)) << "round " << round;
        EXPECT_EQ(round, progressWindow.autoReconnects);
        EXPECT_EQ(1, progressWindow.reconnectWaiting);
        std::string wanted = "Connection lost; reconnecting in " + std::to_string(reconnectDelayMs(round - 1) / 1000) +
                             " s (" + std::to_string(round) + " of 3).";
        EXPECT_NE(std::string::npos, log.find(wanted)) << log;
        // As the timer would: the wait ends, and the window starts a worker
        // (which here has no server to go to, so the attempt cannot start).
        KillTimer(progressWindow.hwnd, RECONNECT_TIMER_ID);
        testing::internal::CaptureStdout();
        SendMessageA(progressWindow.hwnd, WM_TIMER, RECONNECT_TIMER_ID, 0);
        log = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, log.find("Reconnecting...\n")) << log;
        EXPECT_NE(std::string::npos, log.find("Downloader not started!")) << log;
        EXPECT_EQ(0, progressWindow.reconnectWaiting);
    }
    setStatus(ST_DOWNLOADING, 0);
    std::string log = disconnect();
    EXPECT_EQ(ST_DISCONNECTED, progressWindow.status);
    EXPECT_EQ("Disconnected!", textOf(progressWindow.statusLine));
    EXPECT_EQ("Retry", textOf(progressWindow.button));
    EXPECT_EQ(std::string::npos, log.find("reconnecting in")) << log;
    EXPECT_EQ(0, reconnectTimerFires(1300)) << "no reconnect after the third";

    // Retry: a new round of three.
    testing::internal::CaptureStdout();
    SendMessageA(progressWindow.hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), (LPARAM)progressWindow.button);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ST_CONNECTING, progressWindow.status);
    EXPECT_EQ(0, progressWindow.autoReconnects);
    disconnect();
    EXPECT_EQ(ST_RECONNECTING, progressWindow.status);
    EXPECT_EQ(1, reconnectTimerFires(1500)) << "the first reconnect waits one second";
    mutexDestroy(&downloadState.mutex);
}

TEST_F(ProgressWindowTest, PauseDuringTheWaitCancelsTheReconnect)
{
    ASSERT_EQ(1, mutexInit(&downloadState.mutex));
    setStatus(ST_DOWNLOADING, 0);
    disconnect();
    ASSERT_EQ(ST_RECONNECTING, progressWindow.status);
    testing::internal::CaptureStdout();
    SendMessageA(progressWindow.hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), (LPARAM)progressWindow.button);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ST_PAUSED, progressWindow.status);
    EXPECT_EQ("Download paused.", textOf(progressWindow.statusLine));
    EXPECT_EQ("Resume", textOf(progressWindow.button));
    EXPECT_EQ(0, progressWindow.reconnectWaiting);
    EXPECT_NE(std::string::npos, log.find("Reconnect cancelled; download paused.")) << log;
    EXPECT_EQ(0, reconnectTimerFires(1300)) << "the wait was cancelled";
    // A timer message that slipped through changes nothing.
    SendMessageA(progressWindow.hwnd, WM_TIMER, RECONNECT_TIMER_ID, 0);
    EXPECT_EQ(ST_PAUSED, progressWindow.status);
    // Resume starts a new round.
    progressWindow.autoReconnects = 2;
    testing::internal::CaptureStdout();
    SendMessageA(progressWindow.hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), (LPARAM)progressWindow.button);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, progressWindow.autoReconnects);
    EXPECT_EQ(ST_CONNECTING, progressWindow.status);
    mutexDestroy(&downloadState.mutex);
}

// Once the wait is over and the reconnect's worker runs (the status still
// "Reconnecting..."), Pause stops that worker as it would while downloading.
TEST_F(ProgressWindowTest, PauseDuringTheReconnectAttemptStopsItsWorker)
{
    ASSERT_EQ(1, mutexInit(&downloadState.mutex));
    setStatus(ST_RECONNECTING, 0);
    progressWindow.reconnectWaiting = 0;
    downloadState.running = 1;
    testing::internal::CaptureStdout();
    SendMessageA(progressWindow.hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), (LPARAM)progressWindow.button);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ST_PAUSING, progressWindow.status);
    EXPECT_EQ("Pausing...", textOf(progressWindow.statusLine));
    EXPECT_EQ(0, downloadState.running) << "dlStop cleared the flag";
    EXPECT_EQ(std::string::npos, log.find("Reconnect cancelled")) << log;
    mutexDestroy(&downloadState.mutex);
}

// While the user is pausing, a lost connection is not resumed by itself.
TEST_F(ProgressWindowTest, ConnectionLostWhilePausingIsNotResumed)
{
    ASSERT_EQ(1, mutexInit(&downloadState.mutex));
    setStatus(ST_PAUSING, 0);
    disconnect();
    EXPECT_EQ(ST_DISCONNECTED, progressWindow.status);
    EXPECT_EQ(0, progressWindow.reconnectWaiting);
    EXPECT_EQ(0, progressWindow.autoReconnects);
    mutexDestroy(&downloadState.mutex);
}

TEST_F(ProgressWindowTest, UnzipProgressSetsRangeAndPosition)
{
    ASSERT_EQ(1, mutexInit(&unzipState.mutex));
    struct Step {
        int count;
        int done;
        int high;
        int position;
    } steps[] = {
        {3, 1, 3, 1},
        {3, 3, 3, 3},
        {65535, 65535, 65535, 65535},
        {131070, 65535, 65535, 32767},  // beyond 16 bits: drawn on a 65,535-step scale
        {200000, 200000, 65535, 65535},
    };
    for (const Step &s : steps) {
        mutexLock(&unzipState.mutex);
        unzipState.entryCount = s.count;
        unzipState.entriesDone = s.done;
        mutexUnlock(&unzipState.mutex);
        SendMessageA(progressWindow.hwnd, WM_UZ_PROGRESS, 0, 0);
        int low = -1, high = -1;
        barRange(&low, &high);
        EXPECT_EQ(0, low);
        EXPECT_EQ(s.high, high) << "count " << s.count;
        EXPECT_EQ(s.position, barPosition()) << "count " << s.count << " done " << s.done;
        EXPECT_EQ("Extracting...", textOf(progressWindow.statusLine));
        EXPECT_EQ(s.count, progressWindow.uzTotal);
        EXPECT_EQ(s.done, progressWindow.uzDone);
    }
    mutexDestroy(&unzipState.mutex);
    unzipState.entryCount = -1;
    unzipState.entriesDone = 0;
}

TEST_F(ProgressWindowTest, EraseBackgroundIsSkipped)
{
    HDC dc = GetDC(progressWindow.hwnd);
    EXPECT_EQ((LRESULT)1, SendMessageA(progressWindow.hwnd, WM_ERASEBKGND, (WPARAM)dc, 0));
    ReleaseDC(progressWindow.hwnd, dc);
}

// Closing in a status other than downloading ends the loop (quit posted) and
// keeps the result 0. A window of its own, created and closed here.
TEST(ProgressWindowClose, ClosingBeforeLaunchPostsQuitWithResultZero)
{
    HWND shared = progressWindow.hwnd;
    ProgressWindow saved = progressWindow;
    ASSERT_EQ(1, createNumoWindow());
    ASSERT_NE(shared, progressWindow.hwnd);
    setStatus(ST_PAUSED, 0);
    drainQueue();
    DestroyWindow(progressWindow.hwnd);
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0, progressWindow.result);
    EXPECT_EQ(ST_PAUSED, progressWindow.status);
    progressWindow = saved;
}

namespace {

// The pixel size of an icon's image.
int iconSize(HICON icon)
{
    ICONINFO info;
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap = {};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// The room a control has for its text: a button loses its frame and the
// focus rectangle's margin on each side.
RECT textRoom(HWND control, int dpi)
{
    RECT room;
    GetClientRect(control, &room);
    if (control == progressWindow.button) InflateRect(&room, -MulDiv(4, dpi, 96), -MulDiv(3, dpi, 96));
    return room;
}

// 0 when control's text, drawn in its own font, does not fit its room; the
// message says by how much.
testing::AssertionResult textFits(HWND control, int dpi)
{
    std::string text = textOf(control);
    HDC dc = GetDC(control);
    HGDIOBJ before = SelectObject(dc, (HFONT)SendMessageA(control, WM_GETFONT, 0, 0));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &size);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    RECT room = textRoom(control, dpi);
    if (size.cx <= room.right - room.left && size.cy <= room.bottom - room.top) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << text << "\" is " << size.cx << "x" << size.cy << " at " << dpi
                                       << " dpi, its room " << (room.right - room.left) << "x"
                                       << (room.bottom - room.top);
}

}  // namespace

// At 96, 120, 144 and 192 dpi (100 %, 125 %, 150 % and 200 %) the window,
// its rows, its font and its icons are the 96-dpi ones scaled (the width
// that of the longest English text in the font at that DPI, at least 320
// scaled), and every status text and button label fits its control. The screen here stays at
// one DPI: the layout is made for each DPI as WM_DPICHANGED would ask.
TEST_F(ProgressWindowTest, LayoutFontIconsAndTextsScaleWithTheDpi)
{
    HWND hwnd = progressWindow.hwnd;
    RECT before;
    GetWindowRect(hwnd, &before);
    for (int dpi : {96, 120, 144, 192}) {
        layoutProgressWindow(dpi, NULL);
        EXPECT_EQ(dpi, progressWindow.dpi);
        RECT client;
        GetClientRect(hwnd, &client);
        int wide = englishClientWidth(dpi);
        EXPECT_EQ(wide, (int)client.right) << dpi << " dpi";
        EXPECT_EQ(MulDiv(72, dpi, 96), (int)client.bottom) << dpi << " dpi";
        RECT outer;
        GetWindowRect(hwnd, &outer);
        EXPECT_NEAR((before.left + before.right) / 2, (outer.left + outer.right) / 2, 1) << dpi << " dpi: not centred";
        HWND rows[] = {progressWindow.statusLine, progressWindow.progressBar, progressWindow.button};
        for (int i = 0; i < 3; i++) {
            RECT r;
            GetWindowRect(rows[i], &r);
            MapWindowPoints(HWND_DESKTOP, hwnd, (POINT *)&r, 2);
            EXPECT_EQ(i * MulDiv(24, dpi, 96), (int)r.top) << "row " << i << " at " << dpi << " dpi";
            EXPECT_EQ(MulDiv(24, dpi, 96), (int)(r.bottom - r.top)) << "row " << i << " at " << dpi << " dpi";
            EXPECT_EQ(wide, (int)(r.right - r.left)) << "row " << i << " at " << dpi << " dpi";
        }
        for (HWND control : {progressWindow.statusLine, progressWindow.button}) {
            LOGFONTA info;
            HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
            ASSERT_EQ((int)sizeof info, GetObjectA(font, sizeof info, &info)) << dpi << " dpi";
            EXPECT_EQ(-MulDiv(9, dpi, 72), info.lfHeight) << dpi << " dpi";
        }
        EXPECT_EQ(MulDiv(32, dpi, 96), iconSize((HICON)SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0))) << dpi;
        EXPECT_EQ(MulDiv(16, dpi, 96), iconSize((HICON)SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0))) << dpi;

        // Every status with its longest text: the failure reasons, the
        // largest counts and the label of a name that fills the button.
        struct Shown {
            int status, reason, received, total;
        } shown[] = {
            {ST_CONNECTING, 0, 0, 0},       {ST_DOWNLOADING, 0, 2147483000, 2147483000},
            {ST_PAUSING, 0, 0, 0},          {ST_PAUSED, 0, 0, 0},
            {ST_DL_FAILED, DL_ERR_SOCKETS, 0, 0}, {ST_DL_FAILED, DL_ERR_CONNECT, 0, 0},
            {ST_DL_FAILED, DL_ERR_HEADER, 0, 0},  {ST_DL_FAILED, DL_ERR_NO_LENGTH, 0, 0},
            {ST_DL_FAILED, DL_ERR_MUTEX, 0, 0},   {ST_DL_FAILED, DL_ERR_MEMORY, 0, 0},
            {ST_DL_FAILED, DL_ERR_SECURE, 0, 0},  {ST_DL_FAILED, 503, 0, 0},
            {ST_DISCONNECTED, 0, 0, 0},     {ST_UNZIP_STARTING, 0, 0, 0},
            {ST_EXTRACTING, 0, 0, 0},       {ST_UNZIP_FAILED, UZ_ERR_MKDIRS, 0, 0},
            {ST_UNZIP_FAILED, UZ_ERR_UNZIP, 0, 0}, {ST_UNZIP_FAILED, UZ_ERR_OVERWRITE, 0, 0},
            {ST_READY, 0, 0, 0},            {ST_DL_CORRUPTED, 0, 0, 0},
            {ST_RECONNECTING, 0, 0, 0},
        };
        progressWindow.name = "Numo Professional Edition";
        for (const Shown &s : shown) {
            progressWindow.dlReceived = s.received;
            progressWindow.dlTotal = s.total;
            progressWindow.status = -1;  // the button's label is set as on a change
            setStatus(s.status, s.reason);
            EXPECT_TRUE(textFits(progressWindow.statusLine, dpi)) << "status " << s.status;
            EXPECT_TRUE(textFits(progressWindow.button, dpi)) << "status " << s.status;
        }
    }
    layoutProgressWindow(96, NULL);
}

// Windows' message when the window moves to a screen of another DPI: the
// window takes the rectangle Windows suggests and lays itself out anew.
TEST_F(ProgressWindowTest, DpiChangeTakesTheSuggestedRectangle)
{
    HWND hwnd = progressWindow.hwnd;
    for (int dpi : {144, 192, 96}) {
        RECT frame = {0, 0, MulDiv(320, dpi, 96), MulDiv(72, dpi, 96)};
        AdjustWindowRect(&frame, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE);
        RECT suggested = {40, 30, 40 + frame.right - frame.left, 30 + frame.bottom - frame.top};
        EXPECT_EQ(0, SendMessageA(hwnd, 0x02e0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), (LPARAM)&suggested));
        RECT outer, client;
        GetWindowRect(hwnd, &outer);
        GetClientRect(hwnd, &client);
        EXPECT_EQ(40, (int)outer.left) << dpi;
        EXPECT_EQ(30, (int)outer.top) << dpi;
        EXPECT_EQ(englishClientWidth(dpi), (int)client.right) << dpi;
        EXPECT_EQ(MulDiv(72, dpi, 96), (int)client.bottom) << dpi;
        RECT button;
        GetWindowRect(progressWindow.button, &button);
        EXPECT_EQ(MulDiv(24, dpi, 96), (int)(button.bottom - button.top)) << dpi;
        EXPECT_EQ(dpi, progressWindow.dpi);
    }
}
