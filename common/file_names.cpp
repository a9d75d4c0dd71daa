#include "common/file_names.h"

#include <string.h>

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// 1 when the first length bytes of text are word in any letter case (word
// in capitals).
int sameLetters(const char *text, size_t length, const char *word)
{
    if (strlen(word) != length) return 0;
    for (size_t i = 0; i < length; i++) {
        if (upper(text[i]) != word[i]) return 0;
    }
    return 1;
}

}  // namespace

int isReservedDeviceName(const char *component, size_t length)
{
    // The device part: everything before the first dot, without the blanks
    // at its end.
    const char *dot = (const char *)memchr(component, '.', length);
    size_t base = dot ? (size_t)(dot - component) : length;
    while (base > 0 && component[base - 1] == ' ') base--;
    static const char *const whole[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char *device : whole) {
        if (sameLetters(component, base, device)) return 1;
    }
    if (base < 4 || !(sameLetters(component, 3, "COM") || sameLetters(component, 3, "LPT"))) return 0;
    // COM0 to COM9 and LPT0 to LPT9, and the ports Windows also names with
    // the superscript digits one to three (UTF-8 C2 B9, C2 B2, C2 B3).
    if (base == 4) return component[3] >= '0' && component[3] <= '9';
    unsigned char lead = (unsigned char)component[3], trail = (unsigned char)component[4];
    return base == 5 && lead == 0xC2 && (trail == 0xB9 || trail == 0xB2 || trail == 0xB3);
}

int endsWithDotOrBlank(const char *component, size_t length)
{
    return length > 0 && (component[length - 1] == '.' || component[length - 1] == ' ');
}
