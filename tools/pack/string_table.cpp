#include "tools/pack/string_table.h"

#include "common/text_table.h"
#include "tools/pack/utf8.h"

void putStringTable(ResourceList *list, const StringSettings &strings)
{
    // The blocks of the settings only: the template's tables of texts (ids
    // TEXT_FIRST_ID and up, in every language) stay.
    for (int block = 1; block <= TEXT_FIRST_ID / 16; block++) removeResources(list, RES_STRING, block);
    // strings is ordered by id, so the ids of one block come together.
    auto it = strings.begin();
    while (it != strings.end() && it->first / 16 < TEXT_FIRST_ID / 16) {
        int block = it->first / 16;
        Utf16 texts[16];
        // The texts were checked when they were given (utf8Problem).
        size_t ignored = 0;
        for (; it != strings.end() && it->first / 16 == block; ++it) utf8ToUtf16(it->second, &texts[it->first % 16], &ignored);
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
