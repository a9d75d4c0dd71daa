// The launcher flow after start-up: settings, the required-file check, then
// the work of the run mode. Its result becomes the exit status.
#include <stdio.h>

#include "launcher/config.h"
#include "launcher/program.h"
#include "launcher/required_file.h"
#include "ui/progress_window.h"

int runLauncher(int argc, char **argv)
{
    loadConfig(&config);
    if (!checkRequiredFile(&config)) return 1;
    if (installMode) {
        // 0 from the window: closed before Launch, or it could not run at all.
        if (!runProgressWindow(config.name, installPath, config.host, config.path, config.regView)) {
            printf("JRE download aborted!\n");
            return 1;
        }
        return 0;
    }
    return 0;
}
