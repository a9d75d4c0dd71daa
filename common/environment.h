// Reading an environment variable into a text buffer of the process's code
// page (UTF-8 under the program's manifest).
#pragma once

#include <windows.h>

// The value of the variable name in buffer (capacity bytes, NUL-terminated),
// as GetEnvironmentVariableA gives it: the bytes stored, without the NUL; 0
// when the variable is not set or empty (buffer is then empty); a count of
// capacity or more when the value does not fit (buffer is then empty too), so
// that callers test "result >= capacity" as for the system call.
//
// The value is read as UTF-16 and converted here: Wine 8's
// GetEnvironmentVariableA counts UTF-16 units instead of bytes when the code
// page is UTF-8 and cuts every value with a character beyond ASCII short.
DWORD readEnvironmentVariable(const char *name, char *buffer, DWORD capacity);
