// The taskbar button's progress: which state and value each installer status
// puts on it, and the calls that reach the taskbar, recorded by a taskbar of
// the test's own. Wine's taskbar (under Xvfb there is none) shows no
// progress at all, so the calls are checked here rather than on a screen.
#include <gtest/gtest.h>

#include <windows.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "ui/installer_states.h"
#include "ui/progress_window.h"
#include "ui/taskbar_progress.h"

namespace {

// A taskbar that writes down each progress call it gets.
class RecordingTaskbar : public ITaskbarList3 {
public:
    std::vector<std::string> calls;
    HWND window = NULL;

    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND hwnd, ULONGLONG done, ULONGLONG total) override
    {
        window = hwnd;
        calls.push_back("value " + std::to_string(done) + "/" + std::to_string(total));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND hwnd, TBPFLAG state) override
    {
        window = hwnd;
        calls.push_back("state " + std::to_string((int)state));
        return S_OK;
    }
    // Nothing else of the interface is used.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **out) override { *out = NULL; return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT *) override { return E_NOTIMPL; }
};

}  // namespace

// Green while receiving and unpacking (with the value), yellow while paused
// or waiting to reconnect, red after any failure, nothing once ready.
TEST(TaskbarProgress, EachStatusItsStateAndValue)
{
    struct Case {
        int status;
        int received, total, entriesDone, entryCount;
        int state;
        int withValue;
        unsigned long long done, all;
    } cases[] = {
        {ST_CONNECTING, 0, -1, 0, -1, TBPF_INDETERMINATE, 0, 0, 0},
        {ST_DOWNLOADING, 250000, 1000000, 0, -1, TBPF_NORMAL, 1, 250000, 1000000},
        {ST_DOWNLOADING, 1000000, 1000000, 0, -1, TBPF_NORMAL, 1, 1000000, 1000000},
        {ST_DOWNLOADING, 2147483647, 2147483647, 0, -1, TBPF_NORMAL, 1, 2147483647, 2147483647},
        // No length known yet: moving, without a value.
        {ST_DOWNLOADING, 5000, -1, 0, -1, TBPF_INDETERMINATE, 0, 0, 0},
        {ST_DOWNLOADING, 0, 0, 0, -1, TBPF_INDETERMINATE, 0, 0, 0},
        // More than the total (a server's mistake) shows full, not beyond.
        {ST_DOWNLOADING, 1500, 1000, 0, -1, TBPF_NORMAL, 1, 1000, 1000},
        {ST_PAUSING, 500, 1000, 0, -1, TBPF_PAUSED, 0, 0, 0},
        {ST_PAUSED, 500, 1000, 0, -1, TBPF_PAUSED, 0, 0, 0},
        {ST_RECONNECTING, 500, 1000, 0, -1, TBPF_PAUSED, 0, 0, 0},
        {ST_DL_FAILED, 500, 1000, 0, -1, TBPF_ERROR, 0, 0, 0},
        {ST_DISCONNECTED, 500, 1000, 0, -1, TBPF_ERROR, 0, 0, 0},
        {ST_DL_CORRUPTED, 1000, 1000, 0, -1, TBPF_ERROR, 0, 0, 0},
        {ST_UNZIP_STARTING, 1000, 1000, 0, -1, TBPF_INDETERMINATE, 0, 0, 0},
        {ST_EXTRACTING, 1000, 1000, 30, 120, TBPF_NORMAL, 1, 30, 120},
        {ST_EXTRACTING, 1000, 1000, 0, -1, TBPF_INDETERMINATE, 0, 0, 0},
        {ST_UNZIP_FAILED, 1000, 1000, 30, 120, TBPF_ERROR, 0, 0, 0},
        {ST_READY, 1000, 1000, 120, 120, TBPF_NOPROGRESS, 0, 0, 0},
        {99, 0, 0, 0, 0, TBPF_NOPROGRESS, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TaskbarView view = taskbarViewFor(c.status, c.received, c.total, c.entriesDone, c.entryCount);
        EXPECT_EQ(c.state, view.state) << "status " << c.status << " " << c.received << "/" << c.total;
        EXPECT_EQ(c.withValue, view.withValue) << "status " << c.status;
        if (c.withValue) {
            EXPECT_EQ(c.done, view.done) << "status " << c.status;
            EXPECT_EQ(c.all, view.total) << "status " << c.status;
        }
    }
}

// The value goes first and the state after it, so that the state is what
// stays (setting a value makes a paused or empty button a normal one).
TEST(TaskbarProgress, CallsReachTheTaskbarForTheWindow)
{
    HWND window = reinterpret_cast<HWND>(0x1234);
    struct Case {
        int status, received, total;
        std::vector<std::string> calls;
    } cases[] = {
        {ST_DOWNLOADING, 300, 1200, {"value 300/1200", "state 2"}},
        {ST_PAUSED, 300, 1200, {"state 8"}},
        {ST_DL_FAILED, 300, 1200, {"state 4"}},
        {ST_CONNECTING, 0, -1, {"state 1"}},
        {ST_READY, 1200, 1200, {"state 0"}},
    };
    for (const Case &c : cases) {
        RecordingTaskbar taskbar;
        taskbarApply(&taskbar, window, taskbarViewFor(c.status, c.received, c.total, 0, -1));
        EXPECT_EQ(c.calls, taskbar.calls) << "status " << c.status;
        EXPECT_EQ(window, taskbar.window);
    }
}

// Where there is no taskbar to talk to (Wine here has no ITaskbarList3
// behind its taskbar list, or has one that shows nothing), the window's own
// work goes on: showing a view without a connection does nothing.
TEST(TaskbarProgress, WithoutATaskbarNothingHappens)
{
    taskbarDisconnect();
    taskbarShow(reinterpret_cast<HWND>(0x1234), taskbarViewFor(ST_DOWNLOADING, 1, 2, 0, -1));
    taskbarShow(NULL, taskbarViewFor(ST_DL_FAILED, 1, 2, 0, -1));
    EXPECT_NE(0u, taskbarButtonCreatedMessage()) << "RegisterWindowMessage gave no message";
}

// The window's status changes, as the download goes, each reach the button
// (a repeated one costs no call); once the taskbar is let go (or was never
// there) they reach nothing.
TEST(TaskbarProgress, StatusChangesOfTheWindowReachTheButton)
{
    ProgressWindow saved = progressWindow;
    progressWindow = ProgressWindow();
    progressWindow.hwnd = reinterpret_cast<HWND>(0x5678);
    progressWindow.name = "Numo";
    progressWindow.status = -1;
    progressWindow.dlTotal = -1;
    progressWindow.uzTotal = -1;
    RecordingTaskbar taskbar;
    taskbarUse(&taskbar);

    setStatus(ST_CONNECTING, 0);
    progressWindow.dlReceived = 300;
    progressWindow.dlTotal = 1200;
    setStatus(ST_DOWNLOADING, 0);
    // Another message of the same progress: the button already shows it.
    setStatus(ST_DOWNLOADING, 0);
    setStatus(ST_PAUSED, 0);
    progressWindow.dlReceived = 600;
    setStatus(ST_DOWNLOADING, 0);
    setStatus(ST_DL_FAILED, 503);
    progressWindow.uzDone = 7;
    progressWindow.uzTotal = 70;
    setStatus(ST_EXTRACTING, 0);
    setStatus(ST_READY, 0);
    std::vector<std::string> expected = {"state 1",        "value 300/1200", "state 2", "state 8", "value 600/1200",
                                         "state 2",        "state 4",        "value 7/70", "state 2", "state 0"};
    EXPECT_EQ(expected, taskbar.calls);
    EXPECT_EQ(progressWindow.hwnd, taskbar.window);

    taskbarDisconnect();
    setStatus(ST_DOWNLOADING, 0);
    EXPECT_EQ(expected, taskbar.calls) << "a call after the taskbar was let go";
    progressWindow = saved;
}
