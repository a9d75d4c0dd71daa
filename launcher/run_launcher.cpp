// The launcher flow after start-up: settings, the required-file check, then
// the work of the run mode. Its result becomes the exit status.
#include <stdio.h>

#include "launcher/config.h"
#include "launcher/program.h"
#include "launcher/required_file.h"

int runLauncher(int argc, char **argv)
{
    loadConfig(&config);
    if (!checkRequiredFile(&config)) return 1;
    if (installMode) {
        return 0;
    }
    return 0;
}
