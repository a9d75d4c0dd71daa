/*
 * Detects that the same user already runs the application under the same configured name, and then
 * brings that program's window forward instead of starting Java again. The user's SID and the name
 * give the name of a small shared memory block; whoever creates it is first and later stores the
 * Java process id in it. A later run reads that id and judges the process before relying on it.
 * Start must come before publish, and the block must stay held while the program runs. Failures
 * and doubts let the run go on, so only a confirmed running program stops it.
 */
#include "launcher/single_instance.h"

#include <sddl.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "common/console_mode.h"
#include "common/sha256.h"
#include "common/text.h"
#include "common/user_security.h"

// The hash gives a name of fixed length whatever the setting holds, and keeps a backslash in it
// out of the object name, where Windows does not allow one. The Local prefix limits the name to
// the logon session, so the same user in two sessions gets two separate blocks. On failure the
// result is 0.
int formInstanceObjectName(const char *userSid, const char *name, char out[INSTANCE_OBJECT_NAME_CAPACITY])
{
    static const char prefix[] = "Local\\Quill-";
    out[0] = '\0';
    Sha256 digest;
    char hex[SHA256_HEX_CAPACITY];
    if (!sha256Start(&digest)) return 0;
    // The newline keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would
    // give the same hash.
    if (!sha256Feed(&digest, userSid, strlen(userSid)) || !sha256Feed(&digest, "\n", 1) ||
        !sha256Feed(&digest, name, strlen(name)) || !sha256Finish(&digest, hex)) {
        return 0;
    }
    return textFormat(out, INSTANCE_OBJECT_NAME_CAPACITY, "%s%s", prefix, hex);
}

// On INSTANCE_FIRST the lock keeps the handle and the view until releaseInstance; every other
// result leaves it empty, with nothing for the caller to release.
int claimInstance(InstanceLock *lock, const char *objectName, DWORD *runningProgramId)
{
    lock->mapping = NULL;
    lock->programId = NULL;
    *runningProgramId = 0;
    // Owned by the user and open to the user only (with SYSTEM and
    // Administrators); the handle is not inherited.
    UserOnlySecurity security;
    if (!makeUserOnlySecurity(USER_ONLY_OBJECT, &security)) return INSTANCE_UNAVAILABLE;
    // Creating and opening are one call, so of two launchers started together exactly one creates
    // the block. INVALID_HANDLE_VALUE backs it with the paging file, so no file is left on disk.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &security.attributes, PAGE_READWRITE, 0, sizeof(LONG),
                                       objectName);
    // Read before the security data is freed, as a later call may overwrite it. It matters on
    // success too: ERROR_ALREADY_EXISTS comes with a valid handle.
    DWORD error = GetLastError();
    freeUserOnlySecurity(&security);
    if (!mapping) {
        logError("CreateFileMapping failed (0x%lx)!\n", (unsigned long)error);
        return INSTANCE_UNAVAILABLE;
    }
    DWORD created = error == ERROR_ALREADY_EXISTS ? 0 : 1;
    if (!created) {
        // The name can be predicted: a block another account made first is
        // not this user's launcher's.
        DWORD ownerError = 0;
        int owner = ownerOfHandle(mapping, SE_KERNEL_OBJECT, &ownerError);
        if (owner != OWNER_IS_USER) {
            if (owner == OWNER_UNKNOWN)
                printf("The owner of the single-instance block cannot be read (0x%lx).\n", (unsigned long)ownerError);
            else
                printf("The single-instance block belongs to another account.\n");
            CloseHandle(mapping);
            return INSTANCE_UNTRUSTED;
        }
    }
    void *view = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LONG));
    if (!view) {
        logError("MapViewOfFile failed (0x%lx)!\n", (unsigned long)GetLastError());
        CloseHandle(mapping);
        return INSTANCE_UNAVAILABLE;
    }
    volatile LONG *programId = static_cast<volatile LONG *>(view);
    // A new block is filled with zeros, so 0 means that no id has been published. Exchanging 0 for
    // 0 is an atomic read that changes nothing. The handle is closed because keeping it would hold
    // the name after the first run ends.
    if (!created) {
        *runningProgramId = (DWORD)InterlockedCompareExchange(programId, 0, 0);
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        return INSTANCE_ALREADY_RUNNING;
    }
    lock->mapping = mapping;
    lock->programId = programId;
    return INSTANCE_FIRST;
}

namespace {

// 1 when the file name at the end of path is name, in any letter case.
int imageNameIs(const wchar_t *path, const wchar_t *name)
{
    const wchar_t *base = wcsrchr(path, L'\\');
    base = base ? base + 1 : path;
    return CompareStringOrdinal(base, -1, name, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

// Returns 1 only for a live java.exe or javaw.exe of this user; otherwise 0, with the reason in
// why. The id alone proves little, since Windows reuses ids of ended processes. The open handle
// keeps the id from being reused while the checks run.
int judgeRunningProgram(DWORD processId, char *why, size_t capacity)
{
    if (processId == 0) {
        textCopy(why, capacity, "it names no running Java program");
        return 0;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId);
    if (!process) {
        textFormat(why, capacity, "process %lu cannot be opened (0x%lx)", (unsigned long)processId,
                   (unsigned long)GetLastError());
        return 0;
    }
    int trusted = 0;
    wchar_t image[MAX_PATH * 4];
    DWORD imageLength = sizeof image / sizeof image[0];
    DWORD ownerError = 0;
    // A wait of zero only asks for the state: WAIT_TIMEOUT means still running. An ended process
    // can still be opened while someone holds a handle to it. The wait needs the SYNCHRONIZE right
    // requested above.
    if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT) {
        textFormat(why, capacity, "process %lu has ended", (unsigned long)processId);
    } else if (!QueryFullProcessImageNameW(process, 0, image, &imageLength)) {
        textFormat(why, capacity, "the program of process %lu cannot be read (0x%lx)", (unsigned long)processId,
                   (unsigned long)GetLastError());
    } else if (!imageNameIs(image, L"javaw.exe") && !imageNameIs(image, L"java.exe")) {
        textFormat(why, capacity, "process %lu is %ls, not a Java runtime", (unsigned long)processId, image);
    } else if (ownerOfProcess(process, &ownerError) != OWNER_IS_USER) {
        textFormat(why, capacity, "process %lu is another account's (0x%lx)", (unsigned long)processId,
                   (unsigned long)ownerError);
    } else {
        trusted = 1;
    }
    CloseHandle(process);
    return trusted;
}

void publishProgramId(InstanceLock *lock, DWORD processId)
{
    if (lock->programId) InterlockedExchange(lock->programId, (LONG)processId);
}

// The fields are cleared so that a second call, or one on a lock that was never claimed, does
// nothing.
void releaseInstance(InstanceLock *lock)
{
    if (lock->programId) UnmapViewOfFile((void *)lock->programId);
    if (lock->mapping) CloseHandle(lock->mapping);
    lock->programId = NULL;
    lock->mapping = NULL;
}

namespace {

struct WindowSearch {
    DWORD processId;
    HWND unowned;  // the first visible top-level window without owner
    HWND any;      // the first visible top-level window at all
};

// Returning FALSE ends the enumeration at the first visible window without owner. An owned one,
// such as a dialog, is only remembered, and is used when no unowned one turns up.
BOOL CALLBACK considerWindow(HWND window, LPARAM param)
{
    WindowSearch *search = reinterpret_cast<WindowSearch *>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
    if (!search->any) search->any = window;
    if (GetWindow(window, GW_OWNER) == NULL) {
        search->unowned = window;
        return FALSE;
    }
    return TRUE;
}

// Brings the main window of the other run's Java program to the foreground.
// This run was just started by the user, so it may hand the foreground on;
// the program itself is allowed to take it too (it may raise another window).
void bringForward(DWORD processId)
{
    if (processId == 0) {
        printf("It has not started Java yet: there is no window to bring to the foreground.\n");
        return;
    }
    HWND window = findMainWindow(processId);
    if (!window) {
        printf("Process %lu shows no window to bring to the foreground.\n", (unsigned long)processId);
        return;
    }
    // Only a process judged above: our own user's Java runtime.
    AllowSetForegroundWindow(processId);
    // Only a minimized window is restored, as SW_RESTORE would also shrink a maximized one to its
    // normal size.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    if (SetForegroundWindow(window)) {
        printf("Brought the window of process %lu to the foreground.\n", (unsigned long)processId);
    } else {
        printf("SetForegroundWindow failed for the window of process %lu!\n", (unsigned long)processId);
    }
}

// Static, so it starts zeroed: publishing and ending do nothing when this run holds no block.
InstanceLock thisRun;

}  // namespace

HWND findMainWindow(DWORD processId)
{
    WindowSearch search = {processId, NULL, NULL};
    EnumWindows(considerWindow, reinterpret_cast<LPARAM>(&search));
    return search.unowned ? search.unowned : search.any;
}

// Returns 1 when the caller should go on to start Java, 0 when the program is already running.
int singleInstanceStart(const char *name)
{
    if (name[0] == '\0') return 1;
    char sid[256];
    char objectName[INSTANCE_OBJECT_NAME_CAPACITY];
    // Without the name the run goes on as if the setting were off: a launcher
    // that cannot tell must not refuse to start.
    if (!currentUserSid(sid, sizeof sid)) return 1;
    if (!formInstanceObjectName(sid, name, objectName)) return 1;
    DWORD running = 0;
    switch (claimInstance(&thisRun, objectName, &running)) {
    case INSTANCE_FIRST:
        printf("Single instance: this run holds the name %s.\n", name);
        return 1;
    case INSTANCE_ALREADY_RUNNING: {
        char why[MAX_PATH * 4 + 128];
        if (!judgeRunningProgram(running, why, sizeof why)) {
            printf("The single-instance block of %s is not trusted (%s); starting normally.\n", name, why);
            return 1;
        }
        printf("%s is already running: Java is not started again.\n", name);
        bringForward(running);
        return 0;
    }
    case INSTANCE_UNTRUSTED:
        printf("The single-instance block of %s is not trusted; starting normally.\n", name);
        return 1;
    default:
        return 1;
    }
}

void singleInstancePublish(DWORD processId) { publishProgramId(&thisRun, processId); }

void singleInstanceEnd() { releaseInstance(&thisRun); }
