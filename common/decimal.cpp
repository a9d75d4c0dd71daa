/*
 * Turns digits into a 64-bit number in two stages: parseDecimal gathers an unsigned magnitude that
 * cannot wrap, then applies the sign and clamps to the caller's bounds. isWholeDecimal builds on
 * it and accepts only a result that used the whole text without clamping.
 */
#include "common/decimal.h"

#include <string.h>

static int isDecimalSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void parseDecimal(const char *text, size_t length, unsigned flags, int64_t min, int64_t max, DecimalNumber *out)
{
    out->value = 0;
    out->end = 0;
    out->digits = 0;
    out->clamped = 0;

    size_t at = 0;
    if (flags & DECIMAL_SKIP_SPACE) {
        while (at < length && isDecimalSpace(text[at])) at++;
    }
    int negative = 0;
    if ((flags & DECIMAL_SIGN) && at < length && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        at++;
    }
    // The magnitude stops growing once it is past every bound a caller can
    // give; later digits are still read, so the end is where the digits end.
    const uint64_t ceiling = (uint64_t)INT64_MAX + 1;
    uint64_t magnitude = 0;
    int saturated = 0;
    int digits = 0;
    while (at < length && text[at] >= '0' && text[at] <= '9') {
        unsigned digit = (unsigned)(text[at] - '0');
        // Tests magnitude * 10 + digit > ceiling, rearranged so that it cannot wrap. The ceiling
        // is 9223372036854775808: after 922337203685477580 an 8 still fits, while a 9 sets
        // saturated, which then stays set whatever digits follow.
        if (magnitude > (ceiling - digit) / 10) saturated = 1;
        else magnitude = magnitude * 10 + digit;
        at++;
        digits++;
    }
    // Blanks or a sign without digits leave end at 0, as if nothing had been read.
    if (digits == 0) return;

    int64_t value;
    if (negative && !saturated && magnitude <= ceiling) {
        // A magnitude of 2^63 has no positive int64_t to negate, so INT64_MIN is given directly.
        value = magnitude == ceiling ? INT64_MIN : -(int64_t)magnitude;
    } else if (!negative && !saturated && magnitude <= (uint64_t)INT64_MAX) {
        value = (int64_t)magnitude;
    } else {
        // Beyond what 64 bits hold.
        value = negative ? INT64_MIN : INT64_MAX;
        out->clamped = 1;
    }
    if (value < min) {
        value = min;
        out->clamped = 1;
    } else if (value > max) {
        value = max;
        out->clamped = 1;
    }
    out->value = value;
    out->end = at;
    out->digits = digits;
}

int isWholeDecimal(const char *text, unsigned flags, int64_t min, int64_t max, int64_t *value)
{
    size_t length = strlen(text);
    DecimalNumber number;
    // The mask drops DECIMAL_SKIP_SPACE, so " 5" is refused whatever the caller's flags.
    parseDecimal(text, length, flags & DECIMAL_SIGN, min, max, &number);
    if (number.digits == 0 || number.clamped || number.end != length) return 0;
    if (value) *value = number.value;
    return 1;
}
