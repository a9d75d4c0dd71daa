/*
 * Replaces the ${...} forms in a text with the program's folder, its name or environment values.
 * loadTemplateVariables runs first and fills the static buffers its result points into.
 * expandVariables then walks the text and hands each "${" to expandTemplateVariable, which writes
 * the value straight into the destination and reports how far to move in both. The static buffers
 * are shared without a lock, so one thread at a time may use them.
 */
#include "launcher/template_variables.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "common/environment.h"
#include "common/setting_checks.h"
#include "common/text.h"

namespace {

// Writes no NUL: ending the text is left to the caller. A value exactly as long as room still
// fits; a longer one leaves out untouched.
int copyValue(const char *value, char *out, size_t room, size_t *written)
{
    size_t length = strlen(value);
    if (length > room) return VARIABLE_NO_ROOM;
    memcpy(out, value, length);
    *written = length;
    return VARIABLE_EXPANDED;
}

// Environment variable names and the program's path are at most this long.
enum { NAME_CAPACITY = 32768 };

char programFolder[NAME_CAPACITY];
char programName[NAME_CAPACITY];
char variableName[NAME_CAPACITY];

}  // namespace

void loadTemplateVariables(const ProgramPaths *program, TemplateVariables *variables)
{
    // Start-up's split of the path Windows reports: the folder with its
    // separator (dropped here), the name already without ".exe".
    textCopy(programFolder, sizeof programFolder, program->dir);
    textCopy(programName, sizeof programName, program->name);
    size_t folderLength = strlen(programFolder);
    // An empty folder has no last character to look at, hence the length test first.
    if (folderLength > 0 && (programFolder[folderLength - 1] == '\\' || programFolder[folderLength - 1] == '/')) {
        programFolder[folderLength - 1] = '\0';
    }
    variables->exeDir = programFolder;
    variables->exeName = programName;
}

int expandTemplateVariable(const char *text, const TemplateVariables *variables, char *out, size_t room,
                           size_t *consumed, size_t *written, const char *where)
{
    size_t length = 0, nameStart = 0, nameLength = 0;
    int kind = classifyTemplateForm(text, &length, &nameStart, &nameLength);
    *consumed = length;
    *written = 0;
    switch (kind) {
    case TEMPLATE_FORM_EXEDIR:
        return copyValue(variables->exeDir, out, room, written);
    case TEMPLATE_FORM_EXENAME:
        return copyValue(variables->exeName, out, room, written);
    case TEMPLATE_FORM_ENV: {
        // A longer name is no variable's: Windows keeps them shorter.
        if (nameLength >= sizeof variableName) return VARIABLE_EXPANDED;
        memcpy(variableName, text + nameStart, nameLength);
        variableName[nameLength] = '\0';
        // The buffer takes room characters and the NUL after them; the value
        // is read whole, in any script.
        DWORD got = readEnvironmentVariable(variableName, out, static_cast<DWORD>(room + 1));
        if (got > room) return VARIABLE_NO_ROOM;
        // 0: unset (or empty), and either way nothing is inserted.
        *written = got;
        return VARIABLE_EXPANDED;
    }
    case TEMPLATE_FORM_UNKNOWN:
        printf("Unknown variable %.*s in %s, kept as it is.\n", (int)length, text, where);
        return VARIABLE_KEPT;
    default:
        printf("Unclosed ${ in %s, kept as it is.\n", where);
        return VARIABLE_KEPT;
    }
}

int expandVariables(char *dest, size_t capacity, const char *text, const TemplateVariables *variables,
                    const char *where)
{
    if (capacity == 0) return 0;
    size_t length = 0;
    for (const char *p = text; *p;) {
        // One byte stays back for the final NUL: capacity 10 with 4 bytes written gives room 5, so
        // the room + 1 bytes offered to an environment value still end inside dest.
        size_t room = capacity - 1 - length;
        size_t consumed = 1, written = 0;
        // An ordinary character counts as kept text of length 1 and so shares the copying below.
        int result = p[0] == '$' && p[1] == '{'
                         ? expandTemplateVariable(p, variables, dest + length, room, &consumed, &written, where)
                         : VARIABLE_KEPT;
        // An expanded value was already measured against room by the callee; kept text is measured
        // only here.
        if (result == VARIABLE_NO_ROOM || (result == VARIABLE_KEPT && consumed > room)) {
            dest[0] = '\0';
            return 0;
        }
        if (result == VARIABLE_KEPT) {
            memcpy(dest + length, p, consumed);
            written = consumed;
        }
        length += written;
        // Moves on in the template, not in the value, so a "${" inside a value is not looked at
        // again.
        p += consumed;
    }
    dest[length] = '\0';
    return 1;
}

int templateHasVariables(const char *templ)
{
    for (const char *p = strstr(templ, "${"); p; p = strstr(p + 2, "${")) {
        size_t length = 0, nameStart = 0, nameLength = 0;
        int kind = classifyTemplateForm(p, &length, &nameStart, &nameLength);
        // An environment form counts whether or not its variable is set.
        if (kind == TEMPLATE_FORM_ENV || kind == TEMPLATE_FORM_EXEDIR || kind == TEMPLATE_FORM_EXENAME) return 1;
    }
    return 0;
}
