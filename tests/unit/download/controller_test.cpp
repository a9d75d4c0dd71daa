/*
 * Checks the download functions that can be called while no download has been started: the socket
 * test, and the running, resume, stop and cleanup calls, judged by their results, their log lines
 * and the untouched download state.
 */
#include <gtest/gtest.h>

#include "download/controller.h"
#include "download/socket.h"

TEST(SockIsValid, OnlyMinusOneIsInvalid)
{
    // -2 counts as valid, so a plain test for negative numbers would not do.
    struct Case {
        int socket, valid;
    } cases[] = {{-1, 0}, {0, 1}, {1, 1}, {-2, 1}, {0x7fffffff, 1}};
    for (const Case &c : cases) EXPECT_EQ(c.valid, sockIsValid(c.socket)) << c.socket;
}

// Before dlStart nothing is set up: every operation that needs the mutex or a
// worker fails with its log line and changes nothing.
TEST(Controller, OperationsBeforeStartFail)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, dlIsRunning());
    EXPECT_EQ(0, dlResume(nullptr));
    EXPECT_EQ(0, dlStop());
    // Cleanup is the exception: it succeeds with nothing to clean, but must not claim to have
    // joined a thread.
    EXPECT_EQ(1, dlCleanup(1));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("Failed to lock download mutex in dlIsRunning!\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Downloader not started!\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Failed to lock download mutex in dlStop!\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Downloader cleaned up successfully.\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("Downloader thread joined")) << log;
    EXPECT_EQ(-1, downloadState.total);
    EXPECT_EQ(0, downloadState.received);
    EXPECT_EQ(nullptr, downloadState.data);
    EXPECT_EQ(nullptr, downloadState.host);
    EXPECT_EQ(0, downloadState.running);
}
