// Process-wide state of one run: the program's own path split into folder and
// base name, the run mode, and installPath, whose meaning changes as the run
// goes on (install folder, runtime folder, then the quoted javaw.exe command
// line). All of it is written on the main thread only.
#pragma once

#include <stddef.h>

enum {
    EXE_DIR_CAPACITY = 33024,
    EXE_NAME_CAPACITY = 256,
    INSTALL_PATH_CAPACITY = 33024,  // 32,768 + 256
    // The install folder argument leaves room for "\\jre\\bin" and the NUL.
    INSTALL_FOLDER_MAX_LENGTH = 32767,
};

extern const char *exePath;
extern char exeDir[EXE_DIR_CAPACITY];
extern char exeName[EXE_NAME_CAPACITY];
extern int installMode;
extern char installPath[INSTALL_PATH_CAPACITY];

// Splits path into exeDir (up to and including the last \ or /) and exeName
// (the rest without its last four characters). 0 when a part does not fit its
// buffer; both are then left empty.
int splitProgramPath(const char *path);

// 1 for installer mode: more than two arguments and argv[1] is "_installJRE_".
int isInstallerInvocation(int argc, char **argv);

// Reopens standard output onto exeDir joined with logName.
void redirectOutput(const char *logName);

int runLauncher(int argc, char **argv);
