#include "launcher/startup.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdio.h>
#include <string.h>

#include "common/console_mode.h"

int splitProgramPath(const char *path, char *dir, size_t dirCapacity, char *name, size_t nameCapacity)
{
    dir[0] = '\0';
    name[0] = '\0';
    size_t length = strlen(path);
    size_t split = 0;
    for (size_t i = 0; i < length; i++) {
        if (path[i] == '\\' || path[i] == '/') split = i + 1;
    }
    // The base name loses the last four characters (".exe") even when the
    // name has no extension; it never reaches back into the folder part.
    size_t nameEnd = length >= 4 && length - 4 > split ? length - 4 : split;
    size_t nameLength = nameEnd - split;
    if (split >= dirCapacity || nameLength >= nameCapacity) return 0;
    memcpy(dir, path, split);
    dir[split] = '\0';
    memcpy(name, path + split, nameLength);
    name[nameLength] = '\0';
    return 1;
}

int isInstallerInvocation(int argc, char **argv)
{
    return argc > 2 && strcmp(argv[1], "_installJRE_") == 0;
}

// A program started without standard handles (from Explorer, or elevated
// through the shell) has no descriptor behind stdout, and a C runtime may
// refuse to reopen such a stream (Wine's msvcrt does). Descriptor 1 is pointed
// at the NUL device first, so that the reopen has something to replace.
static void giveStandardOutputADescriptor()
{
    if (_fileno(stdout) >= 0) return;
    int fd = _open("NUL", _O_WRONLY);
    if (fd < 0) return;
    if (fd != 1) {
        _dup2(fd, 1);
        _close(fd);
    }
    stdout->_file = 1;
}

// Points standard output at a new, empty file at path that other programs may
// read but not write while this run has it: a second start of the same
// program (the second start of a single-instance application above all)
// cannot truncate the log of the run that is writing it, and then keeps its
// standard output as it was. The Java program does not inherit the handle. 1
// when standard output is the log now; 0 with the system error in
// GetLastError.
static int openLogExclusively(const char *path)
{
    FILE *log = _fsopen(path, "w", _SH_DENYWR);
    if (!log) {
        if (GetLastError() == 0) SetLastError(ERROR_OPEN_FAILED);
        return 0;
    }
    fflush(stdout);
    int moved = _dup2(_fileno(log), _fileno(stdout)) == 0;
    DWORD error = moved ? 0 : GetLastError();
    fclose(log);
    if (!moved) {
        SetLastError(error ? error : ERROR_OPEN_FAILED);
        return 0;
    }
    SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))), HANDLE_FLAG_INHERIT, 0);
    return 1;
}

int consoleLogWanted()
{
    char value[4];
    DWORD length = GetEnvironmentVariableA("QUILL_LOG", value, sizeof value);
    return length == 1 && value[0] == '1';
}

void silenceOutput()
{
    giveStandardOutputADescriptor();
    freopen("NUL", "w", stdout);
}

void redirectOutput(const char *dir, const char *logName)
{
    char logPath[EXE_DIR_CAPACITY];
    int length = snprintf(logPath, sizeof logPath, "%s%s", dir, logName);
    // A cut path would name some other file; the log is then not redirected,
    // as when it cannot be created.
    if (length < 0 || (size_t)length >= sizeof logPath) return;
    giveStandardOutputADescriptor();
    if (!openLogExclusively(logPath)) {
        DWORD error = GetLastError();
        // The console launcher's standard output is its user's console.
        if (isConsoleLauncher()) silenceOutput();
        logError("The log %s cannot be opened (0x%lx)!\n", logPath, (unsigned long)error);
        return;
    }
    // Unbuffered, so that the log is complete up to the last line even when
    // the process is ended from outside.
    setvbuf(stdout, NULL, _IONBF, 0);
    printf("Output redirected to %s\n", logPath);
}
