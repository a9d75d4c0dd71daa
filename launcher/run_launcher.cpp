// The launcher flow after start-up: settings, the required-file check, then
// the work of the run mode. Its result becomes the exit status.
#include <stdio.h>

#include "launcher/config.h"
#include "launcher/elevate.h"
#include "launcher/program.h"
#include "launcher/required_file.h"
#include "launcher/select.h"
#include "ui/progress_window.h"

// Launcher mode: the highest installed runtime within the range runs the
// application. Without one, a configured download server leads to the
// download consent; otherwise the user learns where to get Java.
static int runApplication(int argc, char **argv)
{
    int chosen = selectRuntime(&config);
    if (chosen == RUNTIME_FOLDER_TOO_LONG) return 1;
    if (chosen >= 0) return launchWithRuntimeFolder(&config, argc, argv);
    if (config.host[0] != '\0' && config.path[0] != '\0') {
        // A download is offered only for an archive known by its digest.
        if (config.archiveSha256[0] != '\0') return requestRuntimeInstall(&config, argc, argv);
        printf("No SHA-256 of the runtime archive configured (string %d), so no download is offered.\n",
               archiveDigestStringId(config.arch));
    }
    showNoJreFound(&config);
    return 0;
}

int runLauncher(int argc, char **argv)
{
    loadConfig(&config);
    if (!checkRequiredFile(&config)) return 1;
    if (installMode) {
        // 0 from the window: closed before Launch, or it could not run at all.
        if (config.archiveSha256[0] == '\0') {
            printf("No SHA-256 of the runtime archive configured (string %d), so nothing is installed.\n",
                   archiveDigestStringId(config.arch));
            printf("JRE download aborted!\n");
            return 1;
        }
        if (!runProgressWindow(config.name, installPath, config.host, config.path, config.regView,
                               config.archiveSha256)) {
            printf("JRE download aborted!\n");
            return 1;
        }
        return 0;
    }
    return runApplication(argc, argv);
}
