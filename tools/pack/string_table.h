// The launcher's settings as string table resources: blocks of sixteen
// strings, block n holding ids (n - 1) * 16 to (n - 1) * 16 + 15, each string
// a length word and its UTF-16 units.
#pragma once

#include <map>
#include <string>

#include "tools/pack/resource_set.h"

// The string ids of the blocks that hold the launcher's texts (every id of
// those blocks, used or not: settings there would replace texts).
enum { TEXT_BLOCKS_FIRST_ID = 992, TEXT_BLOCKS_LAST_ID = 1071 };
bool isTextStringId(int id);

// A string table block: block name (id / 16 + 1) and language, holding the
// sixteen texts as length words and UTF-16 units.
Resource stringBlock(int blockName, uint16_t language, const Utf16 texts[16]);
// The sixteen texts of a block's data; what the data lacks stays as it was.
void readStringBlock(const Bytes &data, Utf16 texts[16]);

// id -> the string's text, UTF-8 (checked when it was given).
typedef std::map<int, std::string> StringSettings;

// Replaces the list's string table of settings with one holding exactly these
// strings. Ids not given are absent; an empty text is stored with length 0.
// The blocks that hold the launcher's texts (ids TEXT_FIRST_ID to TEXT_END_ID - 1,
// sixteen to a block) are left alone,
// and so are ids given in their range (refused where they are given).
void putStringTable(ResourceList *list, const StringSettings &strings);
