// System libraries come only from System32, and only when they are needed.
//
// A library that is not on Windows' KnownDLLs list is looked for in the
// program's own folder first, and the launcher is often started from a
// Downloads folder where anyone may have dropped a DLL of that name (the
// installer copy even runs elevated). So the program imports statically only
// from kernel32, advapi32 and msvcrt (KnownDLLs, which every run needs); every
// other system library is loaded on the first call of one of its functions
// (see system_imports.cpp, the one table of which function comes from which
// library), from System32 only. That also keeps the usual run (a runtime is
// installed: registry, files, a pipe) free of the cost of loading the user
// interface, shell, COM, socket and crypto libraries at all.
#pragma once

#include <windows.h>

enum SystemLibrary {
    LIB_USER32,
    LIB_GDI32,
    LIB_COMCTL32,  // the classic version 5: the progress bar's colours need it
    LIB_SHELL32,
    LIB_OLE32,
    LIB_WS2_32,
    LIB_BCRYPT,
    LIB_COUNT,
};

// The first act of the program: every later load, including those that the
// system libraries make on their own, searches System32 only (not the
// program's folder, not the current folder). Where Windows cannot restrict it
// that far, at least the current folder is left out. 1 when the search is
// restricted to System32; 0 when only the fallback could be applied (*error
// then holds the system error of the first attempt).
int restrictDllSearch(DWORD *error);

// The library, loaded from System32 on the first call. Null when it cannot be
// loaded; the failure is logged once, with the system error, and the error is
// left in GetLastError.
HMODULE systemLibrary(SystemLibrary which);

// The address of the function name of that library, or null after a logged
// failure (the error left in GetLastError).
void *systemFunction(SystemLibrary which, const char *name);
