/*
 * Checks the thread and mutex wrappers and the bounded text helpers, whose calls report success as
 * 1 and failure as 0. Thread functions take a pointer and return an int, which the test receives
 * through the join. The cases also cover handles that are not held or not set up, where the calls
 * must fail.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "common/mutex.h"
#include "common/thread.h"
#include "common/text.h"

namespace {

// The number travels in the pointer value itself, so no storage has to outlive the call.
int returnArgument(void *argument)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(argument));
}

struct Counter {
    Mutex mutex;
    int value;
};

// A failed lock or unlock ends the loop with 0, which the joining test sees as the exit code.
int addManyTimes(void *argument)
{
    Counter *counter = static_cast<Counter *>(argument);
    for (int i = 0; i < 100000; i++) {
        if (!mutexLock(&counter->mutex)) return 0;
        counter->value++;
        if (!mutexUnlock(&counter->mutex)) return 0;
    }
    return 1;
}

// At file scope because the detached thread may still read it after its test has returned.
volatile LONG releaseSleeper = 0;

int sleepUntilReleased(void *)
{
    while (!releaseSleeper) Sleep(1);
    return 7;
}

}  // namespace

TEST(Thread, JoinYieldsTheStartFunctionsResult)
{
    Thread thread;
    ASSERT_EQ(1, threadCreate(&thread, returnArgument, reinterpret_cast<void *>(42)));
    EXPECT_EQ(1, threadIsHeld(&thread));
    int exitCode = -1;
    ASSERT_EQ(1, threadJoin(&thread, &exitCode));
    EXPECT_EQ(42, exitCode);
    EXPECT_EQ(0, threadIsHeld(&thread));
}

TEST(Thread, JoiningAThreadThatIsNotHeldFails)
{
    Thread thread = {nullptr};
    int exitCode = 5;
    EXPECT_EQ(0, threadJoin(&thread, &exitCode));
    // A failed join leaves the caller's exit code untouched.
    EXPECT_EQ(5, exitCode);
    ASSERT_EQ(1, threadCreate(&thread, returnArgument, nullptr));
    ASSERT_EQ(1, threadJoin(&thread, &exitCode));
    EXPECT_EQ(0, threadJoin(&thread, &exitCode)) << "a second join of the same thread";
}

TEST(Thread, DetachedThreadIsNoLongerHeldAndKeepsRunning)
{
    Thread thread;
    releaseSleeper = 0;
    ASSERT_EQ(1, threadCreate(&thread, sleepUntilReleased, nullptr));
    ASSERT_EQ(1, threadDetach(&thread));
    EXPECT_EQ(0, threadIsHeld(&thread));
    int exitCode;
    EXPECT_EQ(0, threadJoin(&thread, &exitCode));
    // Released only now, so the thread is still running during the detach and the refused join.
    InterlockedExchange(&releaseSleeper, 1);
}

TEST(Mutex, GuardsACounterAcrossThreads)
{
    Counter counter;
    ASSERT_EQ(1, mutexInit(&counter.mutex));
    counter.value = 0;
    Thread threads[4];
    for (Thread &t : threads) ASSERT_EQ(1, threadCreate(&t, addManyTimes, &counter));
    // Every thread is joined before the total is read and before counter, a local they all use,
    // goes away.
    for (Thread &t : threads) {
        int exitCode = 0;
        ASSERT_EQ(1, threadJoin(&t, &exitCode));
        EXPECT_EQ(1, exitCode);
    }
    // 4 threads times 100000 increments; unguarded increments could overwrite each other and fall
    // short.
    EXPECT_EQ(400000, counter.value);
    EXPECT_EQ(1, mutexDestroy(&counter.mutex));
}

TEST(Mutex, OperationsOnAMutexNotSetUpFail)
{
    Mutex mutex = {nullptr};
    EXPECT_EQ(0, mutexLock(&mutex));
    EXPECT_EQ(0, mutexUnlock(&mutex));
    EXPECT_EQ(0, mutexDestroy(&mutex));
    ASSERT_EQ(1, mutexInit(&mutex));
    ASSERT_EQ(1, mutexDestroy(&mutex));
    EXPECT_EQ(0, mutexLock(&mutex)) << "after tear-down";
}

TEST(Text, CopyAppendFormatReportWhetherTheResultFit)
{
    char buffer[8];
    EXPECT_EQ(1, textCopy(buffer, sizeof buffer, "1234567"));
    EXPECT_STREQ("1234567", buffer);
    // Eight bytes hold seven characters and the NUL, so the eighth character is dropped and 0
    // reported.
    EXPECT_EQ(0, textCopy(buffer, sizeof buffer, "12345678"));
    EXPECT_STREQ("1234567", buffer);
    EXPECT_EQ(1, textCopy(buffer, sizeof buffer, "ab"));
    EXPECT_EQ(1, textAppend(buffer, sizeof buffer, "cd"));
    // After "abcd" three characters still fit: "efg" is kept.
    EXPECT_EQ(0, textAppend(buffer, sizeof buffer, "efgh"));
    EXPECT_STREQ("abcdefg", buffer);
    EXPECT_EQ(0, textFormat(buffer, sizeof buffer, "%d", 123456789));
    EXPECT_STREQ("1234567", buffer);
    EXPECT_EQ(1, textFormat(buffer, sizeof buffer, "%s-%d", "x", 5));
    EXPECT_EQ(1, textAppendFormat(buffer, sizeof buffer, "%c", '!'));
    EXPECT_STREQ("x-5!", buffer);
    EXPECT_EQ(1, textEndsWith("C:\\", '\\'));
    EXPECT_EQ(0, textEndsWith("", '\\'));
    EXPECT_EQ(0, textEndsWith("C:", '\\'));
}
