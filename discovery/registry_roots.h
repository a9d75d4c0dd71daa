// The registry roots and views that every registry source searches: both
// roots, each in the 64-bit and the 32-bit view.
#pragma once

#include <windows.h>

struct RegistryRoot {
    HKEY root;
    const char *name;  // printable, for the log
};

// HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE.
extern const RegistryRoot registryRoots[2];

// KEY_WOW64_64KEY, then KEY_WOW64_32KEY.
extern const REGSAM registryViews[2];
