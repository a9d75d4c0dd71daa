/*
 * The parts of the digest that do not depend on which hashing implementation is linked: the
 * one-call form, which runs start, feed and finish in order, and the hexadecimal text.
 */
#include "common/sha256.h"

int sha256Hex(const void *data, size_t size, char hex[SHA256_HEX_CAPACITY])
{
    hex[0] = '\0';
    Sha256 h;
    if (!sha256Start(&h)) return 0;
    // A failed feed has already released the digest, so finish is not needed.
    if (!sha256Feed(&h, data, size)) return 0;
    return sha256Finish(&h, hex);
}

int isSha256Hex(const char *text)
{
    int count = 0;
    for (; *text; text++, count++) {
        char c = *text;
        int digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit) return 0;
    }
    return count == 64;
}

void sha256DigestToHex(const uint8_t digest[SHA256_DIGEST_SIZE], char hex[SHA256_HEX_CAPACITY])
{
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < SHA256_DIGEST_SIZE; i++) {
        // High four bits first: 0xa5 becomes "a5".
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 15];
    }
    hex[2 * SHA256_DIGEST_SIZE] = '\0';
}
