// The machine of this Windows and the download it leads to. No ARM64 program
// can run on the machines the tests run on (Wine emulates no ARM64 Windows,
// and its IsWow64Process2 reports the machine it really runs on), so the
// decisions are tested through their pure functions, with the machine given.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

#include "discovery/inventory.h"
#include "launcher/windows_machine.h"

TEST(WindowsMachine, FromWhatTheSystemReports)
{
    struct Case {
        const char *name;
        int haveNative;
        unsigned int native;
        int isWow64;
        int machine;
    } cases[] = {
        {"ARM64 Windows", 1, 0xaa64, 1, JRE_MACHINE_ARM64},
        {"x64 Windows", 1, 0x8664, 1, JRE_MACHINE_X64},
        {"x86 Windows", 1, 0x14c, 0, JRE_MACHINE_X86},
        // Windows before IsWow64Process2: the older answer.
        {"no IsWow64Process2, WOW64", 0, 0, 1, JRE_MACHINE_X64},
        {"no IsWow64Process2, not WOW64", 0, 0, 0, JRE_MACHINE_X86},
        // A native machine this program does not know: the older answer too.
        {"unknown native machine under WOW64", 1, 0x1c4, 1, JRE_MACHINE_X64},
        {"native machine 0", 1, 0, 0, JRE_MACHINE_X86},
    };
    for (const Case &c : cases) {
        int got = windowsMachineFrom(c.haveNative, c.native, c.isWow64);
        EXPECT_EQ(c.machine, got) << c.name << " gave " << got;
    }
}

// What the test's own Windows is: Wine's 64-bit prefix is x64 Windows, its
// 32-bit prefix x86 Windows, whether or not its IsWow64Process2 exists.
TEST(WindowsMachine, DetectedHereAgreesWithIsWow64Process)
{
    int machine = detectWindowsMachine();
    EXPECT_EQ(isWow64() ? JRE_MACHINE_X64 : JRE_MACHINE_X86, machine) << "detected " << machine;
}

TEST(DownloadArchive, ChosenByTheWindowsMachine)
{
    struct Case {
        const char *name;
        int windows;
        const char *arm64Host, *arm64Path;
        int archive;
        ArchiveStrings ids;
        const char *arch;
    } cases[] = {
        {"x86 Windows", JRE_MACHINE_X86, "", "", JRE_MACHINE_X86, {8, 9, 16}, "win32"},
        {"x86 Windows ignores the ARM64 archive", JRE_MACHINE_X86, "arm.example.com", "/arm.zip", JRE_MACHINE_X86,
         {8, 9, 16}, "win32"},
        {"x64 Windows", JRE_MACHINE_X64, "", "", JRE_MACHINE_X64, {10, 11, 17}, "win64"},
        {"x64 Windows ignores the ARM64 archive", JRE_MACHINE_X64, "arm.example.com", "/arm.zip", JRE_MACHINE_X64,
         {10, 11, 17}, "win64"},
        {"ARM64 Windows with the ARM64 archive", JRE_MACHINE_ARM64, "arm.example.com", "/arm.zip", JRE_MACHINE_ARM64,
         {24, 25, 26}, "winarm64"},
        {"ARM64 Windows without it: the 64-bit one", JRE_MACHINE_ARM64, "", "", JRE_MACHINE_X64, {10, 11, 17}, "win64"},
        {"ARM64 Windows, host without path", JRE_MACHINE_ARM64, "arm.example.com", "", JRE_MACHINE_X64, {10, 11, 17},
         "win64"},
        {"ARM64 Windows, path without host", JRE_MACHINE_ARM64, "", "/arm.zip", JRE_MACHINE_X64, {10, 11, 17},
         "win64"},
    };
    for (const Case &c : cases) {
        int archive = archiveMachineFor(c.windows, c.arm64Host, c.arm64Path);
        EXPECT_EQ(c.archive, archive) << c.name;
        ArchiveStrings ids = archiveStrings(archive);
        EXPECT_EQ(c.ids.host, ids.host) << c.name;
        EXPECT_EQ(c.ids.path, ids.path) << c.name;
        EXPECT_EQ(c.ids.digest, ids.digest) << c.name;
        EXPECT_STREQ(c.arch, archiveArchWord(archive)) << c.name;
    }
}

TEST(DownloadArchive, RequestQueryNamesTheArchive)
{
    struct Case {
        int archive;
        const char *name;
        const char *expected;
    } cases[] = {
        {JRE_MACHINE_ARM64, "Numo", "/jre.zip?appName=Numo&arch=winarm64&appHash=3735928559"},
        {JRE_MACHINE_X64, "Numo", "/jre.zip?appName=Numo&arch=win64&appHash=3735928559"},
        {JRE_MACHINE_X86, "Numo", "/jre.zip?appName=Numo&arch=win32&appHash=3735928559"},
        {JRE_MACHINE_ARM64, "Numo & Co", "/jre.zip?appName=Numo%20%26%20Co&arch=winarm64&appHash=3735928559"},
    };
    for (const Case &c : cases) {
        char path[512] = "/jre.zip";
        EXPECT_EQ(1, appendRequestQuery(path, sizeof path, c.name, c.archive, 0xdeadbeefu)) << c.expected;
        EXPECT_STREQ(c.expected, path);
    }
    // The longest path (255 bytes) and name (63 bytes, each encoded as three)
    // fit the launcher's 512 bytes.
    char path[512];
    memset(path, 'p', 255);
    path[255] = '\0';
    std::string name(63, '&');
    EXPECT_EQ(1, appendRequestQuery(path, sizeof path, name.c_str(), JRE_MACHINE_ARM64, 0xffffffffu));
    EXPECT_EQ(255u + 9 + 63 * 3 + 6 + 8 + 9 + 10, strlen(path));
    // One that does not fit leaves the path as it was.
    char small[16] = "/jre.zip";
    EXPECT_EQ(0, appendRequestQuery(small, sizeof small, "Numo", JRE_MACHINE_ARM64, 1));
    EXPECT_STREQ("/jre.zip", small);
}
