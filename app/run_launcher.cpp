// The launcher flow after start-up: settings, the required-file check, then
// the work of the run mode. Its result becomes the exit status.
#include "app/run_launcher.h"

#include <stdio.h>

#include "app/program.h"
#include "common/make_dirs.h"
#include "common/setting_checks.h"
#include "launcher/config.h"
#include "launcher/elevate.h"
#include "launcher/path_registration.h"
#include "launcher/required_file.h"
#include "launcher/select.h"
#include "launcher/single_instance.h"
#include "launcher/startup.h"
#include "launcher/windows_machine.h"
#include "ui/progress_window.h"

static ProgramPaths programPaths()
{
    ProgramPaths paths = {exePath, exeDir, exeName};
    return paths;
}

// Launcher mode: the runtime selection takes (the highest within the range,
// as the runtime preference orders them) runs the application. Without one, a
// configured download server leads to the download consent, unless only the
// bundled runtime may run; otherwise the user learns where to get Java.
static int runApplication(int argc, char **argv)
{
    ProgramPaths program = programPaths();
    int chosen = selectRuntime(&config, exeDir, installPath, sizeof installPath);
    if (chosen == RUNTIME_FOLDER_TOO_LONG) return 1;
    if (chosen >= 0) return launchWithRuntimeFolder(&config, &program, installPath, sizeof installPath, argc, argv);
    if (config.rtpref == RUNTIME_PREF_BUNDLED) {
        // A downloaded runtime would not be the bundled one.
        if (config.host[0] != '\0')
            printf("Only the bundled runtime may run (rtpref bundled), so no download is offered.\n");
    } else if (config.host[0] != '\0' && config.path[0] != '\0') {
        // A download is offered only for an archive known by its digest.
        if (config.archiveSha256[0] != '\0')
            return requestRuntimeInstall(&config, &program, installPath, sizeof installPath, argc, argv);
        printf("No SHA-256 of the runtime archive configured (string %d), so no download is offered.\n",
               archiveStrings(config.archiveMachine).digest);
    }
    showNoJreFound(&config);
    // The application did not run: a script that started it must learn so.
    return 1;
}

// Installer mode: the progress window downloads, verifies, unpacks and
// records a runtime in the install folder given on the command line. A copy
// started with administrator rights ("runas") may run as another account,
// the administrator who approved it: it records nothing in that account's
// QUILL_PATH (the folder is the standard user's, who could put any javaw.exe
// there), and the launcher that waits for it records the runtime for its own
// user.
static int runInstaller(int argc, char **argv)
{
    // 0 from the window: closed before Launch, or it could not run at all.
    if (config.archiveSha256[0] == '\0') {
        printf("No SHA-256 of the runtime archive configured (string %d), so nothing is installed.\n",
               archiveStrings(config.archiveMachine).digest);
        printf("JRE download aborted!\n");
        return 1;
    }
    InstallerSetup setup = {};
    setup.name = config.name;
    setup.installFolder = installPath;
    setup.installFolderCapacity = sizeof installPath;
    setup.host = config.host;
    setup.path = config.path;
    setup.archiveSha256 = config.archiveSha256;
    setup.regView = config.regView;
    setup.iconFile = exePath;
    if (isElevatedInstallerInvocation(argc, argv)) {
        printf("Started with administrator rights: QUILL_PATH is left to the launcher that started this copy.\n");
        setup.registerRuntime = nullptr;
    } else {
        setup.registerRuntime = registerRuntimePath;
    }
    // The copy makes the folders it unpacks into; when it installs nothing,
    // the empty ones it made go again.
    size_t existing = existingFolderLength(installPath);
    if (!runProgressWindow(&setup)) {
        printf("JRE download aborted!\n");
        removeEmptyFoldersBelow(installPath, existing);
        return 1;
    }
    return 0;
}

int runLauncher(int argc, char **argv)
{
    loadConfig(&config);
    if (!checkRequiredFile(&config, exeDir)) return 1;
    if (installMode) return runInstaller(argc, argv);
    // A second start of a single-instance application ends here, with 0.
    if (!singleInstanceStart(config.single)) return 0;
    int result = runApplication(argc, argv);
    singleInstanceEnd();
    return result;
}
