// The launch settings read from this program's own string table
// (launch_settings.rc) as on x86, x64 and ARM64 Windows. No ARM64 Windows
// runs these tests (Wine runs on x86-64 only and reports that machine), so
// the machine is given to the loader instead of detected.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "discovery/inventory.h"
#include "launcher/config.h"

TEST(LaunchSettings, EachWindowsMachineDownloadsItsArchive)
{
    struct Case {
        const char *name;
        int windows;
        const char *host, *path, *arch, *digestId;
        unsigned int regView;
    } cases[] = {
        {"x86 Windows", JRE_MACHINE_X86, "dl32.example.com", "/jre/numo-x86.zip", "win32", "16", KEY_WOW64_32KEY},
        {"x64 Windows", JRE_MACHINE_X64, "dl64.example.com", "/jre/numo-x64.zip", "win64", "17", KEY_WOW64_64KEY},
        // Both views' runtimes, ARM64 and x64 alike, are in the 64-bit view.
        {"ARM64 Windows", JRE_MACHINE_ARM64, "dlarm.example.com", "/jre/numo-arm64.zip", "winarm64", "26",
         KEY_WOW64_64KEY},
    };
    uint32_t hashes[3];
    int i = 0;
    for (const Case &c : cases) {
        LaunchConfig cfg;
        loadConfigFor(&cfg, c.windows);
        EXPECT_EQ(c.windows, cfg.windowsMachine) << c.name;
        EXPECT_STREQ(c.host, cfg.host) << c.name;
        std::string query = std::string(c.path) + "?appName=Numo&arch=" + c.arch + "&appHash=" +
                            std::to_string((unsigned long)cfg.appHash);
        EXPECT_EQ(query, cfg.path) << c.name;
        std::string digest;
        for (int j = 0; j < 32; j++) digest += c.digestId;
        EXPECT_EQ(digest, cfg.archiveSha256) << c.name;
        EXPECT_EQ(c.regView, cfg.regView) << c.name;
        hashes[i++] = cfg.appHash;
    }
    // The archive takes no part in the settings hash: one application, one
    // hash, on every machine.
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
}
