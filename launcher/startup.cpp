#include "launcher/startup.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

#include "common/make_dirs.h"
#include "common/text.h"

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
    size_t nameLength = textCutLength(path + split, length - split, nameEnd - split);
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

// Reopens standard output onto path. 1 when the log is open; 0 with the
// system error in *error.
static int openLog(const char *path, unsigned long *error)
{
    giveStandardOutputADescriptor();
    SetLastError(0);
    if (!freopen(path, "w", stdout)) {
        *error = GetLastError();
        return 0;
    }
    // Unbuffered, so that the log is complete up to the last line even when
    // the process is ended from outside.
    setvbuf(stdout, NULL, _IONBF, 0);
    return 1;
}

int formFallbackLogPath(char *dest, size_t capacity, const char *localAppData, const char *folder,
                        const char *logName)
{
    if (capacity == 0) return 0;
    int fits = localAppData[0] != '\0' &&
               (folder[0] != '\0' ? textFormat(dest, capacity, "%s\\%s\\%s", localAppData, folder, logName)
                                  : textFormat(dest, capacity, "%s\\%s", localAppData, logName));
    if (!fits) dest[0] = '\0';
    return fits;
}

void redirectOutput(const char *dir, const char *logName, const char *fallbackFolder)
{
    char logPath[EXE_DIR_CAPACITY];
    int length = snprintf(logPath, sizeof logPath, "%s%s", dir, logName);
    // A cut path would name some other file; the log is then not redirected,
    // as when it cannot be created.
    if (length < 0 || (size_t)length >= sizeof logPath) return;
    unsigned long error = 0;
    if (openLog(logPath, &error)) {
        printf("Output redirected to %s\n", logPath);
        return;
    }
    // Beside the program it cannot be: in the user's own application data.
    char localAppData[EXE_DIR_CAPACITY];
    DWORD found = GetEnvironmentVariableA("LOCALAPPDATA", localAppData, sizeof localAppData);
    if (found == 0 || found >= sizeof localAppData) return;
    char fallbackPath[EXE_DIR_CAPACITY];
    if (!formFallbackLogPath(fallbackPath, sizeof fallbackPath, localAppData, fallbackFolder, logName)) return;
    char folders[EXE_DIR_CAPACITY];
    textCopy(folders, sizeof folders, fallbackPath);
    unsigned long fallbackError = 0;
    if (!makeDirs(folders) || !openLog(fallbackPath, &fallbackError)) return;
    printf("Output redirected to %s (%s cannot be written (0x%lx))\n", fallbackPath, logPath, error);
}

int formatStartLine(char *dest, size_t capacity, const char *version, int year, int month, int day, int hour,
                    int minute, int second)
{
    return textFormat(dest, capacity, "Quill launcher %s, started %04d-%02d-%02d %02d:%02d:%02d (local time)", version,
                      year, month, day, hour, minute, second);
}

void printStartLine(const char *version)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char line[256];
    formatStartLine(line, sizeof line, version, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                    now.wSecond);
    printf("%s\n", line);
}
