#include "launcher/single_instance.h"

#include <sddl.h>

#include <stdio.h>
#include <string.h>

#include "common/console_mode.h"
#include "common/sha256.h"
#include "common/text.h"

int formInstanceObjectName(const char *userSid, const char *name, char out[INSTANCE_OBJECT_NAME_CAPACITY])
{
    static const char prefix[] = "Local\\Quill-";
    out[0] = '\0';
    Sha256 digest;
    char hex[SHA256_HEX_CAPACITY];
    if (!sha256Start(&digest)) return 0;
    if (!sha256Feed(&digest, userSid, strlen(userSid)) || !sha256Feed(&digest, "\n", 1) ||
        !sha256Feed(&digest, name, strlen(name)) || !sha256Finish(&digest, hex)) {
        return 0;
    }
    return textFormat(out, INSTANCE_OBJECT_NAME_CAPACITY, "%s%s", prefix, hex);
}

int claimInstance(InstanceLock *lock, const char *objectName, DWORD *runningProgramId)
{
    lock->mapping = NULL;
    lock->programId = NULL;
    *runningProgramId = 0;
    // Default security: the handle is not inherited, and only this user's
    // programs may open the block.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(LONG), objectName);
    if (!mapping) {
        logError("CreateFileMapping failed (0x%lx)!\n", (unsigned long)GetLastError());
        return INSTANCE_UNAVAILABLE;
    }
    DWORD created = GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1;
    void *view = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LONG));
    if (!view) {
        logError("MapViewOfFile failed (0x%lx)!\n", (unsigned long)GetLastError());
        CloseHandle(mapping);
        return INSTANCE_UNAVAILABLE;
    }
    volatile LONG *programId = static_cast<volatile LONG *>(view);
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

void publishProgramId(InstanceLock *lock, DWORD processId)
{
    if (lock->programId) InterlockedExchange(lock->programId, (LONG)processId);
}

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

}  // namespace

int currentUserSid(char *out, size_t capacity)
{
    HANDLE token = NULL;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        logError("OpenProcessToken failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 0;
    }
    union {
        TOKEN_USER user;
        unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } info;
    DWORD size = 0;
    BOOL known = GetTokenInformation(token, TokenUser, &info, sizeof info, &size);
    DWORD error = GetLastError();
    CloseHandle(token);
    if (!known) {
        logError("GetTokenInformation failed (0x%lx)!\n", (unsigned long)error);
        return 0;
    }
    char *text = NULL;
    if (!ConvertSidToStringSidA(info.user.User.Sid, &text)) {
        logError("ConvertSidToStringSid failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 0;
    }
    size_t length = strlen(text);
    int fits = textCopy(out, capacity, text);
    LocalFree(text);
    if (!fits) logError("The user's SID is too long (%u characters)!\n", (unsigned)length);
    return fits;
}

namespace {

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
    AllowSetForegroundWindow(processId);
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    if (SetForegroundWindow(window)) {
        printf("Brought the window of process %lu to the foreground.\n", (unsigned long)processId);
    } else {
        printf("SetForegroundWindow failed for the window of process %lu!\n", (unsigned long)processId);
    }
}

InstanceLock thisRun;

}  // namespace

HWND findMainWindow(DWORD processId)
{
    WindowSearch search = {processId, NULL, NULL};
    EnumWindows(considerWindow, reinterpret_cast<LPARAM>(&search));
    return search.unowned ? search.unowned : search.any;
}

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
    case INSTANCE_ALREADY_RUNNING:
        printf("%s is already running: Java is not started again.\n", name);
        bringForward(running);
        return 0;
    default:
        return 1;
    }
}

void singleInstancePublish(DWORD processId) { publishProgramId(&thisRun, processId); }

void singleInstanceEnd() { releaseInstance(&thisRun); }
