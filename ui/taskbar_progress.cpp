#include "ui/taskbar_progress.h"

#include <stdio.h>

#include "ui/installer_states.h"

namespace {

// Defined here rather than taken from an import library of GUIDs.
const CLSID TASKBAR_LIST_CLASS = {0x56fdf344, 0xfd6d, 0x11d0, {0x95, 0x8a, 0x00, 0x60, 0x97, 0xc9, 0xa0, 0x90}};
const IID TASKBAR_LIST3_INTERFACE = {0xea1afb91, 0x9e28, 0x4b86, {0x90, 0xe9, 0x9e, 0x9f, 0x8a, 0x5e, 0xef, 0xaf}};

ITaskbarList3 *taskbarList = NULL;
// What the button shows now, so that a repeated view (every progress message
// of the same kilobyte) costs no call to the taskbar's process.
TaskbarView shownView;
HWND shownWindow = NULL;
int viewShown = 0;
int comStarted = 0;
int missingLogged = 0;

TaskbarView view(int state) { return TaskbarView{state, 0, 0, 0}; }

TaskbarView viewWithValue(int done, int total)
{
    if (total <= 0) return view(TBPF_INDETERMINATE);
    if (done < 0) done = 0;
    if (done > total) done = total;
    return TaskbarView{TBPF_NORMAL, 1, (unsigned long long)done, (unsigned long long)total};
}

}  // namespace

TaskbarView taskbarViewFor(int status, int received, int total, int entriesDone, int entryCount)
{
    switch (status) {
    case ST_CONNECTING:
    case ST_UNZIP_STARTING:
        return view(TBPF_INDETERMINATE);
    case ST_DOWNLOADING:
        return viewWithValue(received, total);
    case ST_EXTRACTING:
        return viewWithValue(entriesDone, entryCount);
    case ST_PAUSING:
    case ST_PAUSED:
    case ST_RECONNECTING:
        return view(TBPF_PAUSED);
    case ST_DL_FAILED:
    case ST_DISCONNECTED:
    case ST_UNZIP_FAILED:
    case ST_DL_CORRUPTED:
        return view(TBPF_ERROR);
    default:  // ready, or a status this window does not know
        return view(TBPF_NOPROGRESS);
    }
}

void taskbarApply(ITaskbarList3 *taskbar, HWND hwnd, const TaskbarView &shown)
{
    // The value goes first: setting it turns an indeterminate or empty
    // button into a normal one, which the state then corrects.
    if (shown.withValue) taskbar->SetProgressValue(hwnd, shown.done, shown.total);
    taskbar->SetProgressState(hwnd, (TBPFLAG)shown.state);
}

UINT taskbarButtonCreatedMessage()
{
    static UINT message = 0;
    if (!message) message = RegisterWindowMessageA("TaskbarButtonCreated");
    return message;
}

int taskbarConnect()
{
    if (taskbarList) return 1;
    if (!comStarted) {
        HRESULT started = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
        // Already started in another mode on this thread: COM works all the same.
        if (FAILED(started) && started != RPC_E_CHANGED_MODE) {
            printf("No taskbar progress: COM could not be started (0x%lx).\n", (unsigned long)started);
            return 0;
        }
        comStarted = SUCCEEDED(started) ? 1 : -1;
    }
    void *created = NULL;
    HRESULT result = CoCreateInstance(TASKBAR_LIST_CLASS, NULL, CLSCTX_INPROC_SERVER, TASKBAR_LIST3_INTERFACE, &created);
    if (FAILED(result) || !created) {
        if (!missingLogged) printf("No taskbar progress (0x%lx).\n", (unsigned long)result);
        missingLogged = 1;
        return 0;
    }
    ITaskbarList3 *list = static_cast<ITaskbarList3 *>(created);
    if (FAILED(list->HrInit())) {
        list->Release();
        return 0;
    }
    taskbarList = list;
    viewShown = 0;  // a new button shows nothing yet
    return 1;
}

void taskbarUse(ITaskbarList3 *taskbar)
{
    taskbarDisconnect();
    taskbarList = taskbar;
}

void taskbarShow(HWND hwnd, const TaskbarView &shown)
{
    if (!taskbarList) return;
    if (viewShown && hwnd == shownWindow && shown.state == shownView.state && shown.withValue == shownView.withValue &&
        shown.done == shownView.done && shown.total == shownView.total)
        return;
    taskbarApply(taskbarList, hwnd, shown);
    shownView = shown;
    shownWindow = hwnd;
    viewShown = 1;
}

void taskbarDisconnect()
{
    if (taskbarList) taskbarList->Release();
    taskbarList = NULL;
    viewShown = 0;
    if (comStarted == 1) CoUninitialize();
    comStarted = 0;
}
