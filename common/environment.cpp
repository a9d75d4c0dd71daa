/*
 * Fetches the variable as UTF-16 into a temporary heap buffer, measures it in the process's code
 * page, and converts it only if it fits together with its NUL.
 */
#include "common/environment.h"

#include <stdlib.h>

DWORD readEnvironmentVariable(const char *name, char *buffer, DWORD capacity)
{
    if (capacity > 0) buffer[0] = '\0';
    WCHAR wideName[256];
    // A name too long for wideName gives 0, just as an unset variable does.
    if (!MultiByteToWideChar(CP_ACP, 0, name, -1, wideName, sizeof wideName / sizeof wideName[0])) return 0;
    // The longest value a variable can hold, in UTF-16 units, and the NUL.
    const DWORD WIDE_CAPACITY = 32768;
    WCHAR *wide = static_cast<WCHAR *>(malloc(WIDE_CAPACITY * sizeof(WCHAR)));
    if (!wide) return 0;
    DWORD units = GetEnvironmentVariableW(wideName, wide, WIDE_CAPACITY);
    DWORD result = 0;
    if (units > 0 && units < WIDE_CAPACITY) {
        // The count units leaves out the NUL, so needed does too and the terminator is added by
        // hand.
        int needed = WideCharToMultiByte(CP_ACP, 0, wide, (int)units, NULL, 0, NULL, NULL);
        if (needed > 0 && (DWORD)needed < capacity) {
            WideCharToMultiByte(CP_ACP, 0, wide, (int)units, buffer, needed, NULL, NULL);
            buffer[needed] = '\0';
            result = (DWORD)needed;
        } else if (needed > 0) {
            // With 10 bytes needed and a capacity of 10 this gives 11, the capacity that would do.
            result = (DWORD)needed + 1;
        }
    } else if (units >= WIDE_CAPACITY) {
        result = units;  // more than any buffer of ours holds
    }
    free(wide);
    return result;
}
