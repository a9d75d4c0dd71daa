#include "launcher/run_java.h"

#include <windows.h>

#include <stdio.h>

#include "launcher/program.h"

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

int runJava(int cwd, char *commandLine)
{
    printf("Launching!\n");
    printf("\n");
    printf("%s\n", commandLine);

    SECURITY_ATTRIBUTES inheritable = {};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    inheritable.lpSecurityDescriptor = NULL;
    HANDLE readEnd = NULL;
    HANDLE writeEnd = NULL;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        printf("Error in CreatePipe...\n");
        return 1;
    }
    // Only the write end goes to the Java program; a read end held by it would
    // keep the pipe open after the launcher stopped reading.
    if (!SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) {
        printf("Error in SetHandleInformation...\n");
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return 1;
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = NULL;

    const char *folder = (cwd == 1 && exeDir[0] != '\0') ? exeDir : NULL;

    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(NULL, commandLine, NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, folder,
                                  &startup, &process);
    DWORD error = started ? 0 : GetLastError();
    // The launcher keeps only the read end: once the Java program and whatever
    // inherited its handle have closed theirs, the pipe reports its end.
    CloseHandle(writeEnd);
    if (!started) {
        printf("Failed to create the process...\n");
        printf("CreateProcess failed (0x%lx)!\n", (unsigned long)error);
        CloseHandle(readEnd);
        return 1;
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);

    relayOutput(readEnd);

    printf("Java application has terminated.\n");
    CloseHandle(readEnd);
    return 0;
}
