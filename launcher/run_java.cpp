#include "launcher/run_java.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "common/child_process.h"
#include "common/console_mode.h"
#include "launcher/single_instance.h"

enum { RELAY_CHUNK = 4096 };

// Copies the pipe to standard output chunk by chunk, as soon as each read
// returns, so the log follows the program while it runs. The bytes are written
// as they came, NUL bytes and line ends included: the log is a text stream
// whose own lines end in CR LF, so it is switched to binary for the relay (a
// CR LF of the program would otherwise become CR CR LF). A failed read (the
// pipe broken once every writer has closed it) ends the relay like the end of
// the output.
static void relayOutput(HANDLE readEnd)
{
    fflush(stdout);
    int descriptor = _fileno(stdout);
    int previousMode = descriptor >= 0 ? _setmode(descriptor, _O_BINARY) : -1;
    char buffer[RELAY_CHUNK];
    for (;;) {
        DWORD received = 0;
        if (!ReadFile(readEnd, buffer, sizeof buffer, &received, NULL) || received == 0) break;
        fwrite(buffer, 1, received, stdout);
        fflush(stdout);
    }
    fflush(stdout);
    if (previousMode != -1) _setmode(descriptor, previousMode);
}

// Waits for the program's end and reads its exit code; 1 (logged) when
// either fails.
static unsigned long waitForExitCode(HANDLE process)
{
    if (WaitForSingleObject(process, INFINITE) == WAIT_FAILED) {
        printf("WaitForSingleObject failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 1;
    }
    DWORD code = 1;
    if (!GetExitCodeProcess(process, &code)) {
        printf("GetExitCodeProcess failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 1;
    }
    return code;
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
static int runInConsole(const char *folder, char *commandLine, unsigned long *exitCode)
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
        return JAVA_NOT_STARTED;
    }
    CloseHandle(process.hThread);
    singleInstancePublish(process.dwProcessId);
    SetConsoleCtrlHandler(outlastInterrupts, TRUE);
    *exitCode = waitForExitCode(process.hProcess);
    singleInstancePublish(0);
    CloseHandle(process.hProcess);
    printf("Java application has terminated with exit code %lu.\n", *exitCode);
    return JAVA_STARTED;
}

int runJava(int cwd, const char *programDir, char *commandLine, unsigned long *exitCode)
{
    *exitCode = 1;
    printf("Launching!\n");
    printf("\n");
    printf("%s\n", commandLine);

    const char *folder = (cwd == 1 && programDir[0] != '\0') ? programDir : NULL;
    // The log may be buffered until the launcher waits (see redirectOutput):
    // from here on it waits for the Java program.
    fflush(stdout);
    if (isConsoleLauncher()) return runInConsole(folder, commandLine, exitCode);
    PipedChild child;
    switch (startPipedChild(commandLine, folder, &child)) {
    case CHILD_STARTED:
        break;
    case CHILD_ERR_PIPE:
        printf("Error in CreatePipe...\n");
        return JAVA_NOT_STARTED;
    case CHILD_ERR_HANDLE_INFO:
        printf("Error in SetHandleInformation...\n");
        return JAVA_NOT_STARTED;
    default:
        logError("Failed to create the process...\n");
        logError("CreateProcess failed (0x%lx)!\n", (unsigned long)child.error);
        return JAVA_NOT_STARTED;
    }
    // The launcher keeps only the read end: once the Java program and whatever
    // inherited its handle have closed theirs, the pipe reports its end. The
    // process handle stays open until the program has ended, so that the
    // process id published for a second start cannot pass to another process
    // meanwhile.
    CloseHandle(child.thread);
    singleInstancePublish(child.processId);
    HANDLE readEnd = child.output;

    relayOutput(readEnd);
    CloseHandle(readEnd);

    // Normally the program has ended with its output; one that closed its
    // output early still holds its JAR, which is deleted only after the end.
    *exitCode = waitForExitCode(child.process);
    singleInstancePublish(0);
    CloseHandle(child.process);
    printf("Java application has terminated with exit code %lu.\n", *exitCode);
    return JAVA_STARTED;
}
