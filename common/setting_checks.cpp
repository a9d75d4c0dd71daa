#include "common/setting_checks.h"

#include <string.h>

namespace {

const char *const preferenceWords[] = {"any", "64/32", "64", "32", "bundled"};
const int PREFERENCE_COUNT = sizeof preferenceWords / sizeof preferenceWords[0];

int isSeparator(char c) { return c == '\\' || c == '/'; }

// 1 when text starts with prefix, letters compared without case.
int startsWithNoCase(const char *text, const char *prefix)
{
    for (; *prefix; prefix++, text++) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix) return 0;
    }
    return 1;
}

}  // namespace

const char RUNTIME_PREFERENCE_WORDS[] = "any, 64/32, 64, 32 or bundled";

// The index of text among count words, the first one for an empty text; -1
// when it is none of them.
static int wordIndex(const char *text, const char *const *words, int count)
{
    if (text[0] == '\0') return 0;
    for (int i = 0; i < count; i++) {
        if (strcmp(text, words[i]) == 0) return i;
    }
    return -1;
}

int parseRuntimePreference(const char *text)
{
    int index = wordIndex(text, preferenceWords, PREFERENCE_COUNT);
    return index >= 0 ? index : RUNTIME_PREF_INVALID;
}

const char *runtimePreferenceWord(int preference)
{
    return preference >= 0 && preference < PREFERENCE_COUNT ? preferenceWords[preference] : preferenceWords[0];
}

int isFolderInside(const char *path)
{
    if (path[0] == '\0' || isSeparator(path[0])) return 0;
    for (const char *p = path; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f || strchr(":\"<>|?*", c)) return 0;
    }
    // Each component between separators: ".." climbs out of the folder.
    for (const char *start = path; *start;) {
        const char *end = start;
        while (*end && !isSeparator(*end)) end++;
        if (end - start == 2 && start[0] == '.' && start[1] == '.') return 0;
        start = *end ? end + 1 : end;
    }
    return 1;
}

int isWebAddress(const char *text)
{
    size_t scheme = startsWithNoCase(text, "https://") ? 8 : startsWithNoCase(text, "http://") ? 7 : 0;
    if (scheme == 0 || text[scheme] == '\0' || text[scheme] == '/') return 0;
    for (const char *p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c == 0x7f || c == '"') return 0;
    }
    return 1;
}

static const char *const optionFilesWords[] = {"user", "beside", "off"};
static const int OPTION_FILES_WORD_COUNT = sizeof optionFilesWords / sizeof optionFilesWords[0];

const char OPTION_FILES_WORDS[] = "user, beside or off";

int parseOptionFilesSetting(const char *text)
{
    int index = wordIndex(text, optionFilesWords, OPTION_FILES_WORD_COUNT);
    return index >= 0 ? index : OPTION_FILES_INVALID;
}

const char *optionFilesWord(int setting)
{
    return setting >= 0 && setting < OPTION_FILES_WORD_COUNT ? optionFilesWords[setting] : optionFilesWords[0];
}
