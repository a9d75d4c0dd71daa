// The machine this Windows runs on (x86, x64 or ARM64) and what it decides
// about the runtime download: which archive's settings are used, and what
// the request's arch parameter says. The decisions are pure functions of the
// machine, so that they can be tested on any machine: no ARM64 program runs
// on the machines the tests run on.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The Windows machine (a JreMachine) from what the system reported: the
// native machine from IsWow64Process2 when that call succeeded (haveNative),
// otherwise, or when it names a machine not known here, x64 for a process
// under WOW64 and x86 for one that is not.
int windowsMachineFrom(int haveNative, unsigned int nativeMachine, int isWow64);

// This Windows' machine, from IsWow64Process2 where Windows has it and from
// IsWow64Process otherwise (which cannot tell ARM64 from x64).
int detectWindowsMachine();

// Non-zero when this 32-bit process runs on 64-bit (x64 or ARM64) Windows.
int isWow64();

// The string ids of one runtime archive: its host, its path and its SHA-256.
struct ArchiveStrings {
    int host, path, digest;
};

// Which archive is downloaded on this Windows: the 32-bit one on x86, the
// 64-bit one on x64, and on ARM64 the ARM64 one when its host and path (24,
// 25) are both set, else the 64-bit one (which runs there emulated).
int archiveMachineFor(int windowsMachine, const char *arm64Host, const char *arm64Path);

// The string ids of the archive of that machine: 8, 9, 16 for x86; 10, 11, 17
// for x64; 24, 25, 26 for ARM64.
ArchiveStrings archiveStrings(int archiveMachine);

// The request's arch parameter for the archive: "win32", "win64" or "winarm64".
const char *archiveArchWord(int archiveMachine);

// Appends the download request's query to path:
// "?appName=<name, percent-encoded>&arch=<word>&appHash=<hash>". 0 when it
// does not fit (path is then unchanged).
int appendRequestQuery(char *path, size_t capacity, const char *name, int archiveMachine, uint32_t appHash);
