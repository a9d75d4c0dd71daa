// Start-up of a run: the program's own path split into folder and base name,
// the choice of the run mode, and the log file that takes standard output.
#pragma once

#include <stddef.h>

enum {
    EXE_DIR_CAPACITY = 33024,
    // A file name of up to 255 characters, each up to three bytes in UTF-8.
    EXE_NAME_CAPACITY = 3 * 255 + 1,
};

// The program's own path (as Windows reports it), its folder (with the
// trailing separator) and its base name without ".exe", as start-up split
// them. Read-only for the rest of the run.
struct ProgramPaths {
    const char *path;
    const char *dir;
    const char *name;
};

// Splits path into dir (up to and including the last \ or /) and name (the
// rest, without ".exe" when it ends with that in any letter case), in buffers
// of dirCapacity and nameCapacity bytes. 0 when a part does not fit its
// buffer; both are then left empty.
int splitProgramPath(const char *path, char *dir, size_t dirCapacity, char *name, size_t nameCapacity);

// The longest path GetModuleFileNameW reports, NUL included.
enum { PROGRAM_PATH_WIDE_CAPACITY = 32768 };

// This program's full path as Windows reports it (GetModuleFileNameW), in
// the process's code page, into path (capacity bytes). Never argv[0]: a
// program started by a bare name from PATH gets no folder there, and whoever
// starts it may put any text in it. 0 when the path cannot be read, is cut or
// cannot be spelled in the code page; path is then empty.
int readProgramPath(char *path, size_t capacity);

// 1 for installer mode: more than two arguments and argv[1] is "_installJRE_".
int isInstallerInvocation(int argc, char **argv);

// The installer copy's third argument on the road with administrator rights.
#define ELEVATED_INSTALLER_MARK "_elevated_"

// 1 for an installer copy started with administrator rights: installer mode
// with ELEVATED_INSTALLER_MARK as its third argument.
int isElevatedInstallerInvocation(int argc, char **argv);

// How the log file takes what is printed. An unbuffered C stream writes every
// character with a system call of its own, which made the log the largest
// cost of a usual run (some 4,000 calls for its lines); so in launcher mode
// the lines are kept in a buffer and written out, with fflush(stdout), before
// every wait: a box, the folder browser, the installer copy, a child process
// (the version probe, the Java program) and each piece of the Java program's
// output. The installer's window, whose workers log for minutes, buffers the
// same way and writes the log out at every change of its status, before
// every box and wait, with the download's progress line (at most once a
// second) and at the end: a crash loses at most the last second.
enum LogBuffering {
    LOG_UNBUFFERED,
    LOG_WRITTEN_BEFORE_WAITS,
};

enum LogOpening {
    LOG_NOT_OPENED = 0,  // the log cannot be created there (or another run has it open)
    LOG_OPENED = 1,
    LOG_AT_A_LINK = 2,   // the log's path is, or passes, a link, which is not followed
};

// Points standard output at dir joined with logName, a file created or
// emptied without following links (common/plain_path.h), that no other
// program may write while this run has it open and that the Java program does
// not inherit. When that file cannot be written (a program folder the user may
// not write, such as one under Program Files, or a log that another start of
// the program has open), or only through a link, the log goes to
// %LOCALAPPDATA%\<fallbackFolder>\<logName> instead, the folder created when
// needed, by the same rules (no link followed on the way or at the file); the first line of the log says where it is, and why it is not
// beside the program. When neither can be opened, that is one line through
// logError and standard output stays as it was (the NUL device in the console
// launcher, whose console is its user's).
void redirectOutput(const char *dir, const char *logName, const char *fallbackFolder, LogBuffering buffering);

// Installer mode's log (unbuffered): as redirectOutput, but where the
// program's folder is not a safe place for it (a link on the way, or at the
// log's own name), the log goes beside the runtime first: into installFolder
// (when installer mode accepts that folder), which is made for it without
// following links.
void redirectInstallerOutput(const char *dir, const char *logName, const char *fallbackFolder,
                             const char *installFolder);

// The other place of the log: <localAppData>\<folder>\<logName>, or
// <localAppData>\<logName> for an empty folder. 0 when localAppData is empty
// or the path does not fit capacity bytes; dest is then empty.
int formFallbackLogPath(char *dest, size_t capacity, const char *localAppData, const char *folder,
                        const char *logName);

// The second line of every log: the launcher's version and the local date and
// time, "Quill launcher 1.0.0, started 2024-03-05 14:07:09 (local time)".
// 0 when it had to be cut.
int formatStartLine(char *dest, size_t capacity, const char *version, int year, int month, int day, int hour,
                    int minute, int second);

// Prints the second line with the current local time.
void printStartLine(const char *version);

// 1 when the variable QUILL_LOG is exactly 1: the console launcher then keeps
// its log file.
int consoleLogWanted();

// Points standard output at the NUL device: the diagnostics are dropped.
void silenceOutput();
