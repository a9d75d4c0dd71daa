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

// 1 when the first length characters of text (no NUL needed) begin with
// prefix, ASCII letters compared without regard to case (header field names,
// URL schemes).
int textStartsWithNoCase(const char *text, size_t length, const char *prefix);

// A tokenizer that keeps its position in *cursor instead of hidden state, so
// that loops over tokens can nest. Pass the text to start and null to
// continue. Runs of delimiters count as one; leading and trailing ones are
// ignored; each delimiter after a token is overwritten with a NUL.
char *nextToken(char *text, const char *delimiters, char **cursor);
