#include "common/argument_quoting.h"

#include <string.h>

// A wildcard is quoted too: Java's own launcher on Windows expands an
// unquoted * or ? in the program's arguments into the names of matching files
// (a Unix shell's habit), while a quoted one reaches the program as typed.
static int needsQuotes(const char *arg, QuoteMode mode)
{
    return mode == QUOTE_ALWAYS || arg[0] == '\0' || strpbrk(arg, " \t\"*?") != nullptr;
}

// Walks arg in its quoted form, handing each output character to emit.
template <typename Emit>
static void emitQuoted(const char *arg, Emit emit)
{
    emit('"');
    const char *p = arg;
    while (*p) {
        size_t backslashes = 0;
        while (p[backslashes] == '\\') backslashes++;
        char next = p[backslashes];
        // Backslashes count double before a quote: the inner quote's escape
        // or the closing quote that follows the argument.
        size_t copies = (next == '"' || next == '\0') ? 2 * backslashes : backslashes;
        for (size_t i = 0; i < copies; i++) emit('\\');
        p += backslashes;
        if (*p == '\0') break;
        if (*p == '"') emit('\\');
        emit(*p++);
    }
    emit('"');
}

size_t quotedArgumentLength(const char *arg, QuoteMode mode)
{
    if (!needsQuotes(arg, mode)) return strlen(arg);
    size_t length = 0;
    emitQuoted(arg, [&length](char) { length++; });
    return length;
}

int appendQuotedArgument(char *dest, size_t capacity, const char *arg, QuoteMode mode)
{
    size_t used = strnlen(dest, capacity);
    size_t length = quotedArgumentLength(arg, mode);
    if (used >= capacity || length >= capacity - used) return 0;
    char *out = dest + used;
    if (!needsQuotes(arg, mode)) {
        memcpy(out, arg, length);
    } else {
        emitQuoted(arg, [&out](char c) { *out++ = c; });
    }
    dest[used + length] = '\0';
    return 1;
}
