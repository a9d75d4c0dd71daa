/*
 * Holds the text rules for option files and keeps no state of its own. A caller checks the bytes
 * as a whole, starts a walk, and asks for lines until it gets 0; the position is kept in the
 * caller's OptionLines. Lines are pointers into the caller's bytes, which must stay unchanged
 * during the walk.
 */
#include "launcher/option_lines.h"

#include <string.h>

#include "common/text.h"

int isOptionFileText(const char *bytes, size_t size, int *badLine)
{
    int line = 1;
    for (size_t i = 0; i < size;) {
        // A NUL is valid UTF-8, so it is turned into a failure here by hand.
        size_t sequence = bytes[i] == '\0' ? 0 : utf8SequenceLength(bytes + i, size - i);
        if (sequence == 0) {
            *badLine = line;
            return 0;
        }
        if (bytes[i] == '\n') line++;
        i += sequence;
    }
    return 1;
}

void startOptionLines(OptionLines *lines, const char *bytes, size_t size)
{
    lines->bytes = bytes;
    lines->size = size;
    lines->offset = size >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    lines->number = 0;
}

static int isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int nextOptionLine(OptionLines *lines, const char **text, size_t *length)
{
    if (lines->offset >= lines->size) return 0;
    const char *start = lines->bytes + lines->offset;
    size_t rest = lines->size - lines->offset;
    const char *newline = static_cast<const char *>(memchr(start, '\n', rest));
    size_t lineLength = newline ? static_cast<size_t>(newline - start) : rest;
    // Steps over the newline too, so "a\n" gives one line and no empty second one.
    lines->offset += newline ? lineLength + 1 : lineLength;
    lines->number++;
    while (lineLength > 0 && isTrimmed(start[lineLength - 1])) lineLength--;
    while (lineLength > 0 && isTrimmed(start[0])) {
        start++;
        lineLength--;
    }
    *text = start;
    *length = lineLength;
    return 1;
}

// The length is tested first: an empty line may point at the end of the bytes.
int isQuietOptionLine(const char *text, size_t length) { return length == 0 || text[0] == '#'; }

int judgeOption(const char *option)
{
    if (option[0] != '-') return OPTION_NO_DASH;
    static const char *const replacing[] = {"-jar", "-cp", "-classpath", "--class-path", "-m", "--module"};
    size_t nameLength = strcspn(option, "= \t");
    for (const char *name : replacing) {
        // Both length and bytes must match: "-cp=x" has the name "-cp" and is refused, "-cpx" is
        // not.
        if (strlen(name) == nameLength && memcmp(option, name, nameLength) == 0) return OPTION_REPLACES_APPLICATION;
    }
    return OPTION_TAKEN;
}

int isTrustedOwner(const char *owner, const char *self)
{
    static const char *const trusted[] = {
        "S-1-5-32-544",  // Administrators
        "S-1-5-18",      // SYSTEM
        "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",  // TrustedInstaller
    };
    for (const char *sid : trusted) {
        if (strcmp(owner, sid) == 0) return 1;
    }
    return self[0] != '\0' && strcmp(owner, self) == 0;
}
