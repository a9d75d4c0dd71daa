// A program that starts, opens one registry key and ends: what importing
// advapi32 (as the launcher must, for the registry) adds to a start.
// Benchmark code, not product code.
#include <windows.h>

int main()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Environment", 0, KEY_READ, &key) == ERROR_SUCCESS) RegCloseKey(key);
    return 0;
}
