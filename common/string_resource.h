// Reading a string resource of the program itself without user32: the
// settings are read on every run, and the usual run needs nothing else of the
// user interface library.
#pragma once

#include <windows.h>

// String resource id of module, converted to the ANSI code page and cut to
// limit - 1 bytes, NUL-terminated, as LoadStringA gives it. Returns the bytes
// stored (0 for an absent or empty string; buffer is then empty). limit > 0.
int loadStringResource(HMODULE module, UINT id, char *buffer, int limit);
