#include "launcher/run_java.h"

#include <windows.h>

#include <stdio.h>

#include "common/child_process.h"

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
        fflush(stdout);
    }
}

int runJava(int cwd, const char *programDir, char *commandLine)
{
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
        return 1;
    case CHILD_ERR_HANDLE_INFO:
        printf("Error in SetHandleInformation...\n");
        return 1;
    default:
        printf("Failed to create the process...\n");
        printf("CreateProcess failed (0x%lx)!\n", (unsigned long)child.error);
        return 1;
    }
    // The launcher keeps only the read end: once the Java program and whatever
    // inherited its handle have closed theirs, the pipe reports its end.
    CloseHandle(child.process);
    CloseHandle(child.thread);
    HANDLE readEnd = child.output;

    relayOutput(readEnd);

    printf("Java application has terminated.\n");
    CloseHandle(readEnd);
    return 0;
}
