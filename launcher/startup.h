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

enum LogOpening {
    LOG_NOT_OPENED = 0,  // the log cannot be created; standard output stays as it was
    LOG_OPENED = 1,
    LOG_AT_A_LINK = 2,   // the log's path is, or passes, a link, which is not followed
};

// Points standard output at dir joined with logName, a file created or
// emptied without following links (common/plain_path.h), and logs "Output
// redirected to <path>" as its first line. A LogOpening.
int redirectOutput(const char *dir, const char *logName);

// Installer mode's log: beside the program as redirectOutput makes it, or,
// where the program's folder is not a safe place for it (a link on the way,
// or at the log's own name), beside the runtime: in installFolder (when
// installer mode accepts that folder), which is made for it without
// following links.
void redirectInstallerOutput(const char *dir, const char *logName, const char *installFolder);
