// One instance at a time (setting 22, single). The first launcher of a name
// holds a small named shared memory block in the session's namespace, named
// after the user and the name, and writes into it the process id of its Java
// program while that runs. A later start that finds the block does not start
// Java: it brings that program's main window to the foreground and ends.
//
// The block exists while a handle to it is open. The handle is not inherited
// by the Java program, so the name is free again as soon as the first
// launcher ends, however it ends (a crashed or killed launcher included).
#pragma once

#include <windows.h>

#include <stddef.h>

enum {
    // "Local\Quill-" and 64 hexadecimal digits, NUL included.
    INSTANCE_OBJECT_NAME_CAPACITY = 80,
};

enum InstanceClaim {
    INSTANCE_FIRST = 0,        // this run holds the name now
    INSTANCE_ALREADY_RUNNING,  // another run holds it
    INSTANCE_UNAVAILABLE,      // the block cannot be had (logged): run without it
    INSTANCE_UNTRUSTED,        // a block of the name is another account's (logged): run without it
};

struct InstanceLock {
    HANDLE mapping;           // null when not held
    volatile LONG *programId;  // the Java program's process id, 0 while none runs
};

// The object name for a user (the text form of the user's SID) and a name:
// "Local\Quill-" followed by the SHA-256 of "<sid>\n<name>" in hexadecimal, so
// that any name fits and no two users or names share one. 0 after a logged
// failure of the hashing.
int formInstanceObjectName(const char *userSid, const char *name, char out[INSTANCE_OBJECT_NAME_CAPACITY]);

// Takes the name for this run, with a block owned by the user and open to
// the user only (with SYSTEM and Administrators), or finds that another run
// holds it: a block whose owner is the user; then *runningProgramId is the
// process id that run published (0 while it has not started Java).
int claimInstance(InstanceLock *lock, const char *objectName, DWORD *runningProgramId);

// 1 when processId, read from a block of the name, is a running Java
// runtime (java.exe or javaw.exe) of this user: only then does a second start
// trust the block. 0 with the reason in why otherwise (the name is then
// free for anyone to take first, and the run goes on without it).
int judgeRunningProgram(DWORD processId, char *why, size_t capacity);

// Publishes the Java program's process id (0: none runs now) in a held block.
void publishProgramId(InstanceLock *lock, DWORD processId);

// Gives the name up; nothing happens for a lock not held.
void releaseInstance(InstanceLock *lock);

// The first visible top-level window without owner of process processId (a
// Java program's main frame), or null.
HWND findMainWindow(DWORD processId);

// The process-wide use, for the application name given (empty: the setting
// is off, and all of these do nothing).
//
// 1 when this run may go on. 0 when another run of the name holds it and its
// Java program passes judgeRunningProgram: that is logged, its program's main
// window is brought to the foreground, and the run ends with 0 without
// starting Java.
int singleInstanceStart(const char *name);

// Publishes the running Java program's process id (0 once it has ended).
void singleInstancePublish(DWORD processId);

// Frees the name at the end of the run.
void singleInstanceEnd();
