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

#include "common/text.h"
#include "launcher/program.h"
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

// Bounded writer for formatInstallerParameters.
struct ParameterText {
    char *dest;
    size_t capacity;
    size_t used;
    int fit;
};

static void put(ParameterText *text, char c, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        if (text->used + 1 >= text->capacity) {
            text->fit = 0;
            return;
        }
        text->dest[text->used++] = c;
    }
}

int formatInstallerParameters(char *dest, size_t capacity, const char *folder)
{
    if (capacity == 0) return 0;
    ParameterText text = {dest, capacity, 0, 1};
    for (const char *c = "_installJRE_ \""; *c; c++) put(&text, *c, 1);
    // The usual command-line rules: a run of backslashes is literal unless a
    // double quote follows it; then it is doubled (and an inner quote escaped).
    // For a folder ending with one backslash this is the folder, one more
    // backslash and the closing quote, and the copy's argument keeps exactly
    // one trailing backslash; a drive root with an empty sub-folder (C:\\)
    // keeps both of its backslashes instead of escaping the quote.
    size_t backslashes = 0;
    for (const char *c = folder; *c; c++) {
        if (*c == '\\') {
            backslashes++;
            continue;
        }
        if (*c == '"') {
            put(&text, '\\', 2 * backslashes + 1);
        } else {
            put(&text, '\\', backslashes);
        }
        backslashes = 0;
        put(&text, *c, 1);
    }
    put(&text, '\\', 2 * backslashes);
    put(&text, '"', 1);
    if (!text.fit) {
        dest[0] = '\0';
        return 0;
    }
    dest[text.used] = '\0';
    return 1;
}

// Starts the installer copy through the shell with the verb "runas" and
// waits for it. 1 with the copy's exit code (1 when it cannot be read); 0 when
// no process handle came back (the user refused elevation, or the copy could
// not be started).
static int runInstallerCopy(const char *parameters, DWORD *exitCode)
{
    SHELLEXECUTEINFOA info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_DOENVSUBST;
    info.hwnd = NULL;
    info.lpVerb = "runas";
    info.lpFile = exePath;
    info.lpParameters = parameters;
    info.lpDirectory = NULL;
    info.nShow = SW_SHOWNORMAL;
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

int requestRuntimeInstall(const LaunchConfig *cfg, int argc, char **argv)
{
    char question[1024];
    formatConsentQuestion(question, sizeof question, cfg);
    if (MessageBoxA(NULL, question, "Download required", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        printf("User rejected download, exiting.\n");
        return 0;
    }

    if (!chooseInstallFolder(installPath, sizeof installPath, cfg->jdir)) return 1;
    if (installPath[0] == '\0') return 0;

    char parameters[INSTALLER_PARAMETERS_CAPACITY];
    if (!formatInstallerParameters(parameters, sizeof parameters, installPath)) {
        printf("The install folder is too long for the installer's command line (%u characters): %s\n",
               (unsigned)strlen(installPath), installPath);
        return 1;
    }
    printf("Requesting admin priveleges(%s)\n", parameters);

    DWORD exitCode = 1;
    if (!runInstallerCopy(parameters, &exitCode)) {
        printf("User rejected request for admin priveleges, exiting.\n");
        return 0;
    }
    if (exitCode != 0) {
        printf("Installation did not complete successfully.\n");
        return 1;
    }

    // The installer put the runtime into jre\bin below the install folder; its
    // version is not compared with jmin and jmax again.
    int fit = 1;
    if (!textEndsWith(installPath, '\\')) fit = textAppend(installPath, sizeof installPath, "\\");
    fit = fit && textAppend(installPath, sizeof installPath, "jre\\bin");
    if (!fit) {
        printf("The runtime folder is too long (%u characters)!\n", (unsigned)strlen(installPath));
        return 1;
    }
    return launchWithRuntimeFolder(cfg, argc, argv);
}
