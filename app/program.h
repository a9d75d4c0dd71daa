// Process-wide state of one run: the program's own path split into folder and
// base name, the run mode, the settings, and installPath, whose meaning
// changes as the run goes on (install folder, runtime folder, then the quoted
// javaw.exe command line). All of it is written on the main thread only; the
// rest of the program is handed what it needs of it.
#pragma once

#include <stddef.h>

#include "launcher/config.h"
#include "launcher/startup.h"

enum {
    INSTALL_PATH_CAPACITY = 33024,  // 32,768 + 256
};

extern const char *exePath;
extern char exeDir[EXE_DIR_CAPACITY];
extern char exeName[EXE_NAME_CAPACITY];
extern int installMode;
extern char installPath[INSTALL_PATH_CAPACITY];
extern LaunchConfig config;
