// The publisher's own texts: what the packer refuses (naming the key), and how
// the accepted ones land in the template's per-language string tables.
#include <gtest/gtest.h>

#include <string>

#include "common/text_table.h"
#include "tests/native/pack/pack_test_support.h"
#include "tools/pack/resource_set.h"
#include "tools/pack/string_table.h"
#include "tools/pack/text_overrides.h"
#include "tools/pack/utf8.h"

namespace {

// A string table block as the resource compiler makes it.
Resource block(int name, uint16_t language, const std::u16string (&texts)[16])
{
    // String resources come in blocks of 16, and the resource name is the block's number. Each
    // text is a length word followed by its UTF-16 units without a terminator, and an empty text
    // still takes its zero length word, so the places of later texts hold.
    Resource r;
    r.type = resourceId(RES_STRING);
    r.name = resourceId((uint16_t)name);
    r.language = language;
    r.codepage = 0;
    for (const std::u16string &t : texts) {
        // The length counts UTF-16 units, not bytes: "Old" is stored as 3 and then six bytes.
        appendU16(r.data, (uint16_t)t.size());
        appendUtf16(r.data, t);
    }
    return r;
}

// Text id of the block in that language, as UTF-16 ("" when absent).
std::u16string textIn(const ResourceList &list, int id, uint16_t language)
{
    // Id 992 lies in block 992 / 16 + 1 = 63 at place 0, and id 1 in block 1 at place 1. The texts
    // vary in length, so the ones before the wanted place have to be walked over one at a time.
    for (const Resource &r : list) {
        if (r.type.id != RES_STRING || r.name.id != id / 16 + 1 || r.language != language) continue;
        size_t at = 0;
        for (int place = 0; place < 16; place++) {
            uint16_t length = readU16(r.data, at);
            std::u16string text;
            for (uint16_t i = 0; i < length; i++) text += (char16_t)readU16(r.data, at + 2 + 2 * i);
            if (place == id % 16) return text;
            // Skips the length word and two bytes for each unit.
            at += 2 + 2 * (size_t)length;
        }
    }
    return u"";
}

std::u16string utf16(const std::string &text)
{
    // A failed conversion is not reported here, so callers must pass valid UTF-8.
    Utf16 out;
    size_t bad = 0;
    utf8ToUtf16(text, &out, &bad);
    return out;
}

}  // namespace

TEST(TextOverrides, RefusalsNameTheKey)
{
    // Placeholders are compared as a sorted list with repeats counted: a second {url} is refused,
    // and {requirement} {link} is reported as ({link}, {requirement}). Ids are case-sensitive, as
    // NO_JRE shows. The limit is 1023 bytes, so the 1024-byte text is the shortest one over it.
    struct Case {
        const char *key;
        std::string value;
        // A part of the expected message; an empty string marks a value that must be accepted.
        const char *message;
    } cases[] = {
        {"text.no_such_text", "x", "text.no_such_text: there is no text with the id \"no_such_text\""},
        {"text.", "x", "text.: there is no text with the id \"\""},
        {"text.NO_JRE", "x", "text.NO_JRE: there is no text with the id \"NO_JRE\""},
        {"text.no_jre.xx", "{requirement} {url}", "text.no_jre.xx: \"xx\" is not one of the launcher's languages (en, de,"},
        {"text.no_jre.pt", "{requirement} {url}", "\"pt\" is not one of the launcher's languages"},
        {"text.no_jre", "{requirement} only", "text.no_jre: its placeholders ({requirement}) are not those of the "
                                              "original ({requirement}, {url})"},
        {"text.no_jre.de", "{requirement} {url} {url}", "text.no_jre.de: its placeholders ({requirement}, {url}, "
                                                        "{url}) are not those"},
        {"text.no_jre", "{requirement} {link}", "({link}, {requirement}) are not those of the original"},
        {"text.button_pause", "%s", ""},  // printf forms are plain text: accepted
        {"text.error_title", "{name}", "text.error_title: its placeholders ({name}) are not those of the original "
                                       "(none)"},
        {"text.error_title", std::string("Fehl\xe9r"), "text.error_title is not UTF-8 text (byte 0xe9 at offset 4)"},
        {"text.status_ready.ru", std::string("\xd0\x93\xd0"), "text.status_ready.ru is not UTF-8 text"},
        {"text.error_title", "", "text.error_title is empty"},
        {"text.error_title", std::string(1024, 'x'), "text.error_title is 1024 bytes, but the launcher reads at most 1023"},
    };
    for (const Case &c : cases) {
        TextOverrides texts;
        std::string error;
        bool stored = storeTextOverride(c.key, c.value, &texts, &error);
        if (c.message[0] == '\0') {
            EXPECT_TRUE(stored) << c.key << ": " << error;
            continue;
        }
        EXPECT_FALSE(stored) << c.key;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.key << ": " << error;
        // A refused text must leave nothing behind in the list.
        EXPECT_TRUE(texts.empty()) << c.key;
    }
}

TEST(TextOverrides, SettingsFileAndTextOptionRefuseAlike)
{
    // One bad text goes in by three routes: a settings file, --text and --set. The literals with
    // \xe4 are split in two because the letters "de" after it are hex digits and would be read as
    // part of the escape.
    struct Case {
        std::string line;   // in a settings file
        std::string option; // the same as --text
        const char *message;
    } cases[] = {
        {"text.no_jre_titel = Kein Java", "no_jre_titel=Kein Java", "there is no text with the id \"no_jre_titel\""},
        {"text.button_launch.de = Starten", "button_launch.de=Starten",
         "text.button_launch.de: its placeholders (none) are not those of the original ({name})"},
        {"text.consent_title = Herunterl\xe4" "den", "consent_title=Herunterl\xe4" "den",
         "text.consent_title is not UTF-8 text (byte 0xe4 at offset 9)"},
    };
    for (const Case &c : cases) {
        std::string conf = writeConfig("texts.conf", "name = Numo\n" + c.line + "\n");
        PackJob fromFile;
        std::string error;
        EXPECT_FALSE(parseArgs({"--config", conf, "--out", "x.exe"}, &fromFile, &error)) << c.line;
        EXPECT_NE(std::string::npos, error.find(conf + ":2: ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        PackJob fromOption;
        EXPECT_FALSE(parseArgs({"--text", c.option, "--out", "x.exe"}, &fromOption, &error)) << c.option;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        PackJob fromSet;
        // --set uses the settings file's key, so it needs the "text." prefix that --text leaves
        // out.
        EXPECT_FALSE(parseArgs({"--set", "text." + c.option, "--out", "x.exe"}, &fromSet, &error)) << c.option;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
    // --set takes a text as the settings file does.
    PackJob set;
    std::string why;
    ASSERT_TRUE(parseArgs({"--set", "name=Numo", "--set", "text.no_jre_title.ru=Java?", "--out", "x.exe"}, &set, &why)) << why;
    // Only the text lands in texts; the name given through the other --set does not.
    ASSERT_EQ(1u, set.texts.size());
    EXPECT_EQ(TEXT_NO_JRE_TITLE, set.texts[0].id);
    // The language suffix is stored as a Windows language id: "ru" becomes 0x0419.
    EXPECT_EQ(0x0419, set.texts[0].language);
    PackJob job;
    std::string error;
    EXPECT_FALSE(parseArgs({"--text", "no equals sign", "--out", "x.exe"}, &job, &error));
    EXPECT_NE(std::string::npos, error.find("--text needs KEY=TEXT or KEY.LANGUAGE=TEXT")) << error;
}

TEST(TextOverrides, AcceptedTextsWithLineBreaksAndTheLastOneWins)
{
    // The doubled backslash puts a backslash and an "n" into the file, which the packer turns into
    // a line break. The language code is written as DE to show that its case does not matter.
    std::string conf = writeConfig("texts-ok.conf", "name = Numo\n"
                                                    "text.no_jre = {requirement}.\\nGet it at {url}\n"
                                                    "text.no_jre.DE = {requirement}.\\nHolen Sie es bei {url}\n");
    PackJob job;
    std::string error;
    ASSERT_TRUE(parseArgs({"--config", conf, "--out", "x.exe", "--text", "no_jre={url}: {requirement}"}, &job, &error))
        << error;
    // The --text value replaces the file's entry for the same id and language instead of adding a
    // third one.
    ASSERT_EQ(2u, job.texts.size());
    EXPECT_EQ(TEXT_NO_JRE, job.texts[0].id);
    // Language 0 marks a text given without a language.
    EXPECT_EQ(0, job.texts[0].language);
    // The placeholders stand in the opposite order to the file's text, which is allowed as long as
    // the same ones are there.
    EXPECT_EQ("{url}: {requirement}", job.texts[0].text);  // --text comes after the file
    EXPECT_EQ(0x0407, job.texts[1].language);
    // The escape is stored as a carriage return and a line feed, not as a line feed alone.
    EXPECT_EQ("{requirement}.\r\nHolen Sie es bei {url}", job.texts[1].text);
}

TEST(TextOverrides, NojreAndTextNoJreTogetherAreRefused)
{
    // The conflict counts even when the text is given for one language only, and the message names
    // the exact key that was used.
    for (const char *key : {"text.no_jre", "text.no_jre.ru"}) {
        std::string conf = writeConfig("nojre.conf", std::string("name = Numo\nnojre = No Java: %s\n") + key +
                                                         " = {requirement} {url}\n");
        PackJob job;
        std::string error;
        EXPECT_FALSE(parseArgs({"--config", conf, "--out", "x.exe"}, &job, &error)) << key;
        EXPECT_NE(std::string::npos, error.find(std::string("nojre (string 20) and ") + key +
                                                " both give the \"No JRE found\" text"))
            << error;
    }
    // Either alone is fine, and so is nojre with another text.
    PackJob job;
    std::string error;
    // String 20 is the same setting as nojre, here given by its number.
    EXPECT_TRUE(parseArgs({"--string", "20=No Java: %s", "--text", "no_jre_title=Java", "--out", "x.exe"}, &job,
                          &error))
        << error;
}

TEST(TextOverrides, StringIdsOfTheTextsAreRefused)
{
    // Both ends of the range and two ids inside it. The 80 ids from 992 to 1071 fill exactly five
    // string blocks, 63 to 67.
    for (const char *value : {"992=x", "1000=Fehler", "1066=Retry", "1071=x"}) {
        PackJob job;
        std::string error;
        EXPECT_FALSE(parseArgs({"--string", value, "--out", "x.exe"}, &job, &error)) << value;
        EXPECT_NE(std::string::npos, error.find("is among the launcher's texts (ids 992 to 1071): set them with --text"))
            << error;
    }
    // Ids below the texts and above them are no settings the launcher reads:
    // refused as such, and written as given with --unchecked (even then, the
    // texts' own ids stay refused).
    for (const char *value : {"991=x", "1072=x", "65535=x"}) {
        PackJob job;
        std::string error;
        EXPECT_FALSE(parseArgs({"--string", value, "--out", "x.exe"}, &job, &error)) << value;
        EXPECT_NE(std::string::npos, error.find("is not a setting the launcher reads")) << error;
        PackJob unchecked;
        EXPECT_TRUE(parseArgs({"--string", value, "--unchecked", "--out", "x.exe"}, &unchecked, &error)) << error;
    }
    PackJob job;
    std::string error;
    EXPECT_FALSE(parseArgs({"--string", "1000=x", "--unchecked", "--out", "x.exe"}, &job, &error));
}

TEST(TextOverrides, WrittenIntoEveryLanguageOrOneAndSettingsLeaveTheTablesAlone)
{
    // A template's first table of texts (ids 992 to 1007) in English and
    // German, and a settings block packed earlier.
    std::u16string english[16], german[16], settings[16];
    // The index is the text's place in its block, id modulo 16. Texts that are not set here stay
    // empty.
    english[TEXT_ERROR_TITLE % 16] = u"Error";
    english[TEXT_NO_JRE_TITLE % 16] = u"No JRE found";
    german[TEXT_ERROR_TITLE % 16] = u"Fehler";
    german[TEXT_NO_JRE_TITLE % 16] = u"Keine Java-Laufzeitumgebung gefunden";
    settings[1] = u"Old";
    ResourceList list = {block(TEXT_FIRST_ID / 16 + 1, 0x0409, english), block(TEXT_FIRST_ID / 16 + 1, 0x0407, german),
                         block(1, 0x0409, settings)};
    putStringTable(&list, StringSettings{{1, "Numo"}});
    // The count stays at three because the settings replace the existing block 1, where "Old" was,
    // and add no block of their own.
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(u"Numo", textIn(list, 1, 0x0409));
    EXPECT_EQ(u"Fehler", textIn(list, TEXT_ERROR_TITLE, 0x0407));

    TextOverrides texts;
    std::string error;
    // The one for a language wins, even when given first.
    ASSERT_TRUE(storeTextOverride("text.no_jre_title.de", "Kein Java für Numo", &texts, &error)) << error;
    ASSERT_TRUE(storeTextOverride("text.no_jre_title", "Numo needs Java", &texts, &error)) << error;
    ASSERT_TRUE(storeTextOverride("text.status_ready.ja", "準備完了", &texts, &error)) << error;
    // The German title comes from its own override and the English one from the general override,
    // whichever was stored first.
    applyTextOverrides(&list, texts);
    EXPECT_EQ(u"Numo needs Java", textIn(list, TEXT_NO_JRE_TITLE, 0x0409));
    EXPECT_EQ(utf16("Kein Java für Numo"), textIn(list, TEXT_NO_JRE_TITLE, 0x0407));
    // The rest of each block is kept.
    EXPECT_EQ(u"Error", textIn(list, TEXT_ERROR_TITLE, 0x0409));
    EXPECT_EQ(u"Fehler", textIn(list, TEXT_ERROR_TITLE, 0x0407));
    // A language the template has no table of gets one of its own.
    EXPECT_EQ(utf16("準備完了"), textIn(list, TEXT_STATUS_READY, 0x0411));
    // A text given for Japanese alone must not show up in the English table.
    EXPECT_EQ(u"", textIn(list, TEXT_STATUS_READY, 0x0409));
    // Id 1 is a setting and not one of the texts, so applying the overrides must leave it as
    // putStringTable wrote it.
    EXPECT_EQ(u"Numo", textIn(list, 1, 0x0409));
}
