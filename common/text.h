// Bounded text helpers for the fixed-capacity, NUL-terminated byte buffers used
// throughout the program. Texts are in the process's ANSI code page, which the
// program's manifest makes UTF-8 (Windows 10 1903 and later); each helper that
// cuts a text cuts it at a character boundary (see textCutLength). Each
// returns 1 when the whole result fit and 0 when it had to be cut; the
// destination is always NUL-terminated (capacity > 0).
#pragma once

#include <stddef.h>

// The length of the well-formed UTF-8 sequence that begins at text, of which
// available bytes may be read: 1 for a byte below 0x80, 2 to 4 for a
// multi-byte character. 0 when the bytes there are no well-formed sequence (a
// lone continuation byte, a lead byte without all its continuation bytes, an
// overlong form, a UTF-16 surrogate, a value above U+10FFFF) or available is 0.
size_t utf8SequenceLength(const char *text, size_t available);

// Where a text of length bytes is to be cut so that at most limit bytes stay
// and no character is split: limit, or less when a well-formed multi-byte
// UTF-8 sequence begins before limit and ends after it (the cut then falls
// where that character begins); length when the text is not longer than
// limit. Bytes that form no well-formed sequence count as characters of one
// byte each, so a text in a single-byte code page is cut at limit as ever.
size_t textCutLength(const char *text, size_t length, size_t limit);

// The characters among the first length bytes of text, counted as
// textCutLength sees them (a byte outside a well-formed sequence is one).
size_t textCharacterCount(const char *text, size_t length);

// Where text (length bytes) ends once count characters are taken off its
// end; 0 when it has fewer than count characters (*fit is then 0).
size_t textWithoutLastCharacters(const char *text, size_t length, size_t count, int *fit);

int textCopy(char *dest, size_t capacity, const char *source);
int textAppend(char *dest, size_t capacity, const char *source);
// A result that does not fit is cut like the others (when there is not even
// memory to form the whole result for that, dest is left empty).
int textFormat(char *dest, size_t capacity, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int textAppendFormat(char *dest, size_t capacity, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// 1 when text is non-empty and its last character is c.
int textEndsWith(const char *text, char c);

// A tokenizer that keeps its position in *cursor instead of hidden state, so
// that loops over tokens can nest. Pass the text to start and null to
// continue. Runs of delimiters count as one; leading and trailing ones are
// ignored; each delimiter after a token is overwritten with a NUL.
char *nextToken(char *text, const char *delimiters, char **cursor);
