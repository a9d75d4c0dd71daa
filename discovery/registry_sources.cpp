// The JavaSoft registry sources: version subkeys with a JavaHome value.
#include "discovery/registry_sources.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "discovery/file_checks.h"
#include "discovery/inventory.h"
#include "discovery/javaw_bitness.h"
#include "discovery/registry_roots.h"

char *registryHomeBin(HKEY key, const char *valueName)
{
    // First call with a zero size: a usable value answers ERROR_MORE_DATA with
    // its size. The data pointer is not null, since a null one answers success.
    char probe[1];
    DWORD size = 0;
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE *>(probe), &size) != ERROR_MORE_DATA)
        return nullptr;
    // Room for "\bin" and a terminator of our own: the stored data need not
    // end with one (the value's type is not examined).
    if (size > UINT32_MAX - 5) return nullptr;
    char *folder = static_cast<char *>(malloc(static_cast<size_t>(size) + 5));
    if (!folder) {
        printf("  Failed to allocate the %s value, skipping\n", valueName);
        return nullptr;
    }
    DWORD read = size;
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE *>(folder), &read) != ERROR_SUCCESS ||
        read > size) {
        free(folder);
        return nullptr;
    }
    folder[read] = '\0';
    strcat(folder, "\\bin");
    return folder;
}

int registryAddFolder(char *folder)
{
    if (!holdsJavaw(folder)) {
        free(folder);
        return 0;
    }
    JreEntry *candidate = jreCandidate();
    candidate->javawDir = folder;
    printf("  Found JRE: %s\n", folder);
    printf("    version %s\n", candidate->version);
    jreNoteMachine(candidate);
    if (jreCheckDuplicate() && jreCommit()) return 1;
    free(folder);
    return 0;
}

void jreSearchRegistry(HKEY root, const char *rootName, REGSAM view, const char *keyPath)
{
    printRegistrySearch(rootName, view, keyPath);
    forEachSubkey(root, view, keyPath,
                  [&](char *name) { jreCheckRegistryKey(root, rootName, view, keyPath, name); });
}

void jreCheckRegistryKey(HKEY root, const char *rootName, REGSAM view, const char *keyPath, char *subkeyName)
{
    // Formed before the name is parsed, since parsing changes the name.
    size_t keyLength = strlen(keyPath);
    size_t nameLength = strlen(subkeyName);
    char *subkeyPath = nullptr;
    if (keyLength < SIZE_MAX / 2 && nameLength < SIZE_MAX / 2)
        subkeyPath = static_cast<char *>(malloc(keyLength + nameLength + 3));
    if (!subkeyPath) {
        printf("  Failed to allocate a path for %s\\%s\\%s, skipping\n", rootName, keyPath, subkeyName);
        return;
    }
    snprintf(subkeyPath, keyLength + nameLength + 3, "%s\\%s\\", keyPath, subkeyName);

    int found = 0;
    HKEY subkey;
    if (jreParseVersion(subkeyName) && RegOpenKeyExA(root, subkeyPath, 0, KEY_READ | view, &subkey) == ERROR_SUCCESS) {
        char *folder = registryHomeBin(subkey, "JavaHome");
        if (folder) found = registryAddFolder(folder);
        RegCloseKey(subkey);
    }
    if (!found) printf("  Not a JRE: %s\\%s\n", rootName, subkeyPath);
    free(subkeyPath);
}
