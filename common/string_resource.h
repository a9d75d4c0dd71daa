// Reading a string resource of the program itself without user32: the
// settings are read on every run, and the usual run needs nothing else of the
// user interface library.
#pragma once

#include <windows.h>

// String resource id of module, converted to the ANSI code page (UTF-8 under
// the program's manifest) and cut to at most limit - 1 bytes at a character
// boundary (textCutLength), NUL-terminated. Returns the bytes stored (0 for an
// absent or empty string; buffer is then empty). limit > 0.
int loadStringResource(HMODULE module, UINT id, char *buffer, int limit);

// The same from the string table of that language only (a language
// identifier such as 0x0407); nothing when the table has no such block.
int loadStringResourceIn(HMODULE module, UINT id, WORD language, char *buffer, int limit);
