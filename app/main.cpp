// Program entry: splits the program's own path, chooses the run mode, sends
// diagnostics to the mode's log file when standard output is not a console,
// and turns the launcher's result into the exit status.
//
// The same sources make both launcher programs; the console one is compiled
// with QUILL_CONSOLE_LAUNCHER=1 (see cmake/windows.cmake). Its diagnostics
// never reach its console, which belongs to the Java program: they go to the
// log only when QUILL_LOG=1 is set, and are dropped otherwise (failures still
// reach standard error, see common/console_mode.h).
#include <windows.h>

#include <io.h>
#include <stdio.h>
#include <string.h>

#include "app/program.h"
#include "app/run_launcher.h"
#include "common/console_mode.h"
#include "common/system_library.h"
#include "launcher/install_folder.h"
#include "launcher/startup.h"
#include "resources/quill_version.h"

#ifndef QUILL_CONSOLE_LAUNCHER
#define QUILL_CONSOLE_LAUNCHER 0
#endif

// The system error of copying the console launcher's standard handles, for
// the log once it is open (0: they were copied).
static DWORD keepingError = 0;

// Where this run's diagnostics go. 1 when they go to the mode's log file
// (opened by the caller, closed at the end); 0 when they stay where standard
// output is (the windowed launcher started from a console) or are dropped.
static int chooseOutput(int installer)
{
    if (!isConsoleLauncher()) return !_isatty(_fileno(stdout));
    if (installer) {
        // The installer copy is windowed like the windowed launcher's: the
        // console that Windows opened for it (a console program started
        // through the shell gets one) is given up at once.
        FreeConsole();
        return 1;
    }
    // The console and the standard handles are the Java program's.
    keepingError = keepStandardHandles();
    if (consoleLogWanted()) return 1;
    silenceOutput();
    return 0;
}

int main(int argc, char **argv)
{
    // Before anything can load a DLL: none may come from the program's folder
    // (often Downloads) or the current folder.
    DWORD dllSearchError = 0;
    int dllSearchRestricted = restrictDllSearch(&dllSearchError);
    setConsoleLauncher(QUILL_CONSOLE_LAUNCHER);

    // The path Windows reports, never argv[0] (see launcher/startup.h).
    static char modulePath[EXE_DIR_CAPACITY + EXE_NAME_CAPACITY];
    int pathRead = readProgramPath(modulePath, sizeof modulePath);
    exePath = modulePath;
    int pathFits = pathRead && splitProgramPath(exePath, exeDir, sizeof exeDir, exeName, sizeof exeName);
    int installer = isInstallerInvocation(argc, argv);
    int redirecting = chooseOutput(installer);
    // Without a log file to take them, the console launcher's diagnostics
    // must not reach its console either.
    if (redirecting && !pathFits && isConsoleLauncher()) silenceOutput();
    int exitCode;
    char reason[INSTALL_FOLDER_REASON_CAPACITY];

    if (installer) {
        installMode = 1;
        if (redirecting && pathFits) redirectInstallerOutput(exeDir, "quill_inst_log.txt", exeName, argv[2]);
        printStartLine(QUILL_VERSION_TEXT);
        printf("Running in installer mode.\n");
        printf("Installation path: \"%s\"\n", argv[2]);
    } else {
        installMode = 0;
        if (redirecting && pathFits) redirectOutput(exeDir, "quill_log.txt", exeName, LOG_WRITTEN_BEFORE_WAITS);
        printStartLine(QUILL_VERSION_TEXT);
        printf("Running in launcher mode.\n");
    }

    if (keepingError != 0) {
        printf("DuplicateHandle failed for a standard handle (0x%lx); the Java program gets it as it is.\n",
               (unsigned long)keepingError);
    }
    if (!dllSearchRestricted) {
        printf("The DLL search could not be restricted to the system folder (0x%lx); the current folder is left out.\n",
               (unsigned long)dllSearchError);
    }

    if (!pathRead) {
        logError("The program's own path cannot be read (GetModuleFileName)!\n");
        exitCode = 1;
    } else if (!pathFits) {
        logError("The program path is too long (%u characters)!\n", (unsigned)strlen(exePath));
        exitCode = 1;
    } else if (installMode && !checkInstallFolder(argv[2], reason, sizeof reason)) {
        // Anyone may start this program with any folder, and the user may
        // have given it administrator rights: a folder that is not plainly
        // one on a local drive is never used, and nothing is downloaded.
        printf("The install folder %s is refused: %s.\n", argv[2], reason);
        exitCode = 1;
    } else {
        if (installMode) memcpy(installPath, argv[2], strlen(argv[2]) + 1);
        exitCode = runLauncher(argc, argv);
    }

    printf("main() returning with exit code %i\n", exitCode);
    if (redirecting && pathFits) fclose(stdout);
    return exitCode;
}
