#include "launcher/run_java.h"

#include <windows.h>

#include <stdio.h>

#include "common/child_process.h"
#include "common/console_mode.h"
#include "launcher/single_instance.h"

enum { RELAY_CHUNK = 4096 };

// Copies the pipe to standard output chunk by chunk, as soon as each read
// returns, so the log follows the program while it runs. The bytes are written
// as they came, NUL bytes included. A failed read (the pipe broken once every
// writer has closed it) ends the relay like the end of the output.
static void relayOutput(HANDLE readEnd)
{
    char buffer[RELAY_CHUNK];
    for (;;) {
        DWORD received = 0;
        if (!ReadFile(readEnd, buffer, sizeof buffer, &received, NULL) || received == 0) break;
        fwrite(buffer, 1, received, stdout);
    }
}

// Ctrl+C and Ctrl+Break reach every program attached to the console: the
// Java program acts on them, and the launcher stays to take its exit code and
// clean up. (A handler, unlike ignoring the events, is not inherited.)
static BOOL WINAPI outlastInterrupts(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// The console launcher's run: the program shares the launcher's console and
// gets the standard handles the launcher was started with, so its output,
// input and Ctrl+C go straight between it and the user; nothing is relayed.
// The result is its exit code.
static int runInConsole(const char *folder, char *commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = keptStandardHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = keptStandardHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = keptStandardHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, commandLine, NULL, NULL, TRUE, 0, NULL, folder, &startup, &process)) {
        DWORD error = GetLastError();
        logError("Failed to create the process...\n");
        logError("CreateProcess failed (0x%lx)!\n", (unsigned long)error);
        return 1;
    }
    CloseHandle(process.hThread);
    singleInstancePublish(process.dwProcessId);
    SetConsoleCtrlHandler(outlastInterrupts, TRUE);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    if (!GetExitCodeProcess(process.hProcess, &exitCode)) {
        logError("GetExitCodeProcess failed (0x%lx)!\n", (unsigned long)GetLastError());
        exitCode = 1;
    }
    CloseHandle(process.hProcess);
    singleInstancePublish(0);
    printf("Java application has terminated.\n");
    return (int)exitCode;
}

int runJava(int cwd, const char *programDir, char *commandLine)
{
    printf("Launching!\n");
    printf("\n");
    printf("%s\n", commandLine);

    const char *folder = (cwd == 1 && programDir[0] != '\0') ? programDir : NULL;
    if (isConsoleLauncher()) return runInConsole(folder, commandLine);
    PipedChild child;
    switch (startPipedChild(commandLine, folder, &child)) {
    case CHILD_STARTED:
        break;
    case CHILD_ERR_PIPE:
        printf("Error in CreatePipe...\n");
        return 1;
    case CHILD_ERR_HANDLE_INFO:
        printf("Error in SetHandleInformation...\n");
        return 1;
    default:
        logError("Failed to create the process...\n");
        logError("CreateProcess failed (0x%lx)!\n", (unsigned long)child.error);
        return 1;
    }
    // The launcher keeps only the read end: once the Java program and whatever
    // inherited its handle have closed theirs, the pipe reports its end. The
    // process handle stays open until then, so that the process id published
    // for a second start cannot pass to another process meanwhile.
    CloseHandle(child.thread);
    singleInstancePublish(child.processId);
    HANDLE readEnd = child.output;

    relayOutput(readEnd);

    singleInstancePublish(0);
    CloseHandle(child.process);
    printf("Java application has terminated.\n");
    CloseHandle(readEnd);
    return 0;
}
