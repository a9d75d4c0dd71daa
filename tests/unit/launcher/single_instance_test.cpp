#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "common/user_security.h"
#include "launcher/single_instance.h"
#include "tests/unit/common/user_only_check.h"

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

TEST(SingleInstance, TheBlockIsTheUsersAlone)
{
    std::string name = runName("acl");
    InstanceLock lock;
    DWORD running = 0;
    ASSERT_EQ(INSTANCE_FIRST, claimInstance(&lock, name.c_str(), &running));
    expectUserOnly(lock.mapping, SE_KERNEL_OBJECT, false);
    // The check Wine makes: this user's token is granted what it asks. (Wine
    // runs every program as one account, so a refusal for another account
    // cannot be shown here.)
    HANDLE token = NULL, impersonation = NULL;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &token));
    ASSERT_TRUE(DuplicateToken(token, SecurityImpersonation, &impersonation));
    PSECURITY_DESCRIPTOR descriptor = NULL;
    ASSERT_EQ((DWORD)ERROR_SUCCESS,
              GetSecurityInfo(lock.mapping, SE_KERNEL_OBJECT,
                              OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              NULL, NULL, NULL, NULL, &descriptor));
    GENERIC_MAPPING mapping = {FILE_MAP_READ, FILE_MAP_WRITE, FILE_MAP_EXECUTE, FILE_MAP_ALL_ACCESS};
    PRIVILEGE_SET privileges;
    DWORD privilegesSize = sizeof privileges, granted = 0;
    BOOL allowed = FALSE;
    ASSERT_TRUE(AccessCheck(descriptor, impersonation, FILE_MAP_READ | FILE_MAP_WRITE, &mapping, &privileges,
                            &privilegesSize, &granted, &allowed));
    EXPECT_TRUE(allowed);
    LocalFree(descriptor);
    CloseHandle(impersonation);
    CloseHandle(token);
    releaseInstance(&lock);
}

// A squatter: a block of the name made first by something other than our
// launcher, holding a process id of its choice.
struct Squatter {
    HANDLE mapping;
    explicit Squatter(const std::string &name, DWORD programId, const char *sddl = nullptr)
    {
        PSECURITY_DESCRIPTOR descriptor = NULL;
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, NULL, FALSE};
        if (sddl && ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, NULL))
            attributes.lpSecurityDescriptor = descriptor;
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, sizeof(LONG), name.c_str());
        if (descriptor) LocalFree(descriptor);
        void *view = mapping ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LONG)) : NULL;
        if (view) {
            *(volatile LONG *)view = (LONG)programId;
            UnmapViewOfFile(view);
        }
    }
    ~Squatter() { if (mapping) CloseHandle(mapping); }
};

TEST(SingleInstance, ASquattersProcessIsNotTrusted)
{
    // The block holds this test program's own id: alive, this user's, but
    // no Java runtime. Then an id that names no process, and none at all.
    char why[512];
    EXPECT_EQ(0, judgeRunningProgram(GetCurrentProcessId(), why, sizeof why));
    EXPECT_NE(nullptr, strstr(why, "not a Java runtime")) << why;
    EXPECT_NE(nullptr, strstr(why, "unit_launcher.exe")) << why;
    EXPECT_EQ(0, judgeRunningProgram(0x7ffffff0, why, sizeof why));
    EXPECT_NE(nullptr, strstr(why, "cannot be opened")) << why;
    EXPECT_EQ(0, judgeRunningProgram(0, why, sizeof why));
    EXPECT_STREQ("it names no running Java program", why);

    // The whole road: a squatted name lets the run go on.
    char sid[256];
    ASSERT_EQ(1, currentUserSid(sid, sizeof sid));
    char object[INSTANCE_OBJECT_NAME_CAPACITY];
    std::string appName = "Squatted-" + std::to_string(GetCurrentProcessId());
    ASSERT_EQ(1, formInstanceObjectName(sid, appName.c_str(), object));
    Squatter squatter(object, GetCurrentProcessId());
    ASSERT_NE((HANDLE)NULL, squatter.mapping);
    EXPECT_EQ(1, singleInstanceStart(appName.c_str())) << "the application still starts";
    singleInstanceEnd();
}

TEST(SingleInstance, ABlockOwnedByAnotherAccountIsNotTrusted)
{
    // Owned by Administrators (the owner a process may give with the group
    // in its token): not this user's launcher's block.
    std::string name = runName("foreign");
    Squatter squatter(name, GetCurrentProcessId(), "O:BAD:(A;;GA;;;WD)");
    ASSERT_NE((HANDLE)NULL, squatter.mapping);
    DWORD ownerError = 0;
    if (ownerOfHandle(squatter.mapping, SE_KERNEL_OBJECT, &ownerError) == OWNER_IS_USER)
        GTEST_SKIP() << "this system gave the block to the user whatever the owner asked";
    InstanceLock lock;
    DWORD running = 0;
    EXPECT_EQ(INSTANCE_UNTRUSTED, claimInstance(&lock, name.c_str(), &running));
    EXPECT_EQ(NULL, lock.mapping);
    EXPECT_EQ(0u, running) << "nothing is read from it";
}
