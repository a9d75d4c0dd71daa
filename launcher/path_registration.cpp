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

}  // namespace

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
    size_t oldLength = got;
    quillPath[oldLength] = '\0';

    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Environment", 0, KEY_WRITE | regView, &key) != ERROR_SUCCESS) {
        printf("Could not open Environment registry key...\n");
        return 0;
    }

    // The new value: the old one, a ";" when it was not empty, the folder,
    // and its runtime's bin folder (a backslash only when the folder lacks
    // one). A value that would not fit is not written at all: a cut one would
    // name a folder that does not exist and could lose the old entries' end.
    int fit = textAppendFormat(quillPath, sizeof quillPath, "%s%s", oldLength == 0 ? "" : ";", folder);
    if (!fit || !appendRuntimeBinFolder(quillPath, sizeof quillPath)) {
        printf("The new QUILL_PATH value would be longer than %u characters; not written.\n",
               (unsigned)QUILL_PATH_MAX_LENGTH);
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

    // Windows that do not answer within five seconds are skipped.
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, (LPARAM) "Environment", SMTO_ABORTIFHUNG, 5000,
                        NULL);
    return 1;
}
