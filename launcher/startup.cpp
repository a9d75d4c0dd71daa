#include "launcher/startup.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "common/console_mode.h"
#include "common/environment.h"
#include "common/make_dirs.h"
#include "common/plain_path.h"
#include "common/text.h"
#include "launcher/install_folder.h"

// "The create operation stopped after reaching a symbolic link": the system's
// own code for a link that is not followed (not in every SDK's headers).
#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif

int splitProgramPath(const char *path, char *dir, size_t dirCapacity, char *name, size_t nameCapacity)
{
    dir[0] = '\0';
    name[0] = '\0';
    size_t length = strlen(path);
    size_t split = 0;
    for (size_t i = 0; i < length; i++) {
        if (path[i] == '\\' || path[i] == '/') split = i + 1;
    }
    // Only a name ending in ".exe" (any letter case) loses it: "mytool"
    // stays "mytool", and ".exe" alone is a name of its own.
    size_t nameLength = length - split;
    if (nameLength > 4 && _stricmp(path + length - 4, ".exe") == 0) nameLength -= 4;
    if (split >= dirCapacity || nameLength >= nameCapacity) return 0;
    memcpy(dir, path, split);
    dir[split] = '\0';
    memcpy(name, path + split, nameLength);
    name[nameLength] = '\0';
    return 1;
}

int readProgramPath(char *path, size_t capacity)
{
    static wchar_t wide[PROGRAM_PATH_WIDE_CAPACITY];
    path[0] = '\0';
    DWORD units = GetModuleFileNameW(nullptr, wide, PROGRAM_PATH_WIDE_CAPACITY);
    // A full buffer means the path was cut (the system then says so only on
    // some versions).
    if (units == 0 || units >= PROGRAM_PATH_WIDE_CAPACITY) return 0;
    // The file functions take the path in the process's code page (UTF-8 by
    // the manifest): a path it cannot spell whole is not used.
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide, (int)units, path, (int)capacity - 1, nullptr, nullptr);
    if (bytes <= 0) {
        path[0] = '\0';
        return 0;
    }
    path[bytes] = '\0';
    if (strchr(path, '?') && !wcschr(wide, L'?')) {
        path[0] = '\0';
        return 0;
    }
    return 1;
}

int isInstallerInvocation(int argc, char **argv)
{
    return argc > 2 && strcmp(argv[1], "_installJRE_") == 0;
}

int isElevatedInstallerInvocation(int argc, char **argv)
{
    return isInstallerInvocation(argc, argv) && argc > 3 && strcmp(argv[3], ELEVATED_INSTALLER_MARK) == 0;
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

// Makes the open file standard output's descriptor, in text mode as a
// stream opened with "w" would be, and keeps the Java program from inheriting
// it (the C runtime's copy of a handle is inheritable): a Java program still
// running after the launcher has ended would otherwise hold the log open. 0
// when it cannot be attached; the file is then closed.
static int attachStandardOutput(HANDLE file)
{
    // Standard output's descriptor first, so that the file's own cannot be
    // the one it would take.
    giveStandardOutputADescriptor();
    int fd = _open_osfhandle((intptr_t)file, _O_WRONLY | _O_TEXT);
    if (fd < 0) {
        CloseHandle(file);
        return 0;
    }
    fflush(stdout);
    int target = _fileno(stdout);
    int attached = target >= 0 && _dup2(fd, target) == 0;
    _close(fd);
    if (!attached) return 0;
    _setmode(target, _O_TEXT);
    SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(target)), HANDLE_FLAG_INHERIT, 0);
    return 1;
}

// Points standard output at the file at path, created or emptied, which other
// programs may read but not write while this run has it: a second start of
// the same program (the second start of a single-instance application above
// all) cannot empty the log of the run that is writing it, and takes the
// other place of the log instead. Wherever it is, never through a link: a
// program started with more rights than the folder's owner has (the
// installer copy an administrator approved, writing into the profile of the
// user who started it) would otherwise write (and first empty) whatever file
// the link leads to. A LogOpening, with the system error in *error (for a
// link, ERROR_STOPPED_ON_SYMLINK).
static int openLog(const char *path, LogBuffering buffering, unsigned long *error)
{
    int kind = PATH_MISSING;
    DWORD failure = 0;
    HANDLE file = rewritePlainFile(path, FILE_SHARE_READ, &kind, &failure);
    if (file == INVALID_HANDLE_VALUE) {
        if (kind == PATH_LINK) {
            *error = ERROR_STOPPED_ON_SYMLINK;
            return LOG_AT_A_LINK;
        }
        *error = failure ? failure : ERROR_OPEN_FAILED;
        return LOG_NOT_OPENED;
    }
    if (!attachStandardOutput(file)) {
        *error = GetLastError() ? GetLastError() : ERROR_OPEN_FAILED;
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

// Why the log is not beside the program, for the first line of the log.
static void describeFailure(char *dest, size_t capacity, const char *logPath, int opening, unsigned long error)
{
    if (opening == LOG_AT_A_LINK) textFormat(dest, capacity, "%s is reached through a link, which is not followed", logPath);
    else textFormat(dest, capacity, "%s cannot be written (0x%lx)", logPath, error);
}

// The place a log was last tried at and why it did not open there, for the
// one line that says the log could not be opened anywhere.
struct LastTry {
    char path[EXE_DIR_CAPACITY];
    unsigned long error;
};

// Opens the log's other place, %LOCALAPPDATA%\<fallbackFolder>\<logName>, the
// folders created when needed. 1 when standard output is the log now; 0
// otherwise, with the place and the system error in *tried when the place
// could be named at all.
static int openFallbackLog(const char *logName, const char *fallbackFolder, LogBuffering buffering, const char *why,
                           LastTry *tried)
{
    char localAppData[EXE_DIR_CAPACITY];
    DWORD found = readEnvironmentVariable("LOCALAPPDATA", localAppData, sizeof localAppData);
    if (found == 0 || found >= sizeof localAppData) return 0;
    char fallbackPath[EXE_DIR_CAPACITY];
    if (!formFallbackLogPath(fallbackPath, sizeof fallbackPath, localAppData, fallbackFolder, logName)) return 0;
    // A folder that cannot be made, or a link on the way, is logged by
    // makeDirsWithoutLinks; the log is then not opened there.
    char folders[EXE_DIR_CAPACITY];
    textCopy(folders, sizeof folders, fallbackPath);
    int made = makeDirsWithoutLinks(folders);
    unsigned long error = made == MAKE_DIRS_LINK ? ERROR_STOPPED_ON_SYMLINK : ERROR_PATH_NOT_FOUND;
    int opening = made == MAKE_DIRS_OK ? openLog(fallbackPath, buffering, &error) : LOG_NOT_OPENED;
    if (opening != LOG_OPENED) {
        textCopy(tried->path, sizeof tried->path, fallbackPath);
        tried->error = error;
        return 0;
    }
    printf("Output redirected to %s (%s)\n", fallbackPath, why);
    return 1;
}

// The log beside the runtime, in installFolder (when installer mode accepts
// that folder), made for it without following links. 1 when standard output
// is the log now; 0 otherwise, with the place and the error in *tried when
// it was tried.
static int openLogBesideRuntime(const char *installFolder, const char *logName, LogBuffering buffering,
                                const char *why, LastTry *tried)
{
    char reason[INSTALL_FOLDER_REASON_CAPACITY];
    char folder[INSTALL_FOLDER_MAX_BYTES + 2];
    char besideRuntime[sizeof folder + EXE_NAME_CAPACITY];
    if (!checkInstallFolder(installFolder, reason, sizeof reason) || !textCopy(folder, sizeof folder, installFolder) ||
        !(textEndsWith(folder, '\\') || textAppend(folder, sizeof folder, "\\")) ||
        !textFormat(besideRuntime, sizeof besideRuntime, "%s%s", folder, logName))
        return 0;
    unsigned long error = 0;
    int made = makeDirsWithoutLinks(folder);
    int opening = made == MAKE_DIRS_OK ? openLog(besideRuntime, buffering, &error) : LOG_NOT_OPENED;
    if (opening != LOG_OPENED) {
        // makeDirsWithoutLinks has logged the folder it stopped at.
        if (made == MAKE_DIRS_LINK) error = ERROR_STOPPED_ON_SYMLINK;
        else if (made != MAKE_DIRS_OK) error = ERROR_PATH_NOT_FOUND;
        textCopy(tried->path, sizeof tried->path, besideRuntime);
        tried->error = error;
        return 0;
    }
    printf("Output redirected to %s (%s)\n", besideRuntime, why);
    return 1;
}

// The log beside the program, else (with an install folder, where a link is
// in the way) beside the runtime, else in the user's own application data;
// where none of them opens, one line through logError names the first place
// and the last one tried.
static void redirectTo(const char *dir, const char *logName, const char *fallbackFolder, LogBuffering buffering,
                       const char *installFolder)
{
    // The console launcher's standard output is its user's console, which no
    // line of the launcher's may reach, the log's or a failure's.
    if (isConsoleLauncher()) silenceOutput();
    char logPath[EXE_DIR_CAPACITY];
    int length = snprintf(logPath, sizeof logPath, "%s%s", dir, logName);
    // A cut path would name some other file; the log is then not redirected.
    if (length < 0 || (size_t)length >= sizeof logPath) return;
    unsigned long error = 0;
    int opening = openLog(logPath, buffering, &error);
    if (opening == LOG_OPENED) {
        printf("Output redirected to %s\n", logPath);
        return;
    }
    char why[EXE_DIR_CAPACITY + 64];
    describeFailure(why, sizeof why, logPath, opening, error);
    static LastTry tried;
    tried.path[0] = '\0';
    tried.error = 0;
    // The program's folder is not a safe place for the installer's log: it
    // goes beside the runtime first.
    if (installFolder && opening == LOG_AT_A_LINK &&
        openLogBesideRuntime(installFolder, logName, buffering, why, &tried))
        return;
    // Beside the program it cannot be: in the user's own application data.
    if (openFallbackLog(logName, fallbackFolder, buffering, why, &tried)) return;
    if (tried.path[0] == '\0') {
        logError("The log %s cannot be opened (0x%lx)!\n", logPath, error);
    } else {
        logError("The log %s cannot be opened (0x%lx), nor %s (0x%lx)!\n", logPath, error, tried.path, tried.error);
    }
}

void redirectOutput(const char *dir, const char *logName, const char *fallbackFolder, LogBuffering buffering)
{
    redirectTo(dir, logName, fallbackFolder, buffering, nullptr);
}

void redirectInstallerOutput(const char *dir, const char *logName, const char *fallbackFolder,
                             const char *installFolder)
{
    // Buffered as in launcher mode: the window writes the log out at every
    // change of its status and the download's progress line at most once a
    // second, besides every box and wait and the program's end.
    redirectTo(dir, logName, fallbackFolder, LOG_WRITTEN_BEFORE_WAITS, installFolder);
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
