// The launch settings: string resources of the executable (1 to 23, and 24
// to 26 for ARM64 Windows), read once per process into LaunchConfig, with
// the machine of this Windows, the registry view and the settings hash worked
// out while loading.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct LaunchConfig {
    char name[128];   // string 1: application name
    char reqf[128];   // string 2: file required beside the program
    char args[4096];  // string 3: argument template after javaw.exe
    int jminMajor;    // strings 4 and 5: lowest acceptable version
    int jminMinor;
    int jmaxMajor;    // strings 6 and 7: highest; major -1 means no bound
    int jmaxMinor;
    // The download of the archive for archiveMachine (windows_machine.h):
    char host[256];   // string 8 (32-bit Windows), 10 (64-bit) or 24 (ARM64)
    char path[512];   // string 9, 11 or 25, with the query string appended
    char jdir[256];   // string 12: sub-folder of the chosen install folder
    char temp[128];   // string 13: file name of the extracted application
    int strp;         // string 14: characters cut off the extracted path
    int cwd;          // string 15: 1 = start Java in the program's folder
    // string 16 (32-bit Windows), 17 (64-bit) or 26 (ARM64): the SHA-256 of
    // the runtime archive, lower-case hex; empty when absent or not 64 hex
    // digits.
    char archiveSha256[65];
    // string 18: folder of a runtime shipped beside the program, relative to
    // its folder; empty when absent or not a folder inside it (logged).
    char rtdir[256];
    int rtpref;          // string 19: a RuntimePreference (common/setting_checks.h)
    char nojre[1024];    // string 20: the "No JRE found" text; %s is the range
    // string 21: the address that box offers to open; empty when absent or
    // not an http:// or https:// address (logged).
    char nojreurl[1024];
    // string 22: one instance at a time under this name ("1": the application
    // name); empty when the setting is off (absent, empty or "0").
    char single[64];
    // string 23: which option files add JVM options, an OptionFilesSetting
    // (common/setting_checks.h); user when absent or not one of the words.
    int options;
    unsigned int regView;  // KEY_WOW64_64KEY or KEY_WOW64_32KEY
    int windowsMachine;    // the JreMachine this Windows runs on (x86, x64, ARM64)
    int archiveMachine;    // the JreMachine of the archive a download fetches
    uint32_t appHash;      // djb2 hash of the settings texts
};

// Fills cfg from the program's string resources and prints the settings.
void loadConfig(LaunchConfig *cfg);

// loadConfig as on Windows of that machine (a JreMachine: x86, x64 or ARM64)
// instead of the one detected: what the download and the registry view
// become on a machine the tests cannot run on.
void loadConfigFor(LaunchConfig *cfg, int windowsMachine);

