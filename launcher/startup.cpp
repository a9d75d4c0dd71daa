#include "launcher/startup.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

#include "common/make_dirs.h"
#include "common/plain_path.h"
#include "common/text.h"
#include "launcher/install_folder.h"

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

// Makes the open file standard output's descriptor (1), in text mode as a
// stream opened with "w" would be. 0 when it cannot be attached; the file is
// then closed.
static int attachStandardOutput(HANDLE file)
{
    int fd = _open_osfhandle((intptr_t)file, _O_WRONLY | _O_TEXT);
    if (fd < 0) {
        CloseHandle(file);
        return 0;
    }
    giveStandardOutputADescriptor();
    fflush(stdout);
    int attached = _dup2(fd, 1) == 0;
    _close(fd);
    if (!attached) return 0;
    _setmode(1, _O_TEXT);
    return 1;
}

enum LinkRule {
    NO_LINK_FOLLOWED,  // beside the program or the runtime: folders others may have made
    LINKS_FOLLOWED,    // in the user's own application data, where only the user puts links
};

// Points standard output at the file at path, created or emptied. Beside the
// program, never through a link: a program started with more rights than the
// folder's owner has would otherwise write (and first empty) whatever file
// the link leads to. A LogOpening, with the system error in *error.
static int openLog(const char *path, int linkRule, LogBuffering buffering, unsigned long *error)
{
    int kind = PATH_MISSING;
    DWORD failure = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (linkRule == NO_LINK_FOLLOWED) {
        file = rewritePlainFile(path, FILE_SHARE_READ | FILE_SHARE_WRITE, &kind, &failure);
    } else {
        file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) failure = GetLastError();
    }
    *error = failure;
    if (file == INVALID_HANDLE_VALUE) return kind == PATH_LINK ? LOG_AT_A_LINK : LOG_NOT_OPENED;
    if (!attachStandardOutput(file)) {
        *error = GetLastError();
        return LOG_NOT_OPENED;
    }
    // Unbuffered, the log is complete up to the last line even when the
    // process is ended from outside; buffered, up to the last wait.
    if (buffering == LOG_UNBUFFERED) setvbuf(stdout, NULL, _IONBF, 0);
    else setvbuf(stdout, NULL, _IOFBF, 64 * 1024);
    return LOG_OPENED;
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

// Why the log is not beside the program, for the first line of the log.
static void describeFailure(char *dest, size_t capacity, const char *logPath, int opening, unsigned long error)
{
    if (opening == LOG_AT_A_LINK) textFormat(dest, capacity, "%s is reached through a link, which is not followed", logPath);
    else textFormat(dest, capacity, "%s cannot be written (0x%lx)", logPath, error);
}

// The log in the user's own application data, %LOCALAPPDATA%\<folder>\.
static int openFallbackLog(const char *logName, const char *fallbackFolder, LogBuffering buffering, const char *why)
{
    char localAppData[EXE_DIR_CAPACITY];
    DWORD found = GetEnvironmentVariableA("LOCALAPPDATA", localAppData, sizeof localAppData);
    if (found == 0 || found >= sizeof localAppData) return LOG_NOT_OPENED;
    char fallbackPath[EXE_DIR_CAPACITY];
    if (!formFallbackLogPath(fallbackPath, sizeof fallbackPath, localAppData, fallbackFolder, logName))
        return LOG_NOT_OPENED;
    char folders[EXE_DIR_CAPACITY];
    textCopy(folders, sizeof folders, fallbackPath);
    unsigned long error = 0;
    if (!makeDirs(folders) || openLog(fallbackPath, LINKS_FOLLOWED, buffering, &error) != LOG_OPENED) return LOG_NOT_OPENED;
    printf("Output redirected to %s (%s)\n", fallbackPath, why);
    return LOG_OPENED;
}

// The log beside the program: 1 and the first line when it is open there;
// 0 with logPath, the outcome and the error otherwise.
static int openLogBesideProgram(const char *dir, const char *logName, LogBuffering buffering, char *logPath,
                                int *opening, unsigned long *error)
{
    int length = snprintf(logPath, EXE_DIR_CAPACITY, "%s%s", dir, logName);
    // A cut path would name some other file; the log is then not redirected,
    // as when it cannot be created.
    if (length < 0 || (size_t)length >= EXE_DIR_CAPACITY) {
        *opening = LOG_NOT_OPENED;
        return -1;
    }
    *opening = openLog(logPath, NO_LINK_FOLLOWED, buffering, error);
    if (*opening != LOG_OPENED) return 0;
    printf("Output redirected to %s\n", logPath);
    return 1;
}

// The log beside the program, else (with an install folder, where a link is
// in the way) beside the runtime, else in the user's own application data.
static void redirectTo(const char *dir, const char *logName, const char *fallbackFolder, LogBuffering buffering,
                       const char *installFolder)
{
    char logPath[EXE_DIR_CAPACITY];
    int opening = LOG_NOT_OPENED;
    unsigned long error = 0;
    if (openLogBesideProgram(dir, logName, buffering, logPath, &opening, &error) != 0) return;
    char why[EXE_DIR_CAPACITY + 64];
    describeFailure(why, sizeof why, logPath, opening, error);
    if (installFolder && opening == LOG_AT_A_LINK) {
        // The program's folder is not a safe place for the log: it goes
        // beside the runtime, into the install folder, made for it without
        // following links, provided that installer mode accepts that folder
        // at all.
        char reason[INSTALL_FOLDER_REASON_CAPACITY];
        char folder[INSTALL_FOLDER_MAX_BYTES + 2];
        char besideRuntime[sizeof folder + EXE_NAME_CAPACITY];
        unsigned long besideError = 0;
        if (checkInstallFolder(installFolder, reason, sizeof reason) && textCopy(folder, sizeof folder, installFolder) &&
            (textEndsWith(folder, '\\') || textAppend(folder, sizeof folder, "\\")) &&
            textFormat(besideRuntime, sizeof besideRuntime, "%s%s", folder, logName) &&
            makeDirsWithoutLinks(folder) == MAKE_DIRS_OK &&
            openLog(besideRuntime, NO_LINK_FOLLOWED, buffering, &besideError) == LOG_OPENED) {
            printf("Output redirected to %s (%s)\n", besideRuntime, why);
            return;
        }
    }
    // Beside the program it cannot be: in the user's own application data.
    openFallbackLog(logName, fallbackFolder, buffering, why);
}

void redirectOutput(const char *dir, const char *logName, const char *fallbackFolder, LogBuffering buffering)
{
    redirectTo(dir, logName, fallbackFolder, buffering, nullptr);
}

void redirectInstallerOutput(const char *dir, const char *logName, const char *fallbackFolder,
                             const char *installFolder)
{
    // The installer's window logs from its worker threads for minutes: every
    // character goes to the file as it is printed.
    redirectTo(dir, logName, fallbackFolder, LOG_UNBUFFERED, installFolder);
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
