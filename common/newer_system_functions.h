// System functions that only newer Windows have, looked up by name on their
// first call (system_imports.cpp). Their absence is normal on the Windows
// that lack them, so it is not logged: each then fails as described, and the
// caller takes the older road.
#pragma once

#include <windows.h>

// IsWow64Process2 (Windows 10 1511 and later, kernel32): the machine of the
// process (0 when it is not emulated) and the machine Windows itself runs
// on, as PE machine numbers. FALSE with ERROR_PROC_NOT_FOUND where Windows
// lacks it.
BOOL WINAPI lateIsWow64Process2(HANDLE process, USHORT *processMachine, USHORT *nativeMachine);

// GetDpiForWindow (Windows 10 1607 and later, user32): the DPI of the
// monitor the window is on (for a per-monitor aware program). 0 where
// Windows lacks it.
UINT WINAPI lateGetDpiForWindow(HWND window);
