#include "launcher/run_java.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "common/child_process.h"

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
        printf("Failed to create the process...\n");
        printf("CreateProcess failed (0x%lx)!\n", (unsigned long)child.error);
        return JAVA_NOT_STARTED;
    }
    // The launcher keeps only the read end: once the Java program and whatever
    // inherited its handle have closed theirs, the pipe reports its end.
    CloseHandle(child.thread);
    HANDLE readEnd = child.output;

    relayOutput(readEnd);
    CloseHandle(readEnd);

    // Normally the program has ended with its output; one that closed its
    // output early still holds its JAR, which is deleted only after the end.
    *exitCode = waitForExitCode(child.process);
    CloseHandle(child.process);
    printf("Java application has terminated with exit code %lu.\n", *exitCode);
    return JAVA_STARTED;
}
