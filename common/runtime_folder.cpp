/*
 * Measures the text and the tail first, and copies only when both fit.
 */
#include "common/runtime_folder.h"

#include <string.h>

#include "common/text.h"

int appendRuntimeBinFolder(char *folder, size_t capacity)
{
    const char *tail = textEndsWith(folder, '\\') ? "jre\\bin" : "\\jre\\bin";
    size_t used = strnlen(folder, capacity);
    // Strictly less, to leave room for the NUL: "\jre\bin" needs 9 free bytes.
    if (used >= capacity || strlen(tail) >= capacity - used) return 0;
    memcpy(folder + used, tail, strlen(tail) + 1);
    return 1;
}
