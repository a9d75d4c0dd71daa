// The table of texts and its translations as the program holds them (this
// suite links the launcher's per-language string tables), the choice of the
// language, and the filling in of placeholders.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "common/string_resource.h"
#include "common/text.h"
#include "common/text_table.h"
#include "common/user_texts.h"

namespace {

std::string loaded(int id, LANGID language)
{
    char text[TEXT_CAPACITY];
    int length = loadStringResourceIn(GetModuleHandleA(NULL), (UINT)id, language, text, sizeof text);
    return std::string(text, (size_t)length);
}

std::string placeholders(const std::string &text)
{
    char list[TEXT_CAPACITY];
    EXPECT_EQ(1, textPlaceholders(text.c_str(), list, sizeof list));
    return list;
}

int isUtf8(const std::string &text)
{
    for (size_t at = 0; at < text.size();) {
        size_t length = utf8SequenceLength(text.data() + at, text.size() - at);
        if (length == 0) return 0;
        at += length;
    }
    return 1;
}

BOOL CALLBACK collectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR data)
{
    reinterpret_cast<std::vector<LANGID> *>(data)->push_back(language);
    return TRUE;
}

}  // namespace

TEST(TextTable, IdsAreConsecutiveAndKeysUnique)
{
    for (int place = 0; place < TEXT_COUNT; place++) {
        const TextEntry *entry = textEntryAt(place);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(TEXT_FIRST_ID + place, entry->id) << entry->key;
        EXPECT_EQ(entry, textEntryById(entry->id));
        EXPECT_EQ(entry, textEntryByKey(entry->key, strlen(entry->key)));
    }
    EXPECT_EQ(nullptr, textEntryById(TEXT_FIRST_ID - 1));
    EXPECT_EQ(nullptr, textEntryById(TEXT_END_ID));
    EXPECT_EQ(nullptr, textEntryByKey("no_jr", 5));
    // Away from the settings (1 and up) and the block they share.
    EXPECT_GE(TEXT_FIRST_ID / 16, 60);
}

TEST(TextTable, EnglishTableIsTheBuiltInTextByteForByte)
{
    for (int place = 0; place < TEXT_COUNT; place++) {
        const TextEntry *entry = textEntryAt(place);
        EXPECT_EQ(entry->english, loaded(entry->id, TEXT_LANGUAGE_ENGLISH)) << entry->key;
    }
}

TEST(TextTable, EveryLanguageHasEveryTextWithTheOriginalsPlaceholders)
{
    int count = 0;
    const TextLanguage *languages = textLanguages(&count);
    ASSERT_EQ(15, count);
    for (int l = 0; l < count; l++) {
        int translated = 0;
        for (int place = 0; place < TEXT_COUNT; place++) {
            const TextEntry *entry = textEntryAt(place);
            std::string text = loaded(entry->id, languages[l].langId);
            SCOPED_TRACE(std::string(languages[l].tag) + " " + entry->key);
            ASSERT_FALSE(text.empty());
            EXPECT_TRUE(isUtf8(text)) << text;
            EXPECT_EQ(placeholders(entry->english), placeholders(text)) << text;
            // Line breaks as the boxes write them: CR LF, never a bare LF.
            for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
                EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << text;
            // The progress window shows one button at a time, and no label,
            // English or not, marks an accelerator letter: none can clash.
            if (strncmp(entry->key, "button_", 7) == 0) EXPECT_EQ(std::string::npos, text.find('&')) << text;
            if (text != entry->english) translated++;
        }
        // A table copied from English (or half translated) is caught here;
        // a few words are the same in some languages (Pause, Error).
        if (languages[l].langId != TEXT_LANGUAGE_ENGLISH) {
            EXPECT_GE(translated, TEXT_COUNT - 4) << languages[l].tag;
        }
    }
}

TEST(TextTable, TheProgramHoldsExactlyTheListedLanguages)
{
    int count = 0;
    const TextLanguage *languages = textLanguages(&count);
    std::vector<LANGID> found;
    EnumResourceLanguagesA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(TEXT_FIRST_ID / 16 + 1),
                           collectLanguage, reinterpret_cast<LONG_PTR>(&found));
    ASSERT_EQ((size_t)count, found.size());
    for (int l = 0; l < count; l++) {
        bool present = false;
        for (LANGID id : found) present = present || id == languages[l].langId;
        EXPECT_TRUE(present) << languages[l].tag;
        EXPECT_EQ(&languages[l], textLanguageByTag(languages[l].tag, strlen(languages[l].tag)));
    }
    EXPECT_EQ(0x0416, textLanguageByTag("PT-br", 5)->langId);
    EXPECT_EQ(nullptr, textLanguageByTag("pt", 2));
    EXPECT_EQ(nullptr, textLanguageByTag("sv", 2));
}

TEST(TextLanguageChoice, InterfaceLanguageThenPrimaryLanguageThenEnglish)
{
    const LANGID all[] = {0x0409, 0x0407, 0x040C, 0x0C0A, 0x0410, 0x0416, 0x0413, 0x0415,
                          0x0419, 0x0422, 0x041F, 0x0411, 0x0412, 0x0804, 0x0404};
    const int count = (int)(sizeof all / sizeof all[0]);
    struct Case {
        LANGID ui;
        LANGID wanted;
        const char *what;
    } cases[] = {
        {0x0407, 0x0407, "de-DE"},         {0x0C07, 0x0407, "de-AT: German"},
        {0x0816, 0x0416, "pt-PT: Brazil's"}, {0x080A, 0x0C0A, "es-MX: Spain's"},
        {0x0809, 0x0409, "en-GB: English"}, {0x0411, 0x0411, "ja-JP"},
        {0x0804, 0x0804, "zh-CN"},         {0x0404, 0x0404, "zh-TW"},
        {0x0C04, 0x0404, "zh-HK: Traditional"}, {0x1404, 0x0404, "zh-MO: Traditional"},
        {0x1004, 0x0804, "zh-SG: Simplified"}, {0x7C04, 0x0404, "zh-Hant"},
        {0x0004, 0x0804, "zh-Hans"},       {0x041D, 0x0409, "sv-SE: none, English"},
        {0x0408, 0x0409, "el-GR: none"},   {0x0000, 0x0409, "neutral"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.wanted, pickTextLanguage(c.ui, all, count)) << c.what;
    // Without tables of its own (a template without texts): English.
    EXPECT_EQ(0x0409, pickTextLanguage(0x0407, nullptr, 0));
    const LANGID onlyPortugal[] = {0x0816};
    EXPECT_EQ(0x0816, pickTextLanguage(0x0416, onlyPortugal, 1));
}

TEST(TextLanguageChoice, MissingTextComesFromEnglish)
{
    // Greek has no table: every text is English.
    char text[TEXT_CAPACITY];
    loadUserText(TEXT_NO_JRE_TITLE, 0x0408, text, sizeof text);
    EXPECT_STREQ("No JRE found", text);
    loadUserText(TEXT_NO_JRE_TITLE, 0x0407, text, sizeof text);
    EXPECT_STREQ("Keine Java-Laufzeitumgebung gefunden", text);
    // Cut at a character boundary.
    loadUserText(TEXT_ERROR_TITLE, 0x0419, text, 6);
    EXPECT_STREQ("Ош", text);
}

TEST(Placeholders, FilledOnceAndOnlyTheirOwn)
{
    const TextArg args[] = {{"name", "A {min} B"}, {"min", "1.8"}, {"url", nullptr}};
    struct Case {
        const char *text;
        const char *wanted;
    } cases[] = {
        {"{name} needs {min}", "A {min} B needs 1.8"},   // a value is not read again
        {"{min}{min}", "1.81.8"},
        {"{max} stays", "{max} stays"},                   // no argument: kept as written
        {"{ name} {Name} {} {", "{ name} {Name} {} {"},  // not placeholders
        {"at {url}.", "at ."},                            // a null value is empty
        {"", ""},
    };
    for (const Case &c : cases) {
        char out[64];
        EXPECT_EQ(1, fillPlaceholders(out, sizeof out, c.text, args, 3)) << c.text;
        EXPECT_STREQ(c.wanted, out) << c.text;
    }
    char small[8];
    const TextArg cyrillic[] = {{"name", "Бухгалтерия"}};
    EXPECT_EQ(0, fillPlaceholders(small, sizeof small, "{name}", cyrillic, 1));
    EXPECT_STREQ("Бух", small);  // 6 of 7 bytes: never half a letter
}

TEST(Placeholders, ListedSortedWithRepeats)
{
    char list[64];
    EXPECT_EQ(1, textPlaceholders("{url} {requirement} {url} {x", list, sizeof list));
    EXPECT_STREQ("requirement,url,url", list);
    EXPECT_EQ(1, textPlaceholders("none here", list, sizeof list));
    EXPECT_STREQ("", list);
}
