/*
 * Judges setting texts without changing them. Words are looked up in tables whose positions are
 * the enum values, so parsing and naming are the same table read in opposite directions. Addresses
 * and hosts first have their scheme measured, then the rest is scanned character by character;
 * folder paths get one pass for forbidden characters and a second for their components. Template
 * forms are cut at their closing brace and compared by length and content.
 */
#include "common/setting_checks.h"

#include <string.h>

namespace {

// In the order of RuntimePreference from 0 upwards, because the index found here is returned as
// the enum value: "64" is at index 2, RUNTIME_PREF_64_ONLY. Changing the order on one side only
// would silently change what a setting means.
const char *const preferenceWords[] = {"any", "64/32", "64", "32", "bundled", "arm64"};
const int PREFERENCE_COUNT = sizeof preferenceWords / sizeof preferenceWords[0];

int isSeparator(char c) { return c == '\\' || c == '/'; }

// 1 when text starts with prefix, letters compared without case.
int startsWithNoCase(const char *text, const char *prefix)
{
    // Only text is lowered, so prefix must be given in lower case. A text shorter than prefix ends
    // the loop at its NUL, which matches no prefix character.
    for (; *prefix; prefix++, text++) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix) return 0;
    }
    return 1;
}

}  // namespace

const char RUNTIME_PREFERENCE_WORDS[] = "any, 64/32, 64, 32, bundled or arm64";

// The index of text among count words, the first one for an empty text; -1
// when it is none of them.
static int wordIndex(const char *text, const char *const *words, int count)
{
    // An empty text counts as the first word, so the default must stay first in each table.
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
        // Only a component of exactly two dots is refused: "jre\..\x" fails, while "a..b" and
        // "..." pass.
        if (end - start == 2 && start[0] == '.' && start[1] == '.') return 0;
        // Steps over the separator, or stays on the NUL to end the loop.
        start = *end ? end + 1 : end;
    }
    return 1;
}

int isWebAddress(const char *text)
{
    // 8 and 7 are the lengths of the two prefixes, so scheme is also the index of the first
    // character after them; 0 means neither was found.
    size_t scheme = startsWithNoCase(text, "https://") ? 8 : startsWithNoCase(text, "http://") ? 7 : 0;
    if (scheme == 0 || text[scheme] == '\0' || text[scheme] == '/') return 0;
    for (const char *p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c == 0x7f || c == '"') return 0;
    }
    return 1;
}

// In the order of OptionFilesSetting from 0, for the same reason as the preference words.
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

namespace {

int isHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Characters of host characters (at least one) from text.
size_t hostNameLength(const char *text)
{
    size_t length = 0;
    while (isHostCharacter(text[length])) length++;
    return length;
}

// 1 when text (up to its end or one trailing slash) is "host[:port]".
int isAuthority(const char *text)
{
    size_t at = 0;
    if (text[0] == '[') {
        // The test for the NUL must come before strchr, which would otherwise find the terminator
        // of its own list and let the scan run past the end of text.
        at = 1;
        while (text[at] && strchr("0123456789abcdefABCDEF:.", text[at])) at++;
        if (at == 1 || text[at] != ']') return 0;
        at++;
    } else {
        at = hostNameLength(text);
        if (at == 0) return 0;
    }
    if (text[at] == ':') {
        // An empty port means the scheme's own.
        long port = 0;
        // Six digits are enough to pass 65535 and too few to overflow port. A longer number is
        // refused either by the range check or, as with "0000080", because its seventh digit is
        // still there at the final check.
        size_t digits = 0;
        for (at++; text[at] >= '0' && text[at] <= '9' && digits < 6; at++, digits++)
            port = port * 10 + (text[at] - '0');
        if (digits > 0 && (port < 1 || port > 65535)) return 0;
    }
    if (text[at] == '/') at++;
    // Whatever is left over refuses the text: "host:80/" passes, "host:80/x" does not.
    return text[at] == '\0';
}

}  // namespace

int isDownloadHost(const char *text)
{
    size_t scheme = startsWithNoCase(text, "https://") ? 8 : startsWithNoCase(text, "http://") ? 7 : 0;
    if (scheme > 0) return isAuthority(text + scheme);
    // Without a scheme the name must fill the whole text, so a port or a trailing slash is refused
    // here.
    size_t length = hostNameLength(text);
    return length > 0 && text[length] == '\0';
}

const char TEMPLATE_VARIABLE_NAMES[] = "${env:NAME}, ${exedir} and ${exename}";

int classifyTemplateForm(const char *text, size_t *length, size_t *nameStart, size_t *nameLength)
{
    const char *close = strchr(text + 2, '}');
    if (!close) {
        *length = 2;
        return TEMPLATE_FORM_UNCLOSED;
    }
    *length = static_cast<size_t>(close - text) + 1;
    // What lies between "${" and "}". For "${env:PATH}" the length is 11 and inner is 8, which
    // gives a name of 4 characters starting at 6.
    size_t inner = *length - 3;
    const char *body = text + 2;
    if (inner == 6 && memcmp(body, "exedir", 6) == 0) return TEMPLATE_FORM_EXEDIR;
    if (inner == 7 && memcmp(body, "exename", 7) == 0) return TEMPLATE_FORM_EXENAME;
    // More than 4, so "${env:}" with no name is unknown. The name outputs are written in this case
    // only.
    if (inner > 4 && memcmp(body, "env:", 4) == 0) {
        *nameStart = 6;
        *nameLength = inner - 4;
        return TEMPLATE_FORM_ENV;
    }
    return TEMPLATE_FORM_UNKNOWN;
}
