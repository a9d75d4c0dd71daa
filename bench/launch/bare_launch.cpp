// The floor of any launcher that is a program of its own: starts the command
// line it is given (one argument) with its output on a pipe, copies the pipe
// to its own standard output in 4096-byte pieces until the pipe ends, waits
// for the process and exits. Nothing else: no settings, no search, no JAR to
// extract, no log of its own. Benchmark code, not product code.
#include <windows.h>

#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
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
    std::string commandLine = argv[1];
    if (!CreateProcessA(NULL, &commandLine[0], NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL, &startup, &process))
        return 1;
    CloseHandle(writeEnd);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    char buffer[4096];
    DWORD received, written;
    while (ReadFile(readEnd, buffer, sizeof buffer, &received, NULL) && received > 0)
        WriteFile(out, buffer, received, &written, NULL);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);
    return 0;
}
