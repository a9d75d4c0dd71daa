#include "common/file_names.h"

#include <string.h>

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

}  // namespace

int isReservedDeviceName(const char *component, size_t length)
{
    // The device part: everything before the first dot, without the blanks
    // at its end.
    const char *dot = (const char *)memchr(component, '.', length);
    size_t base = dot ? (size_t)(dot - component) : length;
    while (base > 0 && component[base - 1] == ' ') base--;
    char name[4];
    if (base == 3) {
        for (size_t i = 0; i < 3; i++) name[i] = upper(component[i]);
        static const char *const threeLetter[] = {"CON", "PRN", "AUX", "NUL"};
        for (const char *device : threeLetter) {
            if (memcmp(name, device, 3) == 0) return 1;
        }
        return 0;
    }
    if (base == 4 && component[3] >= '1' && component[3] <= '9') {
        for (size_t i = 0; i < 3; i++) name[i] = upper(component[i]);
        return memcmp(name, "COM", 3) == 0 || memcmp(name, "LPT", 3) == 0;
    }
    return 0;
}

int endsWithDotOrBlank(const char *component, size_t length)
{
    return length > 0 && (component[length - 1] == '.' || component[length - 1] == ' ');
}
