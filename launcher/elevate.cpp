// The download consent and the installer copy, launcher side: asks the user,
// lets the user pick the install folder, checks it, starts this program
// again in installer mode (with administrator rights only when this user
// cannot write the folder), waits for it without a time limit and, when it
// succeeded, records the runtime for this user and runs the application with
// the runtime it put into <folder>\jre\bin, without searching again.
#include "launcher/elevate.h"

#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <string.h>

#include "common/argument_quoting.h"
#include "common/console_mode.h"
#include "common/make_dirs.h"
#include "common/runtime_folder.h"
#include "common/text.h"
#include "common/user_texts.h"
#include "launcher/install_folder.h"
#include "launcher/path_registration.h"
#include "launcher/runtime_range.h"
#include "launcher/select.h"
#include "ui/folder_chooser.h"

namespace {

enum { MODULE_PATH_CAPACITY = 32768 };

// Main thread only.
char modulePath[MODULE_PATH_CAPACITY];
char installerCommandLine[MODULE_PATH_CAPACITY + INSTALLER_PARAMETERS_CAPACITY + 4];

enum InstallerStart {
    INSTALLER_STARTED,
    INSTALLER_NOT_STARTED,  // refused by the user, or failed (logged, and the user told why)
};

// A box with the error title of the user's language.
void showError(const char *message)
{
    char title[TEXT_CAPACITY];
    formatUserText(title, sizeof title, TEXT_ERROR_TITLE);
    fflush(stdout);  // the box waits for the user: the log is written out first
    MessageBoxA(NULL, message, title, MB_OK | MB_ICONERROR);
}

void showFolderRefused(const char *folder, const char *reason)
{
    char message[2 * TEXT_CAPACITY];
    const TextArg args[] = {{"folder", folder}, {"reason", reason}};
    formatUserText(message, sizeof message, TEXT_FOLDER_REFUSED, args);
    showError(message);
}

// Tells the user why the installer copy did not start.
void showStartFailure(DWORD error)
{
    char reason[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0, reason,
                                  sizeof reason, NULL);
    if (length == 0) formatUserText(reason, sizeof reason, TEXT_NO_ERROR_DESCRIPTION);
    // The system's texts end with a line break.
    for (size_t end = strlen(reason); end > 0 && (reason[end - 1] == '\n' || reason[end - 1] == '\r'); end--)
        reason[end - 1] = '\0';
    char code[16];
    textFormat(code, sizeof code, "%lx", (unsigned long)error);
    char message[2 * TEXT_CAPACITY];
    const TextArg args[] = {{"code", code}, {"reason", reason}};
    formatUserText(message, sizeof message, TEXT_INSTALLER_START_FAILED, args);
    showError(message);
}

// Starts the copy through the shell with the verb "runas", which asks for
// administrator rights. The program path is taken as it is: no environment
// variables are expanded in it.
int startElevated(const char *parameters, HANDLE *process)
{
    SHELLEXECUTEINFOA info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    // No box of the shell's own on a failure: ours below says why.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    // The console launcher's copy (a console program too) then opens no
    // console of its own where Windows lets it share ours; an elevated copy
    // always gets a new one, which it gives up at once (see app/main.cpp).
    if (isConsoleLauncher()) info.fMask |= SEE_MASK_NO_CONSOLE;
    info.hwnd = NULL;
    info.lpVerb = "runas";
    info.lpFile = modulePath;
    info.lpParameters = parameters;
    info.lpDirectory = NULL;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) {
        DWORD error = GetLastError();
        if (error == ERROR_CANCELLED) {
            printf("User refused elevation.\n");
            return INSTALLER_NOT_STARTED;
        }
        printf("ShellExecuteEx failed (0x%lx)!\n", (unsigned long)error);
        showStartFailure(error);
        return INSTALLER_NOT_STARTED;
    }
    if (!info.hProcess) {
        // The shell handed the start to a running program; nothing to wait for.
        printf("ShellExecuteEx returned no process handle!\n");
        showStartFailure(ERROR_INVALID_HANDLE);
        return INSTALLER_NOT_STARTED;
    }
    *process = info.hProcess;
    return INSTALLER_STARTED;
}

// Starts the copy with this user's own rights. The console launcher's copy
// shares its console, which the copy gives up at once (see app/main.cpp).
int startUnelevated(const char *parameters, HANDLE *process)
{
    installerCommandLine[0] = '\0';
    if (!appendQuotedArgument(installerCommandLine, sizeof installerCommandLine, modulePath, QUOTE_ALWAYS) ||
        !textAppend(installerCommandLine, sizeof installerCommandLine, " ") ||
        !textAppend(installerCommandLine, sizeof installerCommandLine, parameters)) {
        printf("The installer's command line is too long!\n");
        showStartFailure(ERROR_FILENAME_EXCED_RANGE);
        return INSTALLER_NOT_STARTED;
    }
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    if (!CreateProcessA(modulePath, installerCommandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started)) {
        DWORD error = GetLastError();
        printf("CreateProcess failed (0x%lx)!\n", (unsigned long)error);
        showStartFailure(error);
        return INSTALLER_NOT_STARTED;
    }
    CloseHandle(started.hThread);
    *process = started.hProcess;
    return INSTALLER_STARTED;
}

// Waits for the copy and returns its exit code (1 when it cannot be read).
DWORD waitForInstaller(HANDLE process)
{
    DWORD exitCode = 1;
    WaitForSingleObject(process, INFINITE);
    if (!GetExitCodeProcess(process, &exitCode)) exitCode = 1;
    printf("Installer completed with exit code %i\n", (int)exitCode);
    CloseHandle(process);
    return exitCode;
}

}  // namespace

int formatConsentQuestion(char *dest, size_t capacity, const LaunchConfig *cfg)
{
    char requirement[TEXT_CAPACITY];
    int fit = formatRequirement(requirement, sizeof requirement, cfg);
    const TextArg args[] = {{"requirement", requirement}, {"host", cfg->host}};
    return formatUserText(dest, capacity, TEXT_CONSENT_QUESTION, args) && fit;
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

int userCanElevate()
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof administrators;
    DWORD needed = 0;
    int member = 0;
    GetTokenInformation(token, TokenGroups, NULL, 0, &needed);
    TOKEN_GROUPS *groups = needed ? (TOKEN_GROUPS *)HeapAlloc(GetProcessHeap(), 0, needed) : NULL;
    if (groups && CreateWellKnownSid(WinBuiltinAdministratorsSid, NULL, administrators, &sidSize) &&
        GetTokenInformation(token, TokenGroups, groups, needed, &needed)) {
        // Whatever the group's attributes: a filtered token holds it for deny
        // only, and its user can still be elevated.
        for (DWORD i = 0; i < groups->GroupCount && !member; i++) {
            if (EqualSid(groups->Groups[i].Sid, administrators)) member = 1;
        }
    }
    if (groups) HeapFree(GetProcessHeap(), 0, groups);
    CloseHandle(token);
    return member;
}

int requestRuntimeInstall(const LaunchConfig *cfg, const ProgramPaths *program, char *installPath, size_t capacity,
                          int argc, char **argv)
{
    char question[2 * TEXT_CAPACITY];
    formatConsentQuestion(question, sizeof question, cfg);
    char title[TEXT_CAPACITY];
    formatUserText(title, sizeof title, TEXT_CONSENT_TITLE);
    fflush(stdout);  // the box waits for the user: the log is written out first
    if (MessageBoxA(NULL, question, title, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        printf("User rejected download, exiting.\n");
        return 1;
    }

    // Every way out before the application starts ends with 1.
    if (!chooseInstallFolder(installPath, capacity, cfg->jdir, userCanElevate())) return 1;
    if (installPath[0] == '\0') return 1;

    char parameters[INSTALLER_PARAMETERS_CAPACITY];
    if (!formatInstallerParameters(parameters, sizeof parameters, installPath)) {
        logError("The install folder is too long for the installer's command line (%u characters): %s\n",
                 (unsigned)strlen(installPath), installPath);
        return 1;
    }
    // The installer copy accepts the same folders only; it is told here, in
    // a box, rather than by a copy that ends at once.
    char reason[INSTALL_FOLDER_REASON_CAPACITY];
    if (!checkInstallFolder(installPath, reason, sizeof reason)) {
        printf("The install folder %s is refused: %s.\n", installPath, reason);
        // The log's reason is English; the box's is in the user's language.
        checkInstallFolder(installPath, reason, sizeof reason, userTextLanguage());
        showFolderRefused(installPath, reason);
        return 1;
    }

    // The copy is this very program file, named by the system rather than by
    // whoever started us.
    DWORD moduleLength = GetModuleFileNameA(NULL, modulePath, sizeof modulePath);
    if (moduleLength == 0 || moduleLength >= sizeof modulePath) {
        printf("GetModuleFileName failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 1;
    }

    // The probe makes the install folder: a run that installs nothing
    // removes what it made (and only that), so that no empty folder is left.
    size_t existing = existingFolderLength(installPath);
    int probe = probeInstallFolder(installPath);
    if (probe == PROBE_LINK) {
        char link[TEXT_CAPACITY];
        formatUserText(link, sizeof link, TEXT_FOLDER_IS_LINK);
        showFolderRefused(installPath, link);
        return 1;
    }
    HANDLE process = NULL;
    int started;
    // The elevation prompt and the installer copy may take minutes: the log
    // is written out first.
    if (probe == PROBE_WRITABLE) {
        printf("Starting installer without elevation (%s)\n", parameters);
        fflush(stdout);
        started = startUnelevated(parameters, &process);
    } else {
        // The copy is told that it may run as another account, whose
        // QUILL_PATH it must leave alone (see app/run_launcher.cpp).
        if (!textAppend(parameters, sizeof parameters, " " ELEVATED_INSTALLER_MARK)) {
            logError("The install folder is too long for the installer's command line (%u characters): %s\n",
                     (unsigned)strlen(installPath), installPath);
            return 1;
        }
        printf("Requesting admin priveleges(%s)\n", parameters);
        fflush(stdout);
        started = startElevated(parameters, &process);
    }
    if (started != INSTALLER_STARTED) {
        removeEmptyFoldersBelow(installPath, existing);
        return 1;
    }

    DWORD exitCode = waitForInstaller(process);
    if (exitCode != 0) {
        logError("Installation did not complete successfully.\n");
        removeEmptyFoldersBelow(installPath, existing);
        return 1;
    }

    // The installer put the runtime into jre\bin below the install folder; its
    // version is not compared with jmin and jmax again.
    if (!appendRuntimeBinFolder(installPath, capacity)) {
        logError("The runtime folder is too long (%u characters)!\n", (unsigned)strlen(installPath));
        return 1;
    }
    // An elevated copy may have run as another user (the administrator who
    // gave the rights) and records nothing; an unelevated one has recorded
    // the runtime already. Either way this user's QUILL_PATH holds it after
    // this. The launch goes ahead whatever the registration's outcome.
    recordRuntimeForUser(cfg->regView, installPath);
    return launchWithRuntimeFolder(cfg, program, installPath, capacity, argc, argv);
}
