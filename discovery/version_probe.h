// Learning the version of a runtime found without one: its java_version file,
// the release file of its home, or what its javaw prints for -version, read
// under a time limit (per read, and 5 s or 64 KiB in all).
#pragma once

#include <windows.h>

#include "common/mutex.h"

// Shared by the probe and one reader thread; refilled before each read. While
// a reader runs, only done is touched by both, under lock.
struct PipeRead {
    HANDLE pipe;          // read end of the child's output pipe
    unsigned char *buffer;
    DWORD size;           // bytes to ask for
    DWORD *bytesRead;     // where the reader stores the count
    Mutex *lock;          // guards done
    int done;             // set to 1 once the read has returned
};

// The reader thread's body: one blocking read, then done = 1. Its result is
// the read's success flag. The argument is a PipeRead.
int jreReadPipe(void *record);

// folder is a heap string naming a folder that holds javaw.exe. Learns the
// version and adds the runtime through the candidate slot. 1 when the list
// kept folder as an entry's javawDir; 0 otherwise, and the caller releases it.
int jreProbe(char *folder);
