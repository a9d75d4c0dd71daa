#include "tools/pack/string_table.h"

#include <algorithm>

#include "common/text_table.h"
#include "tools/pack/utf8.h"

namespace {

// The string blocks (resource names) that hold the launcher's texts.
bool holdsTexts(int blockName)
{
    return blockName >= TEXT_FIRST_ID / 16 + 1 && blockName <= (TEXT_END_ID - 1) / 16 + 1;
}

}  // namespace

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
        Resource r;
        r.type = resourceId(RES_STRING);
        r.name = resourceId((uint16_t)(block + 1));
        r.language = packLanguage;
        r.codepage = 0;
        for (const Utf16 &text : texts) {
            appendU16(r.data, (uint16_t)text.size());
            appendUtf16(r.data, text);
        }
        putResource(list, r);
    }
}
