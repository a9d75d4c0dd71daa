/*
 * Runs a caller's function on a std::thread and keeps its int result in a heap record that the
 * handle's impl points to. threadCreate makes the record, the new thread writes the result into
 * it, and threadJoin reads and frees it. A successful join or detach empties the handle, so a
 * second one returns 0.
 */
#include "common/thread.h"

#include <new>
#include <system_error>
#include <thread>

namespace {

struct ThreadRecord {
    std::thread thread;
    ThreadStart start;
    void *argument;
    int result;
};

void threadBody(ThreadRecord *record)
{
    record->result = record->start(record->argument);
}

}  // namespace

int threadCreate(Thread *thread, ThreadStart start, void *argument)
{
    if (!thread || !start) return 0;
    thread->impl = nullptr;
    ThreadRecord *record = new (std::nothrow) ThreadRecord();
    if (!record) return 0;
    record->start = start;
    record->argument = argument;
    record->result = 0;
    try {
        // The new thread may read the record at once, so start and argument have to be set before
        // this line.
        record->thread = std::thread(threadBody, record);
    } catch (const std::system_error &) {
        delete record;
        return 0;
    }
    thread->impl = record;
    return 1;
}

int threadJoin(Thread *thread, int *exitCode)
{
    if (!thread || !thread->impl) return 0;
    ThreadRecord *record = static_cast<ThreadRecord *>(thread->impl);
    try {
        record->thread.join();
    } catch (const std::system_error &) {
        return 0;
    }
    // join has returned, so threadBody's write is finished and the record can be read and freed.
    if (exitCode) *exitCode = record->result;
    delete record;
    thread->impl = nullptr;
    return 1;
}

int threadDetach(Thread *thread)
{
    if (!thread || !thread->impl) return 0;
    ThreadRecord *record = static_cast<ThreadRecord *>(thread->impl);
    // A detached thread's record would be read by nobody; it is left to the
    // process's end rather than freed under the running thread.
    try {
        record->thread.detach();
    } catch (const std::system_error &) {
        return 0;
    }
    thread->impl = nullptr;
    return 1;
}

int threadIsHeld(const Thread *thread)
{
    return thread && thread->impl;
}
