#include "common/text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

int textCopy(char *dest, size_t capacity, const char *source)
{
    if (capacity == 0) return 0;
    size_t length = strlen(source);
    if (length >= capacity) {
        memcpy(dest, source, capacity - 1);
        dest[capacity - 1] = '\0';
        return 0;
    }
    memcpy(dest, source, length + 1);
    return 1;
}

int textAppend(char *dest, size_t capacity, const char *source)
{
    size_t used = strnlen(dest, capacity);
    if (used >= capacity) return 0;
    return textCopy(dest + used, capacity - used, source);
}

static int formatInto(char *dest, size_t capacity, const char *format, va_list arguments)
{
    if (capacity == 0) return 0;
    int written = vsnprintf(dest, capacity, format, arguments);
    if (written < 0) {
        dest[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(written) < capacity;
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

static char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

int textStartsWithNoCase(const char *text, size_t length, const char *prefix)
{
    size_t prefixLength = strlen(prefix);
    if (length < prefixLength) return 0;
    for (size_t i = 0; i < prefixLength; i++) {
        if (asciiLower(text[i]) != asciiLower(prefix[i])) return 0;
    }
    return 1;
}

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
