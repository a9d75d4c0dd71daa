// Rules for single names (one component of a path, between backslashes) that
// Windows does not take as they are written: reserved device names and names
// whose last character the file functions drop.
#pragma once

#include <stddef.h>

// 1 when the component (length bytes, not NUL-terminated) names a device:
// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9, LPT0 to LPT9, or COM and
// LPT with a superscript 1, 2 or 3 (in UTF-8), in any letter case, alone
// or followed by an extension ("nul.txt"), with blanks before the extension
// counted as part of nothing ("NUL .txt"), as Windows reads them.
int isReservedDeviceName(const char *component, size_t length);

// 1 when the component ends with a dot or a blank, which Windows removes from
// a path's components: "jre." and "jre " both name "jre".
int endsWithDotOrBlank(const char *component, size_t length);
