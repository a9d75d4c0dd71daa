#include "launcher/select.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "common/text.h"
#include "discovery/search_sources.h"
#include "launcher/command_line.h"
#include "launcher/extract.h"
#include "launcher/program.h"

int selectRuntime(const LaunchConfig *cfg)
{
    printf("\n");
    jreSearch();
    printf("\n");

    int index = firstAdequateRuntime(&jreList, cfg);
    if (index < 0) return NO_ADEQUATE_RUNTIME;
    const JreEntry *entry = &jreList.entries[index];
    if (cfg->jmaxMajor == -1) {
        printf("Found adequate JRE (%i.%i >= %i.%i)\n", entry->major, entry->minor, cfg->jminMajor,
               cfg->jminMinor);
    } else {
        printf("Found adequate JRE (%i.%i >= %i.%i >= %i.%i)\n", cfg->jmaxMajor, cfg->jmaxMinor,
               entry->major, entry->minor, cfg->jminMajor, cfg->jminMinor);
    }
    if (!textCopy(installPath, sizeof installPath, entry->javawDir)) {
        printf("The runtime folder is too long (%u characters)!\n", (unsigned)strlen(entry->javawDir));
        installPath[0] = '\0';
        return RUNTIME_FOLDER_TOO_LONG;
    }
    return index;
}

void showNoJreFound(const LaunchConfig *cfg)
{
    char message[512];
    formatNoJreMessage(message, sizeof message, cfg);
    MessageBoxA(NULL, message, "No JRE found", MB_OK | MB_ICONERROR);
    printf("No JRE available, exiting.\n");
}

int launchWithRuntimeFolder(const LaunchConfig *cfg, int argc, char **argv)
{
    if (!buildCommandLine(installPath, sizeof installPath, cfg->args)) {
        printf("The javaw.exe command line does not fit (%u characters of folder, %u of args)!\n",
               (unsigned)strlen(installPath), (unsigned)strlen(cfg->args));
        return 1;
    }
    return extractAndRun(cfg->cwd, cfg->temp, cfg->strp, cfg->name, installPath, argc, argv);
}
