// The worker callback: progress events are coalesced, final events always
// arrive, and arrive after every progress message of their worker.
//
// Windows refuses PostMessage once 10,000 posted messages wait in a queue;
// Wine does not enforce that limit, so these tests cannot watch a post fail
// for a full queue. They show instead that the queue never holds more than
// one progress message per worker, so the limit cannot be reached by the
// workers' events at all.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>

#include <string>
#include <thread>
#include <vector>

#include "common/worker_events.h"
#include "ui/progress_window.h"
#include "ui/worker_messages.h"

namespace {

const int FLOOD = 100000;
const char *const NO_WINDOW = "no window could be created: the tests need a display (DISPLAY)";

// A plain window whose queue the test inspects without dispatching.
HWND makeQueueWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.lpszClassName = "QuillWorkerMessagesTest";
        RegisterClassA(&windowClass);
        registered = true;
    }
    return CreateWindowExA(0, "QuillWorkerMessagesTest", "queue", 0, 0, 0, 10, 10, NULL, NULL,
                           GetModuleHandleA(NULL), NULL);
}

// Takes every waiting worker message of hwnd off the queue, in queue order.
std::vector<UINT> drainWorkerMessages(HWND hwnd)
{
    std::vector<UINT> seen;
    MSG message;
    while (PeekMessageA(&message, hwnd, WM_DL_PROGRESS, WM_UZ_COMPLETE, PM_REMOVE)) seen.push_back(message.message);
    return seen;
}

// "WM_APP+n" numbers of the messages; a long queue shows its ends only.
std::string describe(const std::vector<UINT> &messages)
{
    if (messages.empty()) return "(none)";
    std::string text = std::to_string(messages.size()) + " messages:";
    for (size_t i = 0; i < messages.size(); i++) {
        if (i == 10 && messages.size() > 20) {
            text += " ...";
            i = messages.size() - 10;
        }
        text += " " + std::to_string(messages[i] - WM_APP);
    }
    return text;
}

struct FloodCase {
    int progressEvent;
    int finalEvent;
    UINT progressMessage;
    UINT finalMessage;
};

const FloodCase FLOOD_CASES[] = {
    {DL_PROGRESS, DL_COMPLETE, WM_DL_PROGRESS, WM_DL_COMPLETE},
    {UZ_PROGRESS, UZ_COMPLETE, WM_UZ_PROGRESS, WM_UZ_COMPLETE},
    {DL_PROGRESS, DL_FAILED, WM_DL_PROGRESS, WM_DL_FAILED},
    {DL_PROGRESS, DL_DISCONNECTED, WM_DL_PROGRESS, WM_DL_DISCONNECTED},
    {DL_PROGRESS, DL_STOPPED, WM_DL_PROGRESS, WM_DL_STOPPED},
    {UZ_PROGRESS, UZ_FAILED, WM_UZ_PROGRESS, WM_UZ_FAILED},
};

}  // namespace

// 100,000 progress events from a worker while the window thread does not
// pump, then the final event: one progress message waits, then the final one.
TEST(WorkerMessages, FloodWithoutPumpingLeavesOneProgressThenTheFinalMessage)
{
    HWND hwnd = makeQueueWindow();
    ASSERT_NE((HWND)NULL, hwnd) << NO_WINDOW;
    progressWindow.hwnd = hwnd;
    for (const FloodCase &c : FLOOD_CASES) {
        int posted = 0;
        std::thread worker([&] {
            for (int i = 0; i < FLOOD; i++) posted += onWorkerEvent(c.progressEvent, 0);
            onWorkerEvent(c.finalEvent, 7);
        });
        worker.join();
        std::vector<UINT> seen = drainWorkerMessages(hwnd);
        int progress = 0, finals = 0;
        size_t finalIndex = 0, progressIndex = 0;
        for (size_t i = 0; i < seen.size(); i++) {
            if (seen[i] == c.progressMessage) progress++, progressIndex = i;
            else if (seen[i] == c.finalMessage) finals++, finalIndex = i;
        }
        EXPECT_EQ(FLOOD, posted) << "event " << c.progressEvent << ": every progress call reports success";
        EXPECT_LE(progress, 1) << "event " << c.progressEvent << ": queue " << describe(seen);
        EXPECT_EQ(1, progress) << "event " << c.progressEvent << ": the first progress event posts; queue "
                               << describe(seen);
        EXPECT_EQ(1, finals) << "event " << c.finalEvent << ": queue " << describe(seen);
        EXPECT_EQ(2u, seen.size()) << "queue " << describe(seen);
        EXPECT_GT(finalIndex, progressIndex) << "the final message comes last; queue " << describe(seen);
        // The test took the progress message off the queue as the window would.
        progressMessageHandled(c.progressMessage);
    }
    DestroyWindow(hwnd);
}

// Once the window has taken a progress message, the next event posts again;
// before that it does not. The download and unpack flags are independent.
TEST(WorkerMessages, HandledProgressMessageLetsTheNextEventPost)
{
    HWND hwnd = makeQueueWindow();
    ASSERT_NE((HWND)NULL, hwnd) << NO_WINDOW;
    progressWindow.hwnd = hwnd;
    onWorkerEvent(DL_PROGRESS, 0);
    onWorkerEvent(DL_PROGRESS, 0);
    onWorkerEvent(UZ_PROGRESS, 0);
    std::vector<UINT> seen = drainWorkerMessages(hwnd);
    EXPECT_EQ((std::vector<UINT>{WM_DL_PROGRESS, WM_UZ_PROGRESS}), seen) << describe(seen);

    // Not yet handled: still folded.
    onWorkerEvent(DL_PROGRESS, 0);
    seen = drainWorkerMessages(hwnd);
    EXPECT_TRUE(seen.empty()) << describe(seen);

    progressMessageHandled(WM_DL_PROGRESS);
    onWorkerEvent(DL_PROGRESS, 0);
    onWorkerEvent(UZ_PROGRESS, 0);  // the unpack message was never marked handled
    seen = drainWorkerMessages(hwnd);
    EXPECT_EQ((std::vector<UINT>{WM_DL_PROGRESS}), seen) << describe(seen);

    progressMessageHandled(WM_DL_PROGRESS);
    progressMessageHandled(WM_UZ_PROGRESS);
    DestroyWindow(hwnd);
}

// The window thread pumps while the worker floods: whenever the window takes a
// progress message, no second one waits behind it; every count the worker
// reached before its final event is seen by a progress message handled before
// the final one; the final message is last.
TEST(WorkerMessages, FloodWhilePumpingKeepsAtMostOneProgressWaiting)
{
    HWND hwnd = makeQueueWindow();
    ASSERT_NE((HWND)NULL, hwnd) << NO_WINDOW;
    progressWindow.hwnd = hwnd;
    volatile LONG counter = 0;
    std::thread worker([&] {
        for (int i = 1; i <= FLOOD; i++) {
            InterlockedExchange(&counter, i);
            onWorkerEvent(DL_PROGRESS, 0);
        }
        onWorkerEvent(DL_COMPLETE, 0);
    });
    int progress = 0, finals = 0, doubled = 0, afterFinal = 0;
    LONG lastSeen = 0;
    DWORD deadline = GetTickCount() + 60000;
    while (finals == 0 && (int)(GetTickCount() - deadline) < 0) {
        MSG message;
        if (!PeekMessageA(&message, hwnd, WM_DL_PROGRESS, WM_UZ_COMPLETE, PM_REMOVE)) {
            Sleep(0);
            continue;
        }
        if (message.message == WM_DL_PROGRESS) {
            progress++;
            MSG other;
            if (PeekMessageA(&other, hwnd, WM_DL_PROGRESS, WM_DL_PROGRESS, PM_NOREMOVE)) doubled++;
            progressMessageHandled(WM_DL_PROGRESS);
            lastSeen = InterlockedCompareExchange(&counter, 0, 0);  // "read the counters"
        } else if (message.message == WM_DL_COMPLETE) {
            finals++;
        }
    }
    worker.join();
    std::vector<UINT> rest = drainWorkerMessages(hwnd);
    afterFinal = (int)rest.size();
    printf("progress messages handled: %d of %d events\n", progress, FLOOD);
    EXPECT_EQ(1, finals);
    EXPECT_GE(progress, 1);
    EXPECT_EQ(0, doubled) << "a second progress message waited behind the one taken";
    EXPECT_EQ(FLOOD, lastSeen) << "the last progress message handled showed the final count";
    EXPECT_EQ(0, afterFinal) << "messages after the final one: " << describe(rest);
    DestroyWindow(hwnd);
}

TEST(WorkerMessages, EventMapsToItsMessageWithTheValue)
{
    HWND hwnd = makeQueueWindow();
    ASSERT_NE((HWND)NULL, hwnd) << NO_WINDOW;
    progressWindow.hwnd = hwnd;
    struct Case {
        int event;
        int value;
        UINT message;
    } cases[] = {
        {DL_PROGRESS, 0, WM_APP + 1},  {DL_FAILED, 404, WM_APP + 3}, {DL_DISCONNECTED, 0, WM_APP + 2},
        {DL_STOPPED, 0, WM_APP + 4},   {DL_COMPLETE, 0, WM_APP + 5}, {UZ_PROGRESS, 0, WM_APP + 6},
        {UZ_FAILED, -3, WM_APP + 7},   {UZ_COMPLETE, 0, WM_APP + 8}, {DL_FAILED, DL_ERR_MEMORY, WM_APP + 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(1, onWorkerEvent(c.event, c.value)) << "event " << c.event;
        MSG message;
        ASSERT_TRUE(PeekMessageA(&message, hwnd, WM_DL_PROGRESS, WM_UZ_COMPLETE, PM_REMOVE)) << "event " << c.event;
        EXPECT_EQ(c.message, message.message) << "event " << c.event;
        EXPECT_EQ(0u, (unsigned)message.wParam) << "event " << c.event;
        EXPECT_EQ(c.value, (int)message.lParam) << "event " << c.event;
        progressMessageHandled(message.message);
    }
    DestroyWindow(hwnd);
}

TEST(WorkerMessages, UnknownEventIsLoggedAndPostsNothing)
{
    HWND hwnd = makeQueueWindow();
    ASSERT_NE((HWND)NULL, hwnd) << NO_WINDOW;
    progressWindow.hwnd = hwnd;
    for (int event : {5, 9, 13, -1}) {
        testing::internal::CaptureStdout();
        int result = onWorkerEvent(event, 0);
        fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        std::string expected = "Bad dlEvent " + std::to_string(event) + "\n";
        EXPECT_EQ(expected, out) << "event " << event;
        EXPECT_EQ((int)expected.size(), result) << "the logging call's result";
        std::vector<UINT> seen = drainWorkerMessages(hwnd);
        EXPECT_TRUE(seen.empty()) << describe(seen);
    }
    DestroyWindow(hwnd);
}

// A final event for a window that no longer exists: the post fails, is logged
// with the system error, and the worker is not held up.
TEST(WorkerMessages, FinalEventForAGoneWindowReturnsAfterLoggingTheFailure)
{
    HWND hwnd = makeQueueWindow();
    ASSERT_NE((HWND)NULL, hwnd) << NO_WINDOW;
    DestroyWindow(hwnd);
    progressWindow.hwnd = hwnd;
    testing::internal::CaptureStdout();
    DWORD start = GetTickCount();
    int result = onWorkerEvent(DL_COMPLETE, 0);
    DWORD took = GetTickCount() - start;
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, result);
    EXPECT_LT(took, 2000u) << "took " << took << " ms";
    EXPECT_EQ("PostMessage failed for worker event 4 (0x578)!\n", out);
}
