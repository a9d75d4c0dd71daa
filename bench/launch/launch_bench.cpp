// Benchmark driver, run inside the Wine prefix:
//
//   launch_bench run N COMMAND-LINE     start COMMAND-LINE (one argument) N times, each with its
//                                       standard output and error on a pipe read
//                                       to its end in 4096-byte reads (a bare
//                                       relay loop that keeps nothing), then wait
//                                       for the process
//   launch_bench wait N COMMAND-LINE    start COMMAND-LINE N times with its standard
//                                       output and error in a file, and time it
//                                       to the end of the process (helper
//                                       processes that Wine starts and that keep
//                                       inherited handles open do not count)
//   launch_bench copy N SOURCE TARGET   copy SOURCE to TARGET N times (CopyFileA),
//                                       deleting TARGET after each copy
//
// Prints one line per repetition: "ms=<milliseconds> bytes=<bytes read>".
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "bench_clock.h"

namespace {

int waitOnce(const std::string &commandLine)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, NULL, TRUE};
    HANDLE out = CreateFileA("launch_bench_output.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (out == INVALID_HANDLE_VALUE) return 1;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process;
    std::string writable = commandLine;
    double started = nowMs();
    if (!CreateProcessA(NULL, &writable[0], NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL, &startup, &process)) {
        printf("CreateProcess failed (0x%lx)\n", GetLastError());
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    double ms = nowMs() - started;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    DWORD size = GetFileSize(out, NULL);
    CloseHandle(out);
    printf("ms=%.3f bytes=%lu\n", ms, (unsigned long)size);
    fflush(stdout);
    return 0;
}

int runOnce(const std::string &commandLine)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, NULL, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return 1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process;
    std::string writable = commandLine;
    double started = nowMs();
    if (!CreateProcessA(NULL, &writable[0], NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL, &startup, &process)) {
        printf("CreateProcess failed (0x%lx)\n", GetLastError());
        return 1;
    }
    CloseHandle(writeEnd);
    char buffer[4096];
    unsigned long long total = 0;
    DWORD received;
    while (ReadFile(readEnd, buffer, sizeof buffer, &received, NULL) && received > 0) total += received;
    WaitForSingleObject(process.hProcess, INFINITE);
    double ms = nowMs() - started;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);
    printf("ms=%.3f bytes=%llu\n", ms, total);
    fflush(stdout);
    return 0;
}

int copyOnce(const char *source, const char *target)
{
    double started = nowMs();
    if (!CopyFileA(source, target, FALSE)) {
        printf("CopyFile failed (0x%lx)\n", GetLastError());
        return 1;
    }
    double ms = nowMs() - started;
    DeleteFileA(target);
    printf("ms=%.3f bytes=0\n", ms);
    fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "run") == 0) {
        for (int i = 0; i < atoi(argv[2]); i++)
            if (runOnce(argv[3])) return 1;
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "wait") == 0) {
        for (int i = 0; i < atoi(argv[2]); i++)
            if (waitOnce(argv[3])) return 1;
        return 0;
    }
    if (argc == 5 && strcmp(argv[1], "copy") == 0) {
        for (int i = 0; i < atoi(argv[2]); i++)
            if (copyOnce(argv[3], argv[4])) return 1;
        return 0;
    }
    fprintf(stderr, "usage: launch_bench run|wait N COMMAND-LINE | copy N SOURCE TARGET\n");
    return 2;
}
