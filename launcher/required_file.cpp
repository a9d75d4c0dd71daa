/*
 * Stops a run early when the file or folder named by a setting does not exist below the program's
 * folder, and tells the user which name is missing. An empty setting passes without a look at the
 * disk.
 */
#include "launcher/required_file.h"

#include <windows.h>

#include <stdio.h>

#include "common/console_mode.h"
#include "common/text.h"
#include "common/user_texts.h"
#include "launcher/startup.h"

int checkRequiredFile(const LaunchConfig *cfg, const char *programDir)
{
    if (cfg->reqf[0] == '\0') return 1;
    // Sized for a folder of EXE_DIR_CAPACITY bytes plus the whole setting.
    char path[EXE_DIR_CAPACITY + sizeof cfg->reqf];
    textFormat(path, sizeof path, "%s%s", programDir, cfg->reqf);
    // A file or a folder of that name both pass.
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return 1;

    char message[2 * TEXT_CAPACITY];
    const TextArg args[] = {{"file", cfg->reqf}};
    formatUserText(message, sizeof message, TEXT_REQUIRED_FILE_MISSING, args);
    char title[TEXT_CAPACITY];
    formatUserText(title, sizeof title, TEXT_ERROR_TITLE);
    tellUser(message, title, MB_OK | MB_ICONERROR);
    return 0;
}
