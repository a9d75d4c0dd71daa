// A worker thread started from a function with one pointer-sized argument that
// returns an int. Joining waits without a time limit and yields that int.
#pragma once

typedef int (*ThreadStart)(void *argument);

struct Thread {
    void *impl;  // the running thread's record, or null when no thread is held
};

// 1 when the thread runs, 0 when it could not be started (nothing is held then).
int threadCreate(Thread *thread, ThreadStart start, void *argument);

// 1 after the thread has ended, with its result in *exitCode; 0 when no thread
// is held or the join fails. A joined thread is no longer held.
int threadJoin(Thread *thread, int *exitCode);

// Gives up a thread that may still be running: it is no longer held, and its
// small bookkeeping record stays allocated until the process ends, since nobody
// can tell when the thread is done with it. Whatever the thread uses must
// outlive it as well.
int threadDetach(Thread *thread);

// 1 while a thread is held (started and neither joined nor detached).
int threadIsHeld(const Thread *thread);
