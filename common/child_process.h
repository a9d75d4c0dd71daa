// Starting a program whose standard output and standard error both go into one
// pipe that we read, with no standard input and no console window: the Java
// program itself, and a runtime asked for its version.
#pragma once

#include <windows.h>

enum ChildStartResult {
    CHILD_STARTED = 0,
    CHILD_ERR_PIPE,         // the pipe cannot be created
    CHILD_ERR_HANDLE_INFO,  // the pipe's read end cannot be kept from the child
    CHILD_ERR_PROCESS,      // the process cannot be created
};

struct PipedChild {
    HANDLE output;   // the pipe's read end; the caller reads and closes it
    HANDLE process;  // the caller closes both handles
    HANDLE thread;
    DWORD processId;
    DWORD error;     // the system error code of the step that failed
};

// Starts commandLine (its first token names the program; CreateProcessA may
// write into the buffer) in folder, or in our current folder when folder is
// null. Only the child keeps the pipe's write end, so the pipe reports its
// end once the child and whatever inherited the handle from it have closed
// it. Returns CHILD_STARTED with every handle of child set, or the failed
// step with nothing left open.
int startPipedChild(char *commandLine, const char *folder, PipedChild *child);
