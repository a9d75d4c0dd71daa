/*
 * Folds setting texts into a running hash, percent-encodes them and reads them as clamped
 * integers, sharing only one constant byte table.
 */
#include "launcher/config_text.h"

#include <limits.h>
#include <string.h>

#include "common/decimal.h"

void hashText(uint32_t *hash, const char *text)
{
    // Read as unsigned so that bytes above 127 add the same amount whatever the sign of char; from
    // 5381, "a" gives 5381 * 33 + 97 = 177670.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        *hash = *hash * 33u + *p;
    }
}

namespace {

// Maps a byte to itself when it may stand unescaped (RFC 3986 unreserved
// characters), to 0 otherwise.
struct UnreservedTable {
    unsigned char map[256];
    UnreservedTable()
    {
        for (int b = 0; b < 256; b++) {
            bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
            bool digit = b >= '0' && b <= '9';
            bool mark = b == '-' || b == '.' || b == '_' || b == '~';
            map[b] = (letter || digit || mark) ? static_cast<unsigned char>(b) : 0;
        }
    }
};

const UnreservedTable unreserved;

}  // namespace

char *urlEncode(const char *text, char *out)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        // A blank (0x20) maps to 0, so its halves 2 and 0 are written as %20.
        if (unreserved.map[*p]) {
            *out++ = static_cast<char>(*p);
        } else {
            *out++ = '%';
            *out++ = hexDigits[*p >> 4];
            *out++ = hexDigits[*p & 15];
        }
    }
    *out = '\0';
    return out;
}

int parseSettingNumber(const char *text)
{
    DecimalNumber number;
    // The int bounds clamp the value, so the cast below loses nothing.
    parseDecimal(text, strlen(text), DECIMAL_SKIP_SPACE | DECIMAL_SIGN, INT_MIN, INT_MAX, &number);
    return (int)number.value;
}
