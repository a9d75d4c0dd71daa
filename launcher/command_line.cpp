#include "launcher/command_line.h"

#include <string.h>

#include "common/argument_quoting.h"
#include "common/text.h"
#include "launcher/template_variables.h"

int buildCommandLine(char *buffer, size_t capacity, const char *args, const char *program)
{
    size_t folderLength = strlen(buffer);
    size_t backslash = (folderLength > 0 && buffer[folderLength - 1] == '\\') ? 0 : 1;
    size_t programLength = strlen(program);
    size_t argsLength = strlen(args);
    // The quote and blank after the program's name.
    size_t total = 1 + folderLength + backslash + programLength + 2 + argsLength;
    if (total >= capacity) return 0;

    memmove(buffer + 1, buffer, folderLength);
    buffer[0] = '"';
    char *end = buffer + 1 + folderLength;
    if (backslash) *end++ = '\\';
    memcpy(end, program, programLength);
    end += programLength;
    *end++ = '"';
    *end++ = ' ';
    memcpy(end, args, argsLength);
    end[argsLength] = '\0';
    return 1;
}

size_t commandLinePrefixLength(const char *commandLine)
{
    // The first of the two programs' tails: a folder holds no double quote.
    static const char *const tails[] = {"javaw.exe\" ", "java.exe\" "};
    const char *first = NULL;
    size_t firstLength = 0;
    for (const char *tail : tails) {
        const char *found = strstr(commandLine, tail);
        if (found && (!first || found < first)) {
            first = found;
            firstLength = strlen(tail);
        }
    }
    if (!first) return strlen(commandLine);
    return static_cast<size_t>(first - commandLine) + firstLength;
}

// Number of backslashes at the end of the first length characters of text.
static size_t trailingBackslashes(const char *text, size_t length)
{
    size_t count = 0;
    while (count < length && text[length - 1 - count] == '\\') count++;
    return count;
}

// Rewrites the length characters at text, in place, so that none of its
// double quotes can end a quoted span it sits in: each becomes \" with the
// backslashes before it doubled, as the runtime's command-line rules read
// them (2n backslashes and \" give n backslashes and a quote). room is the
// number of characters text may grow to. 0 when the result does not fit
// (text is then as it was); 1 with the new length in *newLength.
static int escapeQuotesInPlace(char *text, size_t length, size_t room, size_t *newLength)
{
    size_t extra = 0;
    for (size_t i = 0; i < length; i++) {
        if (text[i] == '"') extra += trailingBackslashes(text, i) + 1;
    }
    if (extra > room || length > room - extra) return 0;
    // From the end, so that every character moves only once.
    size_t to = length + extra;
    size_t backslashesToDouble = 0;
    for (size_t from = length; from > 0; from--) {
        char c = text[from - 1];
        if (c == '"') {
            text[--to] = '"';
            text[--to] = '\\';
            backslashesToDouble = 1;
        } else if (c == '\\' && backslashesToDouble) {
            text[--to] = '\\';
            text[--to] = '\\';
        } else {
            text[--to] = c;
            backslashesToDouble = 0;
        }
    }
    *newLength = length + extra;
    return 1;
}

int appendExpandedTemplate(char *dest, size_t capacity, const char *templ, const char *path,
                           size_t pathLength, const TemplateVariables *variables)
{
    size_t used = strnlen(dest, capacity);
    if (used >= capacity) return 0;
    size_t room = capacity - used - 1;  // characters, without the NUL
    size_t length = 0;
    char *out = dest + used;
    // Whether the template has opened a quoted span that is not closed yet.
    int quoted = 0;
    for (const char *p = templ; *p;) {
        size_t written = 0;  // the characters of a value put at out + length
        if (variables && p[0] == '$' && p[1] == '{') {
            size_t consumed = 0;
            int result = expandTemplateVariable(p, variables, out + length, room - length, &consumed, &written);
            if (result == VARIABLE_NO_ROOM) {
                dest[used] = '\0';
                return 0;
            }
            if (result != VARIABLE_EXPANDED) {
                // Kept as it stands.
                if (consumed > room - length) {
                    dest[used] = '\0';
                    return 0;
                }
                memcpy(out + length, p, consumed);
                length += consumed;
                p += consumed;
                continue;
            }
            p += consumed;
        } else if (path && p[0] == '%' && p[1] == 's') {
            if (pathLength > room - length) {
                dest[used] = '\0';
                return 0;
            }
            memcpy(out + length, path, pathLength);
            written = pathLength;
            p += 2;
        } else {
            // One character of the template (a "%%" is one percent sign).
            char c = p[0];
            p += (path && p[0] == '%' && p[1] == '%') ? 2 : 1;
            if (length >= room) {
                dest[used] = '\0';
                return 0;
            }
            // A quote after an even number of backslashes opens or closes a
            // quoted span; after an odd number it is a quote character.
            if (c == '"' && trailingBackslashes(out, length) % 2 == 0) quoted = !quoted;
            out[length++] = c;
            continue;
        }
        // A value inside quotes stays inside them, whatever it holds.
        if (quoted && !escapeQuotesInPlace(out + length, written, room - length, &written)) {
            dest[used] = '\0';
            return 0;
        }
        // Backslashes right before a double quote escape it: each one is
        // doubled, so that the quote still closes the quoted span (a folder
        // path ends with one) and nothing after it joins the span.
        size_t doubled = p[0] == '"' ? trailingBackslashes(out + length, written) : 0;
        if (doubled > room - length - written) {
            dest[used] = '\0';
            return 0;
        }
        length += written;
        memset(out + length, '\\', doubled);
        length += doubled;
    }
    out[length] = '\0';
    return 1;
}

// 512 characters of the inserted path, each up to three bytes in UTF-8.
enum { INSERTED_PATH_ROOM = 3 * 512 };

size_t userArgumentsLength(int argc, char **argv)
{
    size_t length = 0;
    for (int i = 1; i < argc; i++) length += 1 + quotedArgumentLength(argv[i], QUOTE_WHEN_NEEDED);
    return length;
}

size_t finalCommandLineCapacity(const char *commandLine, int argc, char **argv, const char *options)
{
    size_t optionsLength = options ? strlen(options) : 0;
    return strlen(commandLine) + INSERTED_PATH_ROOM + optionsLength + userArgumentsLength(argc, argv) + 1;
}

static int appendUserArguments(char *line, size_t capacity, int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        size_t used = strlen(line);
        if (used + 1 >= capacity) return 0;
        line[used] = ' ';
        line[used + 1] = '\0';
        if (!appendQuotedArgument(line, capacity, argv[i], QUOTE_WHEN_NEEDED)) return 0;
    }
    return 1;
}

static int failFinalLine(char *line, size_t capacity, int result)
{
    if (capacity > 0) line[0] = '\0';
    return result;
}

int formFinalCommandLine(char *line, size_t capacity, const char *commandLine, const char *path,
                         int strp, int argc, char **argv, const TemplateVariables *variables, const char *options)
{
    if (capacity == 0) return FINAL_LINE_TOO_LONG;
    line[0] = '\0';
    size_t argumentsLength = userArgumentsLength(argc, argv);
    size_t optionsLength = options ? strlen(options) : 0;
    if (path || variables || optionsLength > 0) {
        // strp counts characters, so that a cut never splits one.
        size_t keptLength = 0;
        if (path) {
            int inRange = strp >= 0;
            keptLength =
                inRange ? textWithoutLastCharacters(path, strlen(path), static_cast<size_t>(strp), &inRange) : 0;
            if (!inRange) return failFinalLine(line, capacity, FINAL_LINE_STRP_OUT_OF_RANGE);
        }
        size_t prefixLength = commandLinePrefixLength(commandLine);
        const char *templ = commandLine + prefixLength;
        // What did not fit: the values of variables when the template has
        // any, else the inserted path, else the template itself.
        int tooLong = templateHasVariables(templ) ? FINAL_LINE_TEMPLATE_TOO_LONG
                      : path                     ? FINAL_LINE_PATH_TOO_LONG
                                                 : FINAL_LINE_TOO_LONG;
        // The room of the user's arguments is not the inserted path's to take.
        if (argumentsLength >= capacity || prefixLength + optionsLength >= capacity - argumentsLength) {
            return failFinalLine(line, capacity, tooLong);
        }
        memcpy(line, commandLine, prefixLength);
        if (optionsLength > 0) memcpy(line + prefixLength, options, optionsLength);
        line[prefixLength + optionsLength] = '\0';
        if (!appendExpandedTemplate(line, capacity - argumentsLength, templ, path, keptLength, variables)) {
            return failFinalLine(line, capacity, tooLong);
        }
    } else if (strlen(commandLine) >= capacity) {
        return failFinalLine(line, capacity, FINAL_LINE_TOO_LONG);
    } else {
        memcpy(line, commandLine, strlen(commandLine) + 1);
    }
    if (!appendUserArguments(line, capacity, argc, argv)) {
        return failFinalLine(line, capacity, FINAL_LINE_TOO_LONG);
    }
    return FINAL_LINE_OK;
}
