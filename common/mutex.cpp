/*
 * Keeps a heap-allocated std::mutex behind an untyped pointer; a null pointer marks one not set
 * up, which lock, unlock and destroy answer with 0.
 */
#include "common/mutex.h"

#include <mutex>
#include <new>
#include <system_error>

int mutexInit(Mutex *mutex)
{
    if (!mutex) return 0;
    mutex->impl = new (std::nothrow) std::mutex();
    return mutex->impl != nullptr;
}

int mutexLock(Mutex *mutex)
{
    if (!mutex || !mutex->impl) return 0;
    try {
        static_cast<std::mutex *>(mutex->impl)->lock();
    } catch (const std::system_error &) {
        // The standard library reports a failed lock by throwing; here it becomes a 0.
        return 0;
    }
    return 1;
}

int mutexUnlock(Mutex *mutex)
{
    if (!mutex || !mutex->impl) return 0;
    static_cast<std::mutex *>(mutex->impl)->unlock();
    return 1;
}

int mutexDestroy(Mutex *mutex)
{
    if (!mutex || !mutex->impl) return 0;
    delete static_cast<std::mutex *>(mutex->impl);
    // Nulled so that a second destroy returns 0 instead of deleting twice.
    mutex->impl = nullptr;
    return 1;
}
