/*
 * Reads a string straight from its resource block and converts it to the ANSI code page. Both
 * public functions differ only in how they find the block, with or without a language; the shared
 * loader walks to the entry, converts it and cuts it to the buffer. A string that cannot be had
 * gives 0 and an empty buffer.
 */
#include "common/string_resource.h"

#include <stdlib.h>
#include <string.h>

#include "common/text.h"

// Strings are kept sixteen to a block: block id / 16 + 1 holds string id at
// place id % 16, each as a count of UTF-16 units and the units.
#define STRING_BLOCK_OF(id) MAKEINTRESOURCEA((LOWORD(id) >> 4) + 1)

static int loadFromBlock(HMODULE module, HRSRC block, UINT id, char *buffer, int limit)
{
    buffer[0] = '\0';
    if (limit <= 1 || !block) return 0;
    HGLOBAL loaded = LoadResource(module, block);
    const WCHAR *units = loaded ? static_cast<const WCHAR *>(LockResource(loaded)) : NULL;
    DWORD size = SizeofResource(module, block) / sizeof(WCHAR);
    if (!units) return 0;
    const WCHAR *end = units + size;
    const WCHAR *entry = units;
    // Skips the entries before the wanted one, each a count plus that many units; an empty one
    // still takes one unit. Id 19 is in block 2 at place 3, so three are skipped.
    for (UINT place = id & 15; place > 0 && entry < end; place--) entry += *entry + 1;
    // Refuses a place beyond the block, an empty entry, and a count that would reach past the
    // block's end.
    if (entry >= end || *entry == 0 || entry + 1 + *entry > end) return 0;

    int count = *entry;
    // This first call only measures. The count excludes any NUL, so the converted text has none
    // and gets its terminator after the copy.
    int needed = WideCharToMultiByte(CP_ACP, 0, entry + 1, count, NULL, 0, NULL, NULL);
    if (needed <= 0) return 0;
    char *converted = static_cast<char *>(malloc((size_t)needed));
    if (!converted) return 0;
    WideCharToMultiByte(CP_ACP, 0, entry + 1, count, converted, needed, NULL, NULL);
    // Cut like every other text: never inside a character.
    int stored = (int)textCutLength(converted, (size_t)needed, (size_t)limit - 1);
    memcpy(buffer, converted, (size_t)stored);
    buffer[stored] = '\0';
    free(converted);
    return stored;
}

int loadStringResource(HMODULE module, UINT id, char *buffer, int limit)
{
    // With no room for even one character the search is skipped, and the loader answers 0 for the
    // null block.
    HRSRC block = limit > 1 ? FindResourceA(module, STRING_BLOCK_OF(id), MAKEINTRESOURCEA(6)) : NULL;
    return loadFromBlock(module, block, id, buffer, limit);
}

int loadStringResourceIn(HMODULE module, UINT id, WORD language, char *buffer, int limit)
{
    HRSRC block = limit > 1 ? FindResourceExA(module, MAKEINTRESOURCEA(6), STRING_BLOCK_OF(id), language) : NULL;
    return loadFromBlock(module, block, id, buffer, limit);
}
