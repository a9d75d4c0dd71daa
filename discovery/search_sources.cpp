// jreSearch and the environment sources: the list variables PATH and
// QUILL_PATH, and the home variables JAVA_HOME, JRE_PATH and JDK_PATH.
#include "discovery/search_sources.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "discovery/path_text.h"
#include "discovery/registry_sources.h"
#include "discovery/vendor_sources.h"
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
    DWORD length = GetEnvironmentVariableA(varName, envValue, ENV_VALUE_CAPACITY);
    if (length == 0) return 0;
    if (length >= ENV_VALUE_CAPACITY) {
        // The call reports the size it would need and leaves the buffer
        // undefined; such a value is not used.
        printf("  Value of %s too long (%lu characters), skipped\n", varName, static_cast<unsigned long>(length));
        return 0;
    }
    return 1;
}

const char *const registryKeys[] = {
    "SOFTWARE\\JavaSoft\\Java Runtime Environment",
    "SOFTWARE\\JavaSoft\\Java Development Kit",
};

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

int fileExists(const char *filePath)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(filePath, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return 1;
}

int holdsJavaw(const char *folder)
{
    char *javawPath = joinPath(folder, strlen(folder), "\\javaw.exe");
    if (!javawPath) {
        printf("  Failed to allocate a path for %s, skipping\n", folder);
        return 0;
    }
    int exists = fileExists(javawPath);
    free(javawPath);
    return exists;
}

char *nextToken(char *text, const char *delimiters, char **cursor)
{
    char *position = text ? text : *cursor;
    if (!position) return nullptr;
    position += strspn(position, delimiters);
    if (*position == '\0') {
        *cursor = nullptr;
        return nullptr;
    }
    char *token = position;
    position += strcspn(position, delimiters);
    if (*position == '\0') {
        *cursor = nullptr;
    } else {
        *position = '\0';
        *cursor = position + 1;
    }
    return token;
}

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

void jreSearch()
{
    if (jreListInit()) {
        const struct {
            HKEY root;
            const char *name;
        } roots[] = {{HKEY_CURRENT_USER, "HKEY_CURRENT_USER"}, {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"}};
        for (const auto &root : roots)
            for (const char *key : registryKeys) {
                jreSearchRegistry(root.root, root.name, KEY_WOW64_64KEY, key);
                jreSearchRegistry(root.root, root.name, KEY_WOW64_32KEY, key);
            }
        jreSearchEnvList("PATH");
        jreSearchEnvList("QUILL_PATH");
        jreSearchEnvHome("JAVA_HOME");
        jreSearchEnvHome("JRE_PATH");
        jreSearchEnvHome("JDK_PATH");
        jreSearchVendors();
    } else {
        // Without a candidate slot no source can add anything; the search
        // ends with an empty list and selection reports that nothing was found.
        printf("Failed to allocate the JRE list!\n");
    }

    printf("\n");
    printf("Sorting (highest first)\n");
    jreSort();

    printf("\n");
    printf("Summary:\n");
    for (int i = 0; i < jreList.count; i++) {
        const JreEntry &entry = jreList.entries[i];
        printf("JRE version %i.%i.%.2f at %s\n", entry.major, entry.minor, entry.patch, entry.javawDir);
    }
}
