// Bounded text helpers for the fixed-capacity, NUL-terminated ANSI buffers used
// throughout the program. Each returns 1 when the whole result fit and 0 when it
// had to be cut; the destination is always NUL-terminated (capacity > 0).
#pragma once

#include <stddef.h>

int textCopy(char *dest, size_t capacity, const char *source);
int textAppend(char *dest, size_t capacity, const char *source);
int textFormat(char *dest, size_t capacity, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int textAppendFormat(char *dest, size_t capacity, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// 1 when text is non-empty and its last character is c.
int textEndsWith(const char *text, char c);
