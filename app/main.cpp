// Program entry: splits the program's own path, chooses the run mode, sends
// diagnostics to the mode's log file when standard output is not a console,
// and turns the launcher's result into the exit status.
#include <windows.h>

#include <io.h>
#include <stdio.h>
#include <string.h>

#include "app/program.h"
#include "app/run_launcher.h"
#include "common/system_library.h"
#include "launcher/startup.h"
#include "resources/quill_version.h"

int main(int argc, char **argv)
{
    // Before anything can load a DLL: none may come from the program's folder
    // (often Downloads) or the current folder.
    DWORD dllSearchError = 0;
    int dllSearchRestricted = restrictDllSearch(&dllSearchError);

    exePath = argc > 0 && argv[0] ? argv[0] : "";
    int pathFits = splitProgramPath(exePath, exeDir, sizeof exeDir, exeName, sizeof exeName);
    int redirecting = !_isatty(_fileno(stdout));
    int exitCode;

    if (isInstallerInvocation(argc, argv)) {
        installMode = 1;
        if (redirecting && pathFits) redirectOutput(exeDir, "quill_inst_log.txt", exeName);
        printStartLine(QUILL_VERSION_TEXT);
        printf("Running in installer mode.\n");
        printf("Installation path: \"%s\"\n", argv[2]);
    } else {
        installMode = 0;
        if (redirecting && pathFits) redirectOutput(exeDir, "quill_log.txt", exeName);
        printStartLine(QUILL_VERSION_TEXT);
        printf("Running in launcher mode.\n");
    }

    if (!dllSearchRestricted) {
        printf("The DLL search could not be restricted to the system folder (0x%lx); the current folder is left out.\n",
               (unsigned long)dllSearchError);
    }

    if (!pathFits) {
        printf("The program path is too long (%u characters)!\n", (unsigned)strlen(exePath));
        exitCode = 1;
    } else if (installMode && strlen(argv[2]) > INSTALL_FOLDER_MAX_LENGTH) {
        printf("The installation path is too long (%u characters, at most %u)!\n",
               (unsigned)strlen(argv[2]), (unsigned)INSTALL_FOLDER_MAX_LENGTH);
        exitCode = 1;
    } else {
        if (installMode) memcpy(installPath, argv[2], strlen(argv[2]) + 1);
        exitCode = runLauncher(argc, argv);
    }

    printf("main() returning with exit code %i\n", exitCode);
    if (redirecting && pathFits) fclose(stdout);
    return exitCode;
}
