// The download's progress on the window's taskbar button (ITaskbarList3):
// green while receiving or unpacking, yellow while paused, red after a
// failure, none once the runtime is ready. Where Windows has no such
// interface (before Windows 7, or no taskbar at all) nothing is shown and
// nothing else changes.
#pragma once

#include <windows.h>
#include <shobjidl.h>

// What the button shows for one installer status: a TBPFLAG, and whether the
// progress value (done of total) is set along with it.
struct TaskbarView {
    int state;      // TBPF_NOPROGRESS, TBPF_INDETERMINATE, TBPF_NORMAL, TBPF_PAUSED or TBPF_ERROR
    int withValue;  // 1 when done and total are shown
    unsigned long long done, total;
};

// The view of status (an InstallerStatus) with the download's byte counts
// (a total of -1 is unknown) and the unpacker's entry counts.
TaskbarView taskbarViewFor(int status, int received, int total, int entriesDone, int entryCount);

// Puts view on hwnd's button through taskbar. The calls' failures are
// ignored: the button is a second view of what the window shows.
void taskbarApply(ITaskbarList3 *taskbar, HWND hwnd, const TaskbarView &view);

// Connects the window to the taskbar (COM on this thread, the interface);
// 0 where there is none, which is logged once. Called again when the taskbar
// announces the window's button ("TaskbarButtonCreated").
int taskbarConnect();

// The taskbar's "TaskbarButtonCreated" message (0 when it cannot be had).
UINT taskbarButtonCreatedMessage();

// Uses taskbar, already initialised, instead of connecting to the system's:
// the tests' seam, since Wine's taskbar shows no progress.
void taskbarUse(ITaskbarList3 *taskbar);

// Shows view on hwnd's button when connected and it is not what the button
// shows already.
void taskbarShow(HWND hwnd, const TaskbarView &view);

// Lets the interface go (the window's end).
void taskbarDisconnect();
