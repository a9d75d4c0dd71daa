// The one decimal number reader of the program: settings, reply headers,
// version fields and the packer's checks all read their numbers here, each
// with the bounds and the leading characters it accepts.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum DecimalFlags {
    DECIMAL_SKIP_SPACE = 1,  // white space (blank, tab, LF, VT, FF, CR) before the number
    DECIMAL_SIGN = 2,        // one + or - before the digits
};

struct DecimalNumber {
    int64_t value;  // the number, clamped to [min, max]; 0 when there are no digits
    size_t end;     // index of the first character not used; 0 when there are no digits
    int digits;     // count of digits read
    int clamped;    // 1 when the digits named a number outside [min, max]
};

// Reads a decimal number from exactly length characters of text (no NUL
// needed; a NUL ends the digits like any other character). Digits are read up
// to the first character that is not one, however many there are: a number
// too large for 64 bits saturates instead of wrapping around.
void parseDecimal(const char *text, size_t length, unsigned flags, int64_t min, int64_t max, DecimalNumber *out);

// The whole of text (NUL-terminated) is one number within [min, max]: an
// optional sign when DECIMAL_SIGN is given, then digits, nothing else.
int isWholeDecimal(const char *text, unsigned flags, int64_t min, int64_t max, int64_t *value);
