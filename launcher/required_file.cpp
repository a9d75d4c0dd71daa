#include "launcher/required_file.h"

#include <windows.h>

#include <stdio.h>

#include "common/console_mode.h"
#include "common/text.h"
#include "launcher/startup.h"

int checkRequiredFile(const LaunchConfig *cfg, const char *programDir)
{
    if (cfg->reqf[0] == '\0') return 1;
    char path[EXE_DIR_CAPACITY + sizeof cfg->reqf];
    textFormat(path, sizeof path, "%s%s", programDir, cfg->reqf);
    // A file or a folder of that name both pass.
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return 1;

    char message[512];
    textFormat(message, sizeof message,
               "The required file %s cannot be found.\r\n"
               "Most likely, you have not extracted the application\r\n"
               "from the zip archive. Please unzip the application\r\n"
               "before running it.",
               cfg->reqf);
    tellUser(message, "Error", MB_OK | MB_ICONERROR);
    return 0;
}
