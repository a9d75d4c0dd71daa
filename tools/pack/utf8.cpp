/*
 * Checks and converts in a single pass, so utf8Problem accepts a text exactly when utf8ToUtf16 can
 * convert it.
 */
#include "tools/pack/utf8.h"

#include <stdio.h>

#include "common/text.h"

bool utf8ToUtf16(const std::string &bytes, Utf16 *out, size_t *badOffset)
{
    out->clear();
    out->reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        size_t length = utf8SequenceLength(bytes.data() + at, bytes.size() - at);
        // On failure out keeps the characters converted so far.
        if (length == 0) {
            *badOffset = at;
            return false;
        }
        const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data() + at);
        // The lead byte's payload bits, then six bits per continuation byte.
        static const unsigned char leadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        uint32_t value = b[0] & leadMask[length];
        for (size_t i = 1; i < length; i++) value = (value << 6) | (b[i] & 0x3F);
        // Larger values need a surrogate pair: F0 9F 98 80 gives 0x1F600, less 0x10000 is 0xF600,
        // stored as D83D DE00.
        if (value >= 0x10000) {
            value -= 0x10000;
            out->push_back((char16_t)(0xD800 + (value >> 10)));
            out->push_back((char16_t)(0xDC00 + (value & 0x3FF)));
        } else {
            out->push_back((char16_t)value);
        }
        at += length;
    }
    return true;
}

std::string utf8Problem(const std::string &settingName, const std::string &bytes)
{
    Utf16 ignored;
    size_t offset = 0;
    if (utf8ToUtf16(bytes, &ignored, &offset)) return std::string();
    char where[64];
    // Converted through unsigned char first, because where char is signed 0xe9 would print as
    // 0xffffffe9.
    snprintf(where, sizeof where, " (byte 0x%02x at offset %lu)", (unsigned)(unsigned char)bytes[offset],
             (unsigned long)offset);
    return settingName + " is not UTF-8 text" + where;
}
