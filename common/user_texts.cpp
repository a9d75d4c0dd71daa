/*
 * Picks the language of the user's texts and loads each text in it, falling back to English. The
 * first call of userTextLanguage lists the languages of the program's string tables, lets
 * pickTextLanguage choose and keeps the answer in chosenLanguage, where 0 means not chosen yet.
 * The format functions load a text and then fill in its placeholders.
 */
#include "common/user_texts.h"

#include "common/string_resource.h"
#include "common/text.h"

namespace {

enum { MOST_LANGUAGES = 64 };

struct FoundLanguages {
    LANGID ids[MOST_LANGUAGES];
    int count;
};

// Main thread only: chosen before the first text is shown.
LANGID chosenLanguage = 0;

// Returning TRUE keeps the enumeration going; languages beyond the array's 64 places are dropped.
BOOL CALLBACK collectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR data)
{
    FoundLanguages *found = reinterpret_cast<FoundLanguages *>(data);
    if (found->count < MOST_LANGUAGES) found->ids[found->count++] = language;
    return TRUE;
}

int holds(const LANGID *available, int count, LANGID language)
{
    for (int i = 0; i < count; i++) {
        if (available[i] == language) return 1;
    }
    return 0;
}

// The Chinese table of the same script as language, or 0 when it is no
// Chinese one (LANG_CHINESE 0x04, with its neutral forms zh-Hans and zh-Hant).
LANGID chineseScript(LANGID language)
{
    if (PRIMARYLANGID(language) != LANG_CHINESE) return 0;
    switch (SUBLANGID(language)) {
    case SUBLANG_CHINESE_TRADITIONAL:
    case SUBLANG_CHINESE_HONGKONG:
    case SUBLANG_CHINESE_MACAU:
    case 0x1F:  // zh-Hant, 0x7C04
        return 0x0404;
    default:
        return 0x0804;
    }
}

}  // namespace

// The steps run from the closest match to the loosest. Austrian German (0x0C07) with only 0x0407
// available shares primary language 0x07 and gets 0x0407. Among several such tables the first
// listed wins, and Chinese without its own script's table also ends up here.
LANGID pickTextLanguage(LANGID ui, const LANGID *available, int count)
{
    if (holds(available, count, ui)) return ui;
    LANGID script = chineseScript(ui);
    if (script && holds(available, count, script)) return script;
    for (int i = 0; i < count; i++) {
        if (PRIMARYLANGID(available[i]) == PRIMARYLANGID(ui)) return available[i];
    }
    return TEXT_LANGUAGE_ENGLISH;
}

LANGID userTextLanguage()
{
    if (chosenLanguage) return chosenLanguage;
    // String resources are stored in blocks of 16, so id 1000 lies in block 1000 / 16 + 1 = 63. If
    // nothing is found, count stays 0 and English is picked.
    FoundLanguages found = {};
    // The first table of texts tells which languages the program has.
    EnumResourceLanguagesA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(6),
                           MAKEINTRESOURCEA(TEXT_FIRST_ID / 16 + 1), collectLanguage,
                           reinterpret_cast<LONG_PTR>(&found));
    chosenLanguage = pickTextLanguage(GetUserDefaultUILanguage(), found.ids, found.count);
    return chosenLanguage;
}

// Passing 0 makes the next userTextLanguage choose afresh.
void useTextLanguage(LANGID language)
{
    chosenLanguage = language;
}

void loadUserText(int id, LANGID language, char *out, size_t capacity)
{
    if (capacity == 0) return;
    // Clamped before the cast, so that a huge capacity cannot overflow the int.
    int limit = capacity > TEXT_CAPACITY ? TEXT_CAPACITY : (int)capacity;
    HMODULE module = GetModuleHandleA(NULL);
    if (loadStringResourceIn(module, (UINT)id, language, out, limit) > 0) return;
    if (language != TEXT_LANGUAGE_ENGLISH &&
        loadStringResourceIn(module, (UINT)id, TEXT_LANGUAGE_ENGLISH, out, limit) > 0)
        return;
    const TextEntry *entry = textEntryById(id);
    textCopy(out, capacity, entry ? entry->english : "");
}

int formatUserTextIn(LANGID language, char *dest, size_t capacity, int id, const TextArg *args, int count)
{
    char text[TEXT_CAPACITY];
    loadUserText(id, language, text, sizeof text);
    return fillPlaceholders(dest, capacity, text, args, count);
}

int formatUserTextWith(char *dest, size_t capacity, int id, const TextArg *args, int count)
{
    return formatUserTextIn(userTextLanguage(), dest, capacity, id, args, count);
}
