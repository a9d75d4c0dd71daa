/*
 * Creates an inheritable pipe, takes inheritance away from its read end, starts the process with
 * the write end as both output streams, then drops our own write end. Each failure closes what is
 * open by then and records the system error; child receives its handles only once the process
 * runs.
 */
#include "common/child_process.h"

int startPipedChild(char *commandLine, const char *folder, PipedChild *child)
{
    child->output = NULL;
    child->process = NULL;
    child->thread = NULL;
    child->processId = 0;
    child->error = 0;

    SECURITY_ATTRIBUTES inheritable = {};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    inheritable.lpSecurityDescriptor = NULL;
    HANDLE readEnd = NULL;
    HANDLE writeEnd = NULL;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        child->error = GetLastError();
        return CHILD_ERR_PIPE;
    }
    // Only the write end goes to the child; a read end held by it would keep
    // the pipe open after we stopped reading.
    if (!SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) {
        child->error = GetLastError();
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return CHILD_ERR_HANDLE_INFO;
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = NULL;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    // Handle inheritance has to be on (the TRUE) for writeEnd to be valid in the child.
    BOOL started = CreateProcessA(NULL, commandLine, NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, folder, &startup,
                                  &process);
    // Read before CloseHandle, which may overwrite the last error.
    DWORD error = started ? 0 : GetLastError();
    // Our copy goes whether or not the start worked: while it stayed open, reads from readEnd
    // would never report the end.
    CloseHandle(writeEnd);
    if (!started) {
        child->error = error;
        CloseHandle(readEnd);
        return CHILD_ERR_PROCESS;
    }
    child->output = readEnd;
    child->process = process.hProcess;
    child->thread = process.hThread;
    child->processId = process.dwProcessId;
    return CHILD_STARTED;
}
