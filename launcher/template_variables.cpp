#include "launcher/template_variables.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "common/environment.h"
#include "common/setting_checks.h"
#include "common/text.h"

namespace {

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

char modulePath[NAME_CAPACITY];
char programFolder[NAME_CAPACITY];
char programName[NAME_CAPACITY];
char variableName[NAME_CAPACITY];

}  // namespace

void loadTemplateVariables(const ProgramPaths *program, TemplateVariables *variables)
{
    DWORD length = GetModuleFileNameA(NULL, modulePath, sizeof modulePath);
    if (length == 0 || length >= sizeof modulePath) {
        // Start-up's split: the folder with its separator, the name already
        // without its extension.
        textCopy(programFolder, sizeof programFolder, program->dir);
        textCopy(programName, sizeof programName, program->name);
    } else {
        size_t split = 0;
        for (size_t i = 0; i < length; i++) {
            if (modulePath[i] == '\\' || modulePath[i] == '/') split = i + 1;
        }
        memcpy(programFolder, modulePath, split);
        programFolder[split] = '\0';
        size_t nameLength = length - split;
        if (nameLength >= 4 && _stricmp(modulePath + length - 4, ".exe") == 0) nameLength -= 4;
        memcpy(programName, modulePath + split, nameLength);
        programName[nameLength] = '\0';
    }
    size_t folderLength = strlen(programFolder);
    if (folderLength > 0 && (programFolder[folderLength - 1] == '\\' || programFolder[folderLength - 1] == '/')) {
        programFolder[folderLength - 1] = '\0';
    }
    variables->exeDir = programFolder;
    variables->exeName = programName;
}

int expandTemplateVariable(const char *text, const TemplateVariables *variables, char *out, size_t room,
                           size_t *consumed, size_t *written)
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
        printf("Unknown variable %.*s in the argument template, kept as it is.\n", (int)length, text);
        return VARIABLE_KEPT;
    default:
        printf("Unclosed ${ in the argument template, kept as it is.\n");
        return VARIABLE_KEPT;
    }
}

int templateHasVariables(const char *templ)
{
    for (const char *p = strstr(templ, "${"); p; p = strstr(p + 2, "${")) {
        size_t length = 0, nameStart = 0, nameLength = 0;
        int kind = classifyTemplateForm(p, &length, &nameStart, &nameLength);
        if (kind == TEMPLATE_FORM_ENV || kind == TEMPLATE_FORM_EXEDIR || kind == TEMPLATE_FORM_EXENAME) return 1;
    }
    return 0;
}
