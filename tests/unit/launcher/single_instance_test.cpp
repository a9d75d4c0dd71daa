#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "launcher/single_instance.h"

namespace {

// A name of this test run only, so that runs side by side do not meet.
std::string runName(const char *what)
{
    char name[INSTANCE_OBJECT_NAME_CAPACITY];
    char text[64];
    snprintf(text, sizeof text, "%s-%lu", what, (unsigned long)GetCurrentProcessId());
    EXPECT_EQ(1, formInstanceObjectName("S-1-5-21-1-2-3-1001", text, name));
    return name;
}

}  // namespace

TEST(SingleInstance, ObjectNameFromUserAndName)
{
    const char *sid = "S-1-5-21-1004336348-1177238915-682003330-1001";
    struct Case {
        const char *name;
        const char *expected;
    } cases[] = {
        // SHA-256 of "<sid>\n<name>", computed independently.
        {"Numo", "Local\\Quill-8958a967c069361e7c14909800b0148deeeb25c5d92c367f01f1cc71a7c3efb8"},
        {"Numo\\Beta", "Local\\Quill-c33db11568600658cf609e358e5036be362c94233d205d05927ead0eb2a061bb"},
    };
    for (const Case &c : cases) {
        char name[INSTANCE_OBJECT_NAME_CAPACITY];
        ASSERT_EQ(1, formInstanceObjectName(sid, c.name, name)) << c.name;
        EXPECT_STREQ(c.expected, name) << c.name;
        // Only the namespace's own backslash: a name may hold any character.
        EXPECT_EQ(strchr(name, '\\'), strrchr(name, '\\')) << name;
    }
    char other[INSTANCE_OBJECT_NAME_CAPACITY], again[INSTANCE_OBJECT_NAME_CAPACITY];
    formInstanceObjectName("S-1-5-21-1004336348-1177238915-682003330-1002", "Numo", other);
    EXPECT_STRNE(cases[0].expected, other) << "another user's name differs";
    std::string longest(63, 'n');
    ASSERT_EQ(1, formInstanceObjectName(sid, longest.c_str(), again));
    EXPECT_EQ(strlen(cases[0].expected), strlen(again)) << "every name gives the same length";
}

TEST(SingleInstance, FirstHoldsTheNameUntilReleased)
{
    std::string name = runName("claim");
    InstanceLock first, second;
    DWORD running = 99;
    ASSERT_EQ(INSTANCE_FIRST, claimInstance(&first, name.c_str(), &running));
    EXPECT_EQ(0u, running);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(first.mapping, &flags));
    EXPECT_EQ(0u, flags & HANDLE_FLAG_INHERIT) << "the Java program must not keep the name alive";

    // Before the first run started Java, a second start finds no process id.
    EXPECT_EQ(INSTANCE_ALREADY_RUNNING, claimInstance(&second, name.c_str(), &running));
    EXPECT_EQ(0u, running);
    EXPECT_EQ(NULL, second.mapping) << "a second start holds nothing";

    publishProgramId(&first, 4242);
    EXPECT_EQ(INSTANCE_ALREADY_RUNNING, claimInstance(&second, name.c_str(), &running));
    EXPECT_EQ(4242u, running);
    publishProgramId(&first, 0);
    EXPECT_EQ(INSTANCE_ALREADY_RUNNING, claimInstance(&second, name.c_str(), &running));
    EXPECT_EQ(0u, running) << "the program ended";

    releaseInstance(&first);
    EXPECT_EQ(NULL, first.mapping);
    ASSERT_EQ(INSTANCE_FIRST, claimInstance(&second, name.c_str(), &running)) << "the name is free again";
    releaseInstance(&second);
    releaseInstance(&second);  // twice does nothing
    publishProgramId(&second, 1);  // nor does publishing without the name
}

TEST(SingleInstance, NamesDoNotMeet)
{
    std::string one = runName("one"), two = runName("two");
    InstanceLock a, b;
    DWORD running = 0;
    ASSERT_EQ(INSTANCE_FIRST, claimInstance(&a, one.c_str(), &running));
    EXPECT_EQ(INSTANCE_FIRST, claimInstance(&b, two.c_str(), &running));
    releaseInstance(&a);
    releaseInstance(&b);
}

TEST(SingleInstance, AnotherObjectOfTheNameMakesItUnavailable)
{
    // Something else (here a mutex) under the name: the run goes on without it.
    std::string name = runName("squatted");
    HANDLE mutex = CreateMutexA(NULL, FALSE, name.c_str());
    ASSERT_NE((HANDLE)NULL, mutex);
    InstanceLock lock;
    DWORD running = 0;
    EXPECT_EQ(INSTANCE_UNAVAILABLE, claimInstance(&lock, name.c_str(), &running));
    EXPECT_EQ(NULL, lock.mapping);
    CloseHandle(mutex);
}

TEST(SingleInstance, MainWindowIsTheVisibleUnownedOne)
{
    HINSTANCE self = GetModuleHandleA(NULL);
    HWND hidden = CreateWindowExA(0, "STATIC", "hidden", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, self, NULL);
    HWND main = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, NULL, NULL,
                                self, NULL);
    HWND owned = CreateWindowExA(0, "STATIC", "owned", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, main, NULL,
                                 self, NULL);
    ASSERT_TRUE(hidden && main && owned);
    EXPECT_EQ(main, findMainWindow(GetCurrentProcessId()));
    // With the main window hidden, a visible owned one is all there is.
    ShowWindow(main, SW_HIDE);
    EXPECT_EQ(owned, findMainWindow(GetCurrentProcessId()));
    ShowWindow(owned, SW_HIDE);
    EXPECT_EQ(NULL, findMainWindow(GetCurrentProcessId())) << "no visible window";
    ShowWindow(main, SW_SHOW);
    // Another process's id does not find this process's windows.
    DWORD notOurs = GetCurrentProcessId() + 4;
    HWND found = findMainWindow(notOurs);
    DWORD owner = 0;
    if (found) GetWindowThreadProcessId(found, &owner);
    EXPECT_TRUE(found == NULL || owner == notOurs) << "found a window of process " << owner;
    DestroyWindow(owned);
    DestroyWindow(main);
    DestroyWindow(hidden);
}
