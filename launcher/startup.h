// Start-up of a run: the program's own path split into folder and base name,
// the choice of the run mode, and the log file that takes standard output.
#pragma once

#include <stddef.h>

enum {
    EXE_DIR_CAPACITY = 33024,
    EXE_NAME_CAPACITY = 256,
};

// The program's own path, its folder (with the trailing separator; empty when
// the path has none) and its base name without the last four characters, as
// start-up split them. Read-only for the rest of the run.
struct ProgramPaths {
    const char *path;
    const char *dir;
    const char *name;
};

// Splits path into dir (up to and including the last \ or /) and name (the
// rest without its last four characters), in buffers of dirCapacity and
// nameCapacity bytes. 0 when a part does not fit its buffer; both are then
// left empty.
int splitProgramPath(const char *path, char *dir, size_t dirCapacity, char *name, size_t nameCapacity);

// 1 for installer mode: more than two arguments and argv[1] is "_installJRE_".
int isInstallerInvocation(int argc, char **argv);

// Reopens standard output onto dir joined with logName.
void redirectOutput(const char *dir, const char *logName);

// 1 when the variable QUILL_LOG is exactly 1: the console launcher then keeps
// its log file.
int consoleLogWanted();

// Points standard output at the NUL device: the diagnostics are dropped.
void silenceOutput();
