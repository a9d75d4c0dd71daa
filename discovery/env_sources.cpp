#include "discovery/env_sources.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/environment.h"
#include "common/text.h"
#include "discovery/file_checks.h"
#include "discovery/path_text.h"
#include "discovery/version_probe.h"

namespace {

// The largest value a Windows environment variable can hold, terminator
// included. The list source splits its value in place here.
const DWORD ENV_VALUE_CAPACITY = 32767;
char envValue[ENV_VALUE_CAPACITY];

// Reads varName into envValue; 0 when it is missing, empty or (where the
// environment allows longer values than Windows does) does not fit.
int readEnvValue(const char *varName)
{
    DWORD length = readEnvironmentVariable(varName, envValue, ENV_VALUE_CAPACITY);
    if (length == 0) return 0;
    if (length >= ENV_VALUE_CAPACITY) {
        // The call reports the size it would need; such a value is not used.
        printf("  Value of %s too long (%lu bytes), skipped\n", varName, static_cast<unsigned long>(length));
        return 0;
    }
    return 1;
}

// Hands the folder text + tail (one trailing backslash of text dropped) to the
// version probe when it holds javaw.exe.
void probeFolder(const char *text, const char *tail)
{
    size_t length = strlen(text);
    if (length > 0 && text[length - 1] == '\\') length--;
    char *folder = joinPath(text, length, tail);
    if (!folder) {
        printf("  Failed to allocate a path for %s, skipping\n", text);
        return;
    }
    if (!holdsJavaw(folder) || !jreProbe(folder)) free(folder);
}

}  // namespace

void jreSearchEnvList(const char *varName)
{
    printf("Searching %s\n", varName);
    if (!readEnvValue(varName)) return;
    printf("Value: %s\n", envValue);
    char *cursor = nullptr;
    for (char *element = nextToken(envValue, ";", &cursor); element; element = nextToken(nullptr, ";", &cursor))
        probeFolder(element, "");
}

void jreSearchEnvHome(const char *varName)
{
    printf("Searching %s\n", varName);
    if (!readEnvValue(varName)) return;
    probeFolder(envValue, "\\bin");
}
