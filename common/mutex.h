// A plain, non-recursive mutex with four operations. Each reports 1 on success
// and 0 on failure; callers check and log every result.
#pragma once

struct Mutex {
    void *impl;  // the standard library mutex, or null when not set up
};

int mutexInit(Mutex *mutex);
int mutexLock(Mutex *mutex);
int mutexUnlock(Mutex *mutex);
int mutexDestroy(Mutex *mutex);
