// The download consent and the elevated installer copy, launcher side: asks
// the user, lets the user pick the install folder, starts this program again
// with administrator rights in installer mode, waits for it without a time
// limit and, when it succeeded, runs the application with the runtime it put
// into <folder>\jre\bin, without searching again.
#include "launcher/elevate.h"

#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <string.h>

#include "common/argument_quoting.h"
#include "common/console_mode.h"
#include "common/runtime_folder.h"
#include "common/text.h"
#include "launcher/runtime_range.h"
#include "launcher/select.h"
#include "ui/folder_chooser.h"

int formatConsentQuestion(char *dest, size_t capacity, const LaunchConfig *cfg)
{
    int fit = formatRequirement(dest, capacity, cfg);
    fit &= textAppend(dest, capacity,
                      ",\r\nbut it does not seem to be installed already.\r\nIt will be downloaded from ");
    fit &= textAppend(dest, capacity, cfg->host);
    fit &= textAppend(dest, capacity, ".\r\nIs this OK?");
    return fit;
}

int formatInstallerParameters(char *dest, size_t capacity, const char *folder)
{
    if (capacity == 0) return 0;
    // The usual command-line rules: for a folder ending with one backslash
    // this is the folder, one more backslash and the closing quote, and the
    // copy's argument keeps exactly one trailing backslash; a drive root with
    // an empty sub-folder (C:\\) keeps both of its backslashes instead of
    // escaping the quote.
    if (!textCopy(dest, capacity, "_installJRE_ ") || !appendQuotedArgument(dest, capacity, folder, QUOTE_ALWAYS)) {
        dest[0] = '\0';
        return 0;
    }
    return 1;
}

// Starts the installer copy through the shell with the verb "runas" and
// waits for it. 1 with the copy's exit code (1 when it cannot be read); 0 when
// no process handle came back (the user refused elevation, or the copy could
// not be started).
static int runInstallerCopy(const char *programPath, const char *parameters, DWORD *exitCode)
{
    SHELLEXECUTEINFOA info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_DOENVSUBST;
    // The console launcher's copy (a console program too) then opens no
    // console of its own where Windows lets it share ours; an elevated copy
    // always gets a new one, which it gives up at once (see app/main.cpp).
    if (isConsoleLauncher()) info.fMask |= SEE_MASK_NO_CONSOLE;
    info.hwnd = NULL;
    info.lpVerb = "runas";
    info.lpFile = programPath;
    info.lpParameters = parameters;
    info.lpDirectory = NULL;
    info.nShow = SW_SHOWNORMAL;
    // The elevation prompt and the installer copy may take minutes: the log
    // is written out first.
    fflush(stdout);
    // The call's own result is not consulted: only a process handle means that
    // the copy is running.
    ShellExecuteExA(&info);
    if (!info.hProcess) return 0;

    WaitForSingleObject(info.hProcess, INFINITE);
    if (!GetExitCodeProcess(info.hProcess, exitCode)) *exitCode = 1;
    printf("Installer completed with exit code %i\n", (int)*exitCode);
    CloseHandle(info.hProcess);
    return 1;
}

int requestRuntimeInstall(const LaunchConfig *cfg, const ProgramPaths *program, char *installPath, size_t capacity,
                          int argc, char **argv)
{
    char question[1024];
    formatConsentQuestion(question, sizeof question, cfg);
    fflush(stdout);  // the box waits for the user: the log is written out first
    if (MessageBoxA(NULL, question, "Download required", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        printf("User rejected download, exiting.\n");
        return 1;
    }

    // Every way out before the application starts ends with 1.
    if (!chooseInstallFolder(installPath, capacity, cfg->jdir)) return 1;
    if (installPath[0] == '\0') return 1;

    char parameters[INSTALLER_PARAMETERS_CAPACITY];
    if (!formatInstallerParameters(parameters, sizeof parameters, installPath)) {
        logError("The install folder is too long for the installer's command line (%u characters): %s\n",
                 (unsigned)strlen(installPath), installPath);
        return 1;
    }
    printf("Requesting admin priveleges(%s)\n", parameters);

    DWORD exitCode = 1;
    if (!runInstallerCopy(program->path, parameters, &exitCode)) {
        printf("User rejected request for admin priveleges, exiting.\n");
        return 1;
    }
    if (exitCode != 0) {
        logError("Installation did not complete successfully.\n");
        return 1;
    }

    // The installer put the runtime into jre\bin below the install folder; its
    // version is not compared with jmin and jmax again.
    if (!appendRuntimeBinFolder(installPath, capacity)) {
        logError("The runtime folder is too long (%u characters)!\n", (unsigned)strlen(installPath));
        return 1;
    }
    return launchWithRuntimeFolder(cfg, program, installPath, capacity, argc, argv);
}
