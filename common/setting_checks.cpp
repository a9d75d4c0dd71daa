#include "common/setting_checks.h"

#include <string.h>

namespace {

const char *const preferenceWords[] = {"any", "64/32", "64", "32", "bundled", "arm64"};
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

const char RUNTIME_PREFERENCE_WORDS[] = "any, 64/32, 64, 32, bundled or arm64";

int parseRuntimePreference(const char *text)
{
    if (text[0] == '\0') return RUNTIME_PREF_ANY;
    for (int i = 0; i < PREFERENCE_COUNT; i++) {
        if (strcmp(text, preferenceWords[i]) == 0) return i;
    }
    return RUNTIME_PREF_INVALID;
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
