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

// The log line that starts the search of one key in one view:
// "Searching HKEY_CURRENT_USER\SOFTWARE\JavaSoft\JDK (64-bit view)". The
// current user's SOFTWARE is one key in both views, so it is searched twice;
// the view's name tells the two searches apart.
void printRegistrySearch(const char *rootName, REGSAM view, const char *keyPath);
