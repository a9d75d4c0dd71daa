#include "launcher/path_registration.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "common/environment.h"
#include "common/runtime_folder.h"
#include "common/text.h"

namespace {

// The longest value an environment variable can hold, in characters.
const size_t QUILL_PATH_MAX_LENGTH = 32767;
char quillPath[QUILL_PATH_MAX_LENGTH + 1];
char binFolderText[QUILL_PATH_MAX_LENGTH + 1];
// Two names compared, in UTF-16 (main thread only).
WCHAR wideEntry[QUILL_PATH_MAX_LENGTH];
WCHAR wideFolder[QUILL_PATH_MAX_LENGTH];

void announceEnvironmentChange()
{
    // Windows that do not answer within five seconds are skipped.
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, (LPARAM) "Environment", SMTO_ABORTIFHUNG, 5000,
                        NULL);
}

void printTooLong()
{
    printf("The new QUILL_PATH value would be longer than %u characters; not written.\n",
           (unsigned)QUILL_PATH_MAX_LENGTH);
}

// The length of a folder text without the backslashes at its end.
size_t lengthWithoutTrailingBackslashes(const char *text, size_t length)
{
    while (length > 0 && text[length - 1] == '\\') length--;
    return length;
}

// 1 when the two folder texts (a, b: aLength, bLength bytes) name the same
// folder as the file system compares names: without regard to letter case
// (in any script) or backslashes at the end.
int sameFolder(const char *a, size_t aLength, const char *b, size_t bLength)
{
    aLength = lengthWithoutTrailingBackslashes(a, aLength);
    bLength = lengthWithoutTrailingBackslashes(b, bLength);
    if (aLength == 0 || bLength == 0) return aLength == bLength;
    if (aLength > QUILL_PATH_MAX_LENGTH || bLength > QUILL_PATH_MAX_LENGTH) return 0;
    int aUnits = MultiByteToWideChar(CP_ACP, 0, a, (int)aLength, wideEntry, QUILL_PATH_MAX_LENGTH);
    int bUnits = MultiByteToWideChar(CP_ACP, 0, b, (int)bLength, wideFolder, QUILL_PATH_MAX_LENGTH);
    return aUnits > 0 && bUnits > 0 && CompareStringOrdinal(wideEntry, aUnits, wideFolder, bUnits, TRUE) == CSTR_EQUAL;
}

}  // namespace

int appendQuillPathEntry(char *value, size_t capacity, const char *binFolder)
{
    size_t used = strnlen(value, capacity);
    const char *separator = used == 0 ? "" : ";";
    if (used >= capacity || strlen(separator) + strlen(binFolder) >= capacity - used) return 0;
    textAppendFormat(value, capacity, "%s%s", separator, binFolder);
    return 1;
}

int quillPathHolds(const char *value, const char *binFolder)
{
    size_t binLength = strlen(binFolder);
    for (const char *entry = value;;) {
        size_t length = strcspn(entry, ";");
        if (sameFolder(entry, length, binFolder, binLength)) return 1;
        if (entry[length] == '\0') return 0;
        entry += length + 1;
    }
}

int registerRuntimePath(unsigned int regView, const char *folder)
{
    // The old value is this process's own, as it was when the installer
    // started; the registry is not read back.
    // Not set and set but empty both give 0.
    DWORD got = readEnvironmentVariable("QUILL_PATH", quillPath, sizeof quillPath);
    if (got >= sizeof quillPath) {
        printf("The QUILL_PATH value is longer than %u characters; not written.\n",
               (unsigned)QUILL_PATH_MAX_LENGTH);
        return 0;
    }
    quillPath[got] = '\0';

    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Environment", 0, KEY_WRITE | regView, &key) != ERROR_SUCCESS) {
        printf("Could not open Environment registry key...\n");
        return 0;
    }

    // The new value: the old one, a ";" when it was not empty, the folder,
    // and its runtime's bin folder (a backslash only when the folder lacks
    // one). A value that would not fit is not written at all: a cut one would
    // name a folder that does not exist and could lose the old entries' end.
    int fit = textCopy(binFolderText, sizeof binFolderText, folder) &&
              appendRuntimeBinFolder(binFolderText, sizeof binFolderText) &&
              appendQuillPathEntry(quillPath, sizeof quillPath, binFolderText);
    if (!fit) {
        printTooLong();
        RegCloseKey(key);
        return 0;
    }

    DWORD size = (DWORD)strlen(quillPath) + 1;  // the terminating NUL counts
    if (RegSetValueExA(key, "QUILL_PATH", 0, REG_SZ, (const BYTE *)quillPath, size) != ERROR_SUCCESS) {
        printf("Could not set QUILL_PATH environment variable...\n");
        RegCloseKey(key);
        return 0;
    }
    RegCloseKey(key);
    announceEnvironmentChange();
    return 1;
}

int recordRuntimeForUser(unsigned int regView, const char *binFolder)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Environment", 0, KEY_QUERY_VALUE | KEY_SET_VALUE | regView, &key) !=
        ERROR_SUCCESS) {
        printf("Could not open Environment registry key...\n");
        return 0;
    }
    DWORD type = REG_SZ;
    DWORD size = sizeof quillPath - 1;  // room for a NUL the value may lack
    LONG read = RegQueryValueExA(key, "QUILL_PATH", nullptr, &type, (BYTE *)quillPath, &size);
    if (read == ERROR_FILE_NOT_FOUND) {
        type = REG_SZ;
        size = 0;
    } else if (read == ERROR_MORE_DATA) {
        printf("The QUILL_PATH value is longer than %u characters; not changed.\n", (unsigned)QUILL_PATH_MAX_LENGTH);
        RegCloseKey(key);
        return 0;
    } else if (read != ERROR_SUCCESS) {
        printf("Could not read the QUILL_PATH value (0x%lx)!\n", (unsigned long)read);
        RegCloseKey(key);
        return 0;
    } else if (type != REG_SZ && type != REG_EXPAND_SZ) {
        printf("The QUILL_PATH value is not a text (type %lu); not changed.\n", (unsigned long)type);
        RegCloseKey(key);
        return 0;
    }
    quillPath[size] = '\0';

    if (quillPathHolds(quillPath, binFolder)) {
        printf("QUILL_PATH already holds %s.\n", binFolder);
        RegCloseKey(key);
        return 1;
    }
    if (!appendQuillPathEntry(quillPath, sizeof quillPath, binFolder)) {
        printTooLong();
        RegCloseKey(key);
        return 0;
    }
    DWORD newSize = (DWORD)strlen(quillPath) + 1;
    if (RegSetValueExA(key, "QUILL_PATH", 0, type, (const BYTE *)quillPath, newSize) != ERROR_SUCCESS) {
        printf("Could not set QUILL_PATH environment variable...\n");
        RegCloseKey(key);
        return 0;
    }
    RegCloseKey(key);
    printf("Added %s to QUILL_PATH.\n", binFolder);
    announceEnvironmentChange();
    return 1;
}
