// The pure text work of the settings: the settings hash, URL encoding and the
// number parser. No Win32 here.
#include "launcher/config.h"

#include <ctype.h>
#include <limits.h>

void hashText(uint32_t *hash, const char *text)
{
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
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (isspace(*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*p - '0');
        p++;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int isSha256Text(const char *text)
{
    int count = 0;
    for (; *text; text++, count++) {
        if (!isxdigit(static_cast<unsigned char>(*text))) return 0;
    }
    return count == 64;
}
