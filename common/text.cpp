/*
 * Measures, cuts, copies, formats and splits byte strings without splitting a UTF-8 character.
 * utf8SequenceLength decides what a character is, textCutLength uses it to place a cut, and the
 * copying and formatting functions go through textCutLength whenever a result is too long. No
 * state is kept between calls; the tokenizer's position belongs to its caller.
 */
#include "common/text.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int isContinuation(unsigned char c)
{
    // Continuation bytes have the form 10xxxxxx, 0x80 to 0xBF; the mask keeps the two top bits.
    return (c & 0xC0) == 0x80;
}

size_t utf8SequenceLength(const char *text, size_t available)
{
    if (available == 0) return 0;
    const unsigned char *b = reinterpret_cast<const unsigned char *>(text);
    if (b[0] < 0x80) return 1;
    // The second byte's range depends on the lead: it excludes overlong forms
    // (E0 80..9F, F0 80..8F), surrogates (ED A0..BF) and values past U+10FFFF
    // (F4 90..BF); C0, C1 and F5..FF never begin a sequence.
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (b[0] >= 0xC2 && b[0] <= 0xDF) {
        length = 2;
    } else if (b[0] >= 0xE0 && b[0] <= 0xEF) {
        length = 3;
        if (b[0] == 0xE0) low = 0xA0;
        if (b[0] == 0xED) high = 0x9F;
    } else if (b[0] >= 0xF0 && b[0] <= 0xF4) {
        length = 4;
        if (b[0] == 0xF0) low = 0x90;
        if (b[0] == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first so that b[1] is read only when it is available. E2 82 AC gives
    // 3, but 0 when only two bytes are available.
    if (available < length || b[1] < low || b[1] > high) return 0;
    for (size_t i = 2; i < length; i++) {
        if (!isContinuation(b[i])) return 0;
    }
    return length;
}

size_t textCutLength(const char *text, size_t length, size_t limit)
{
    if (length <= limit) return length;
    // A character is split only when one of the three bytes before the limit
    // begins a well-formed sequence that reaches past it.
    for (size_t back = 1; back <= 3 && back <= limit; back++) {
        size_t start = limit - back;
        // A continuation byte cannot begin a character, so the search goes on to the byte before.
        // For 61 E2 82 AC with limit 3 it passes 82, finds E2 at 1 with a sequence of 3 bytes,
        // more than the 2 before the limit, and cuts at 1.
        if (isContinuation(static_cast<unsigned char>(text[start]))) continue;
        return utf8SequenceLength(text + start, length - start) > back ? start : limit;
    }
    // Reached when limit is 0 or the bytes looked at are all continuation bytes. Even a 4-byte
    // character that began just before them would end exactly at limit.
    return limit;
}

size_t textCharacterCount(const char *text, size_t length)
{
    size_t count = 0;
    for (size_t at = 0; at < length; count++) {
        size_t step = utf8SequenceLength(text + at, length - at);
        // A malformed byte counts as one character; a step of 0 would never end the loop.
        at += step > 0 ? step : 1;
    }
    return count;
}

size_t textWithoutLastCharacters(const char *text, size_t length, size_t count, int *fit)
{
    size_t end = length;
    for (size_t i = 0; i < count; i++) {
        if (end == 0) {
            *fit = 0;
            return 0;
        }
        // One character back: the cut just before the last byte left.
        end = textCutLength(text, length, end - 1);
    }
    *fit = 1;
    return end;
}

int textCopy(char *dest, size_t capacity, const char *source)
{
    if (capacity == 0) return 0;
    size_t length = strlen(source);
    // A length equal to capacity is already too long, since the NUL needs a byte: "abcd" in 4
    // bytes becomes "abc".
    if (length >= capacity) {
        size_t kept = textCutLength(source, length, capacity - 1);
        memcpy(dest, source, kept);
        dest[kept] = '\0';
        return 0;
    }
    memcpy(dest, source, length + 1);
    return 1;
}

int textAppend(char *dest, size_t capacity, const char *source)
{
    size_t used = strnlen(dest, capacity);
    // No NUL within capacity means there is no end to append at; dest is left untouched.
    if (used >= capacity) return 0;
    return textCopy(dest + used, capacity - used, source);
}

static int formatInto(char *dest, size_t capacity, const char *format, va_list arguments)
{
    if (capacity == 0) return 0;
    va_list again;
    // The first vsnprintf uses up arguments, so the second pass needs its own copy, ended on each
    // way out.
    va_copy(again, arguments);
    int written = vsnprintf(dest, capacity, format, arguments);
    if (written < 0) {
        dest[0] = '\0';
        va_end(again);
        return 0;
    }
    if (static_cast<size_t>(written) < capacity) {
        va_end(again);
        return 1;
    }
    // Where the cut falls depends on the bytes after it: the whole result is
    // formed once more to find it.
    size_t length = static_cast<size_t>(written);
    char *whole = static_cast<char *>(malloc(length + 1));
    // Stays 0 when the whole text cannot be formed, which leaves dest empty; for textAppendFormat
    // that is only the appended part, and the earlier text remains.
    size_t kept = 0;
    if (whole && vsnprintf(whole, length + 1, format, again) == written) {
        kept = textCutLength(whole, length, capacity - 1);
        memcpy(dest, whole, kept);
    }
    dest[kept] = '\0';
    free(whole);
    va_end(again);
    return 0;
}

int textFormat(char *dest, size_t capacity, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int fit = formatInto(dest, capacity, format, arguments);
    va_end(arguments);
    return fit;
}

int textAppendFormat(char *dest, size_t capacity, const char *format, ...)
{
    size_t used = strnlen(dest, capacity);
    if (used >= capacity) return 0;
    va_list arguments;
    va_start(arguments, format);
    int fit = formatInto(dest + used, capacity - used, format, arguments);
    va_end(arguments);
    return fit;
}

int textEndsWith(const char *text, char c)
{
    size_t length = strlen(text);
    return length > 0 && text[length - 1] == c;
}

// Writes into text, which must be writable. With "a,,b" and "," the first call returns "a" and
// leaves the cursor at the second comma; the next skips it, returns "b" and sets the cursor to
// null, so a third call returns null.
char *nextToken(char *text, const char *delimiters, char **cursor)
{
    char *position = text ? text : *cursor;
    if (!position) return nullptr;
    position += strspn(position, delimiters);
    if (*position == '\0') {
        *cursor = nullptr;
        return nullptr;
    }
    char *token = position;
    position += strcspn(position, delimiters);
    if (*position == '\0') {
        *cursor = nullptr;
    } else {
        *position = '\0';
        *cursor = position + 1;
    }
    return token;
}
