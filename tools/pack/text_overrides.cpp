/*
 * Turns settings and --text options into checked overrides and writes them into the string blocks
 * of a resource list. Option texts pass through parseTextOption into storeTextOverride, which
 * refuses unusable values, so that applyTextOverrides can write later without reporting errors.
 * textOverridesConflict compares the collected overrides with the separate numbered strings and
 * changes neither.
 */
#include "tools/pack/text_overrides.h"

#include <algorithm>

#include "common/text_table.h"
#include "tools/pack/utf8.h"

namespace {

const char TEXT_PREFIX[] = "text.";

std::string placeholdersOf(const std::string &text)
{
    char list[TEXT_CAPACITY];
    textPlaceholders(text.c_str(), list, sizeof list);
    return list;
}

// "name,url" as "{name}, {url}" (or "none").
std::string shownPlaceholders(const std::string &list)
{
    if (list.empty()) return "none";
    std::string shown;
    size_t start = 0;
    // For "name,url" the first comma is at 4, so start becomes 5; the next search finds none,
    // comma becomes the size 8, and start 9 ends the loop.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (!shown.empty()) shown += ", ";
        shown += "{" + list.substr(start, comma - start) + "}";
        start = comma + 1;
    }
    return shown;
}

std::string languageTags()
{
    int count = 0;
    const TextLanguage *languages = textLanguages(&count);
    std::string tags;
    for (int i = 0; i < count; i++) tags += (i ? ", " : "") + std::string(languages[i].tag);
    return tags;
}

// "\n" in a settings value is a line break, as the boxes write it.
std::string withLineBreaks(const std::string &value)
{
    std::string text;
    for (size_t i = 0; i < value.size(); i++) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            text += "\r\n";
            i++;
        } else {
            text += value[i];
        }
    }
    return text;
}

// String tables hold sixteen texts a block and blocks count from 1: id 20 is in block 2, at place
// 20 % 16 = 4.
int textBlock(int id)
{
    return id / 16 + 1;
}

void putText(ResourceList *list, int id, uint16_t language, const std::string &text)
{
    Resource *block = nullptr;
    for (Resource &r : *list) {
        if (!r.type.isText && r.type.id == RES_STRING && !r.name.isText && r.name.id == textBlock(id) &&
            r.language == language)
            block = &r;
    }
    Utf16 texts[16];
    // The block is rewritten whole, so its other fifteen texts are read first and kept. Without a
    // block in this language they stay empty and a new block is made.
    if (block) readStringBlock(block->data, texts);
    size_t ignored = 0;
    // Checked when it was given (utf8Problem).
    utf8ToUtf16(text, &texts[id % 16], &ignored);
    putResource(list, stringBlock(textBlock(id), language, texts));
}

}  // namespace

bool isTextKey(const std::string &key)
{
    // The terminating NUL is left out of the five characters compared; a key shorter than the
    // prefix does not match.
    return key.compare(0, sizeof TEXT_PREFIX - 1, TEXT_PREFIX) == 0;
}

bool storeTextOverride(const std::string &name, const std::string &value, TextOverrides *texts, std::string *error)
{
    if (!isTextKey(name)) {
        *error = name + " names no text (text.<key> or text.<key>.<language>)";
        return false;
    }
    std::string rest = name.substr(sizeof TEXT_PREFIX - 1);
    // Only the first dot splits key from tag, so no_jre.de.x asks for the language "de.x". Without
    // a dot, substr takes the whole rest as the key.
    size_t dot = rest.find('.');
    std::string key = rest.substr(0, dot);
    const TextEntry *entry = textEntryByKey(key.c_str(), key.size());
    if (!entry) {
        *error = name + ": there is no text with the id \"" + key + "\" (the ids are listed in the README)";
        return false;
    }
    TextOverride text;
    text.name = name;
    text.id = entry->id;
    text.language = 0;
    if (dot != std::string::npos) {
        std::string tag = rest.substr(dot + 1);
        const TextLanguage *language = textLanguageByTag(tag.c_str(), tag.size());
        if (!language) {
            *error = name + ": \"" + tag + "\" is not one of the launcher's languages (" + languageTags() + ")";
            return false;
        }
        text.language = language->langId;
    }
    *error = utf8Problem(name, value);
    // An empty problem text means valid UTF-8. putText relies on this check, as it ignores the
    // result of its own conversion.
    if (!error->empty()) return false;
    text.text = withLineBreaks(value);
    if (text.text.empty()) {
        *error = name + " is empty: a box or button would show nothing (leave it out to keep the launcher's text)";
        return false;
    }
    // One byte of the capacity is left for the terminating NUL.
    if (text.text.size() > TEXT_CAPACITY - 1) {
        *error = name + " is " + std::to_string(text.text.size()) + " bytes, but the launcher reads at most " +
                 std::to_string(TEXT_CAPACITY - 1);
        return false;
    }
    // The lists are compared as whole strings against those of the English text, whichever
    // language the override is for.
    std::string expected = placeholdersOf(entry->english);
    std::string got = placeholdersOf(text.text);
    if (got != expected) {
        *error = name + ": its placeholders (" + shownPlaceholders(got) + ") are not those of the original (" +
                 shownPlaceholders(expected) + ")";
        return false;
    }
    // An override for every language (0) and one for a single language are different entries, so
    // both are kept for the same id.
    for (TextOverride &given : *texts) {
        if (given.id == text.id && given.language == text.language) {
            given = text;  // a later one wins
            return true;
        }
    }
    texts->push_back(text);
    return true;
}

bool parseTextOption(const std::string &value, TextOverrides *texts, std::string *error)
{
    // Splits at the first equals sign, so the text may contain more: no_jre.de=a=b stores "a=b"
    // under text.no_jre.de.
    size_t equals = value.find('=');
    if (equals == std::string::npos || equals == 0) {
        *error = "--text needs KEY=TEXT or KEY.LANGUAGE=TEXT, got \"" + value + "\"";
        return false;
    }
    return storeTextOverride(TEXT_PREFIX + value.substr(0, equals), value.substr(equals + 1), texts, error);
}

std::string textOverridesConflict(const StringSettings &strings, const TextOverrides &texts)
{
    StringSettings::const_iterator nojre = strings.find(20);
    // An empty string 20 counts as not given and conflicts with nothing.
    if (nojre == strings.end() || nojre->second.empty()) return std::string();
    for (const TextOverride &text : texts) {
        if (text.id == TEXT_NO_JRE)
            return "nojre (string 20) and " + text.name +
                   " both give the \"No JRE found\" text: keep one (text.no_jre for every language, "
                   "text.no_jre.<language> for one)";
    }
    return std::string();
}

void applyTextOverrides(ResourceList *list, const TextOverrides &texts)
{
    // Collected before anything is written, since putText may add blocks. A language counts when
    // it has the block that holds TEXT_FIRST_ID.
    std::vector<uint16_t> languages;
    for (const Resource &r : *list) {
        if (!r.type.isText && r.type.id == RES_STRING && !r.name.isText && r.name.id == textBlock(TEXT_FIRST_ID) &&
            std::find(languages.begin(), languages.end(), r.language) == languages.end())
            languages.push_back(r.language);
    }
    if (languages.empty()) languages.push_back(packLanguage);
    for (const TextOverride &text : texts) {
        if (text.language != 0) continue;
        for (uint16_t language : languages) putText(list, text.id, language, text.text);
    }
    // A second pass, so that these overwrite what the first pass wrote into the same language.
    for (const TextOverride &text : texts) {
        if (text.language != 0) putText(list, text.id, text.language, text.text);
    }
}
