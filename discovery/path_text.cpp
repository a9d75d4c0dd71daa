/*
 * Joins two pieces of text into one malloc block that the caller must free.
 */
#include "discovery/path_text.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

char *joinPath(const char *head, size_t headLength, const char *tail)
{
    size_t tailLength = strlen(tail);
    // Checked by subtraction, since the sum itself could wrap.
    if (headLength > SIZE_MAX - tailLength - 1) return nullptr;
    char *path = static_cast<char *>(malloc(headLength + tailLength + 1));
    if (!path) return nullptr;
    memcpy(path, head, headLength);
    memcpy(path + headLength, tail, tailLength + 1);
    return path;
}
