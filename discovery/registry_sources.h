// The JavaSoft registry keys: each subkey is named after a runtime version and
// holds a JavaHome value naming the runtime home.
#pragma once

#include <windows.h>

// Registry key names are at most 255 characters, terminator included.
const DWORD SUBKEY_NAME_CAPACITY = 255;

// Enumerates the subkeys of keyPath below root in the given view (KEY_WOW64_64KEY
// or KEY_WOW64_32KEY) and checks each with jreCheckRegistryKey.
void jreSearchRegistry(HKEY root, const char *rootName, REGSAM view, const char *keyPath);

// Adds the runtime of one version subkey when its name parses as a version and
// its JavaHome\bin holds javaw.exe; logs "Not a JRE" otherwise. subkeyName is
// a writable buffer and is changed by the version parser.
void jreCheckRegistryKey(HKEY root, const char *rootName, REGSAM view, const char *keyPath, char *subkeyName);

// Enumerates the subkeys of keyPath below root in the given view and calls
// check on each name (a writable buffer of SUBKEY_NAME_CAPACITY bytes); a key
// that cannot be opened has none.
template <typename Check>
void forEachSubkey(HKEY root, REGSAM view, const char *keyPath, Check check)
{
    HKEY key;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return;
    DWORD subkeys = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        subkeys = 0;
    for (DWORD index = 0; index < subkeys; index++) {
        char name[SUBKEY_NAME_CAPACITY];
        DWORD nameLength = SUBKEY_NAME_CAPACITY;
        if (RegEnumKeyExA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            check(name);
    }
    RegCloseKey(key);
}

// Reads the string value valueName of key (two calls: the size, then the
// data) and returns a new heap string of the value followed by "\bin"; null
// when the value is missing, empty, changed between the calls or cannot be
// allocated. A trailing backslash in the value is kept ("C:\jdk\" gives
// "C:\jdk\\bin", which the file system accepts).
char *registryHomeBin(HKEY key, const char *valueName);

// The add sequence for a registry find whose version is already in the
// candidate slot: when folder holds javaw.exe, records it as the candidate's
// javawDir, logs "Found JRE" and the version, and merges or commits. Takes
// folder: 1 when the list kept it, 0 when it was released.
int registryAddFolder(char *folder);
