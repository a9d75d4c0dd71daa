#include "launcher/startup.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

#include <windows.h>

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

int redirectOutput(const char *dir, const char *logName)
{
    char logPath[EXE_DIR_CAPACITY];
    int length = snprintf(logPath, sizeof logPath, "%s%s", dir, logName);
    // A cut path would name some other file; the log is then not redirected,
    // as when it cannot be created.
    if (length < 0 || (size_t)length >= sizeof logPath) return LOG_NOT_OPENED;
    // Never through a link: a program started with more rights than the
    // folder's owner has would otherwise write (and first empty) whatever
    // file the link leads to.
    int kind = PATH_MISSING;
    DWORD error = 0;
    HANDLE file = rewritePlainFile(logPath, FILE_SHARE_READ | FILE_SHARE_WRITE, &kind, &error);
    if (file == INVALID_HANDLE_VALUE) return kind == PATH_LINK ? LOG_AT_A_LINK : LOG_NOT_OPENED;
    if (!attachStandardOutput(file)) return LOG_NOT_OPENED;
    // Unbuffered, so that the log is complete up to the last line even when
    // the process is ended from outside.
    setvbuf(stdout, NULL, _IONBF, 0);
    printf("Output redirected to %s\n", logPath);
    return LOG_OPENED;
}

void redirectInstallerOutput(const char *dir, const char *logName, const char *installFolder)
{
    if (redirectOutput(dir, logName) != LOG_AT_A_LINK) return;
    // The program's folder is not a safe place for the log: the log goes
    // beside the runtime, into the install folder, made for it without
    // following links, provided that installer mode accepts that folder at
    // all.
    char reason[INSTALL_FOLDER_REASON_CAPACITY];
    char folder[INSTALL_FOLDER_MAX_LENGTH + 2];
    if (!checkInstallFolder(installFolder, reason, sizeof reason) || !textCopy(folder, sizeof folder, installFolder) ||
        (!textEndsWith(folder, '\\') && !textAppend(folder, sizeof folder, "\\")))
        return;
    if (makeDirsWithoutLinks(folder) != MAKE_DIRS_OK) return;
    if (redirectOutput(folder, logName) == LOG_OPENED)
        printf("The log beside the program (%s%s) would pass a link; it is kept beside the runtime.\n", dir,
               logName);
}
