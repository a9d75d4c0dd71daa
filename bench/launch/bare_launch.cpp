// The floor of any launcher that is a program of its own: starts the command
// line it is given (one argument) the way the launcher starts the Java
// program (common/child_process.h: output and errors on one pipe), copies
// the pipe to its own standard output in 4096-byte pieces until the pipe
// ends, waits for the process and exits. Nothing else: no settings, no
// search, no JAR to extract, no log of its own. Benchmark code, not product
// code.
#include <windows.h>

#include "common/child_process.h"

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
    PipedChild child;
    if (startPipedChild(argv[1], NULL, &child) != CHILD_STARTED) return 1;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    char buffer[4096];
    DWORD received, written;
    while (ReadFile(child.output, buffer, sizeof buffer, &received, NULL) && received > 0)
        WriteFile(out, buffer, received, &written, NULL);
    WaitForSingleObject(child.process, INFINITE);
    CloseHandle(child.process);
    CloseHandle(child.thread);
    CloseHandle(child.output);
    return 0;
}
