#include "launcher/startup.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdio.h>
#include <string.h>

#include "common/console_mode.h"
#include "common/environment.h"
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

// Points standard output at a new, empty file at path that other programs may
// read but not write while this run has it: a second start of the same
// program (the second start of a single-instance application above all)
// cannot truncate the log of the run that is writing it, and takes the other
// place of the log instead. The Java program does not inherit the handle. 1
// when standard output is the log now; 0 with the system error in *error.
static int openLog(const char *path, LogBuffering buffering, unsigned long *error)
{
    SetLastError(0);
    FILE *log = _fsopen(path, "w", _SH_DENYWR);
    if (!log) {
        *error = GetLastError() ? GetLastError() : ERROR_OPEN_FAILED;
        return 0;
    }
    fflush(stdout);
    int moved = _fileno(stdout) >= 0 && _dup2(_fileno(log), _fileno(stdout)) == 0;
    DWORD dupError = moved ? 0 : GetLastError();
    fclose(log);
    if (!moved) {
        *error = dupError ? dupError : ERROR_OPEN_FAILED;
        return 0;
    }
    SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))), HANDLE_FLAG_INHERIT, 0);
    // Unbuffered, the log is complete up to the last line even when the
    // process is ended from outside; buffered, up to the last wait.
    if (buffering == LOG_UNBUFFERED) setvbuf(stdout, NULL, _IONBF, 0);
    else setvbuf(stdout, NULL, _IOFBF, 64 * 1024);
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

int consoleLogWanted()
{
    char value[4];
    DWORD length = readEnvironmentVariable("QUILL_LOG", value, sizeof value);
    return length == 1 && value[0] == '1';
}

void silenceOutput()
{
    giveStandardOutputADescriptor();
    freopen("NUL", "w", stdout);
}

// Opens the log's other place, %LOCALAPPDATA%\<fallbackFolder>\<logName>, the
// folders created when needed. 1 when standard output is the log now, its
// path in fallbackPath; 0 with the system error in *error (fallbackPath is
// empty when the place cannot even be named).
static int openFallbackLog(const char *logName, const char *fallbackFolder, LogBuffering buffering,
                           char *fallbackPath, size_t capacity, unsigned long *error)
{
    fallbackPath[0] = '\0';
    char localAppData[EXE_DIR_CAPACITY];
    DWORD found = readEnvironmentVariable("LOCALAPPDATA", localAppData, sizeof localAppData);
    if (found == 0 || found >= sizeof localAppData) return 0;
    if (!formFallbackLogPath(fallbackPath, capacity, localAppData, fallbackFolder, logName)) return 0;
    // A folder that cannot be made is logged by makeDirs; opening the file
    // then fails with the system's own reason.
    char folders[EXE_DIR_CAPACITY];
    textCopy(folders, sizeof folders, fallbackPath);
    makeDirs(folders);
    return openLog(fallbackPath, buffering, error);
}

void redirectOutput(const char *dir, const char *logName, const char *fallbackFolder, LogBuffering buffering)
{
    char logPath[EXE_DIR_CAPACITY];
    int length = snprintf(logPath, sizeof logPath, "%s%s", dir, logName);
    // A cut path would name some other file; the log is then not redirected,
    // as when it cannot be created.
    if (length < 0 || (size_t)length >= sizeof logPath) return;
    // The console launcher's standard output is its user's console, which no
    // line of the launcher's may reach, the log's or a failure's.
    if (isConsoleLauncher()) silenceOutput();
    giveStandardOutputADescriptor();
    unsigned long error = 0;
    if (openLog(logPath, buffering, &error)) {
        printf("Output redirected to %s\n", logPath);
        return;
    }
    // Beside the program it cannot be: in the user's own application data.
    char fallbackPath[EXE_DIR_CAPACITY];
    unsigned long fallbackError = 0;
    if (openFallbackLog(logName, fallbackFolder, buffering, fallbackPath, sizeof fallbackPath, &fallbackError)) {
        printf("Output redirected to %s (%s cannot be written (0x%lx))\n", fallbackPath, logPath, error);
        return;
    }
    if (fallbackPath[0] == '\0') {
        logError("The log %s cannot be opened (0x%lx)!\n", logPath, error);
    } else {
        logError("The log %s cannot be opened (0x%lx), nor %s (0x%lx)!\n", logPath, error, fallbackPath,
                 fallbackError);
    }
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
