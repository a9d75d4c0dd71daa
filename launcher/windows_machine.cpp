/*
 * Works out the Windows machine and turns it into the choices for a runtime download.
 * detectWindowsMachine asks the system and leaves the judgement to windowsMachineFrom;
 * archiveMachineFor then picks the archive's machine, which can differ from the Windows one. That
 * second value, not the first, is what archiveStrings, archiveArchWord and appendRequestQuery
 * take, so that settings and request name the same archive.
 */
#include "launcher/windows_machine.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "common/newer_system_functions.h"
#include "common/text.h"
#include "discovery/inventory.h"
#include "discovery/javaw_bitness.h"
#include "launcher/config_text.h"

int windowsMachineFrom(int haveNative, unsigned int nativeMachine, int isWow64)
{
    int machine = haveNative ? jreMachineOfPe(nativeMachine) : JRE_MACHINE_UNKNOWN;
    if (machine != JRE_MACHINE_UNKNOWN) return machine;
    return isWow64 ? JRE_MACHINE_X64 : JRE_MACHINE_X86;
}

int isWow64()
{
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleA("kernel32");
    IsWow64ProcessFn isWow64Process =
        kernel ? reinterpret_cast<IsWow64ProcessFn>(
                     reinterpret_cast<void *>(GetProcAddress(kernel, "IsWow64Process")))
               : nullptr;
    // Without the function, or when its call fails, the answer is 0, which windowsMachineFrom
    // reads as x86.
    if (!isWow64Process) return 0;
    BOOL wow64 = FALSE;
    if (!isWow64Process(GetCurrentProcess(), &wow64)) {
        printf("Failed to determine if running in WOW64 mode...\n");
        return 0;
    }
    return wow64 ? 1 : 0;
}

int detectWindowsMachine()
{
    USHORT processMachine = 0;
    USHORT nativeMachine = 0;
    if (lateIsWow64Process2(GetCurrentProcess(), &processMachine, &nativeMachine))
        return windowsMachineFrom(1, nativeMachine, 0);
    // Windows before 10 (1511) knows no ARM64 machine of its own, so the
    // older question is enough there.
    if (GetLastError() != ERROR_PROC_NOT_FOUND)
        printf("IsWow64Process2 failed (0x%lx), so the machine is read from IsWow64Process.\n",
               (unsigned long)GetLastError());
    return windowsMachineFrom(0, 0, isWow64());
}

int archiveMachineFor(int windowsMachine, const char *arm64Host, const char *arm64Path)
{
    if (windowsMachine == JRE_MACHINE_X86) return JRE_MACHINE_X86;
    // An ARM64 Windows with a host set but an empty path falls through to x64, as does a machine
    // not recognised.
    if (windowsMachine == JRE_MACHINE_ARM64 && arm64Host[0] != '\0' && arm64Path[0] != '\0')
        return JRE_MACHINE_ARM64;
    return JRE_MACHINE_X64;
}

ArchiveStrings archiveStrings(int archiveMachine)
{
    if (archiveMachine == JRE_MACHINE_ARM64) return ArchiveStrings{24, 25, 26};
    if (archiveMachine == JRE_MACHINE_X64) return ArchiveStrings{10, 11, 17};
    // Anything but ARM64 and x64 gets the x86 strings, matching the "win32" archiveArchWord falls
    // back to; the two must change together.
    return ArchiveStrings{8, 9, 16};
}

const char *archiveArchWord(int archiveMachine)
{
    if (archiveMachine == JRE_MACHINE_ARM64) return "winarm64";
    return archiveMachine == JRE_MACHINE_X64 ? "win64" : "win32";
}

int appendRequestQuery(char *path, size_t capacity, const char *name, int archiveMachine, uint32_t appHash)
{
    // The name is at most 63 bytes (string 1 is read into 64), so its encoded
    // form fits 64 * 3 bytes and the NUL.
    char encodedName[64 * 3 + 1];
    char shortName[64];
    // urlEncode is told no capacity, so its input is bounded here to keep the output within
    // encodedName.
    textCopy(shortName, sizeof shortName, name);
    urlEncode(shortName, encodedName);
    size_t length = strlen(path);
    int fit = textAppendFormat(path, capacity, "?appName=%s&arch=%s&appHash=%lu", encodedName,
                               archiveArchWord(archiveMachine), (unsigned long)appHash);
    // A failed append may leave part of the query behind; cutting at the old length restores path.
    if (!fit && length < capacity) path[length] = '\0';
    return fit;
}
