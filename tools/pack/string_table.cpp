#include "tools/pack/string_table.h"

#include <algorithm>

#include "common/text_table.h"
#include "tools/pack/utf8.h"

static_assert(TEXT_BLOCKS_FIRST_ID == TEXT_FIRST_ID / 16 * 16, "the texts' first block");
static_assert(TEXT_BLOCKS_LAST_ID == (TEXT_END_ID - 1) / 16 * 16 + 15, "the texts' last block");

bool isTextStringId(int id)
{
    return id >= TEXT_BLOCKS_FIRST_ID && id <= TEXT_BLOCKS_LAST_ID;
}

namespace {

// The string blocks (resource names, id / 16 + 1) that hold the launcher's texts.
bool holdsTexts(int blockName)
{
    return isTextStringId((blockName - 1) * 16);
}

}  // namespace

Resource stringBlock(int blockName, uint16_t language, const Utf16 texts[16])
{
    Resource r;
    r.type = resourceId(RES_STRING);
    r.name = resourceId((uint16_t)blockName);
    r.language = language;
    r.codepage = 0;
    for (int place = 0; place < 16; place++) {
        appendU16(r.data, (uint16_t)texts[place].size());
        appendUtf16(r.data, texts[place]);
    }
    return r;
}

void readStringBlock(const Bytes &data, Utf16 texts[16])
{
    size_t at = 0;
    for (int place = 0; place < 16 && at + 2 <= data.size(); place++) {
        uint16_t length = readU16(data, at);
        at += 2;
        if (at + 2 * (size_t)length > data.size()) break;
        texts[place].clear();
        for (uint16_t unit = 0; unit < length; unit++) texts[place] += (char16_t)readU16(data, at + 2 * unit);
        at += 2 * (size_t)length;
    }
}

void putStringTable(ResourceList *list, const StringSettings &strings)
{
    // The blocks of the settings only: the template's tables of texts (in
    // every language) stay.
    list->erase(std::remove_if(list->begin(), list->end(),
                               [](const Resource &r) {
                                   return !r.type.isText && r.type.id == RES_STRING &&
                                          (r.name.isText || !holdsTexts(r.name.id));
                               }),
                list->end());
    // strings is ordered by id, so the ids of one block come together.
    auto it = strings.begin();
    while (it != strings.end()) {
        int block = it->first / 16;
        Utf16 texts[16];
        // The texts were checked when they were given (utf8Problem).
        size_t ignored = 0;
        for (; it != strings.end() && it->first / 16 == block; ++it) utf8ToUtf16(it->second, &texts[it->first % 16], &ignored);
        if (holdsTexts(block + 1)) continue;
        putResource(list, stringBlock(block + 1, packLanguage, texts));
    }
}
