#include "launcher/select.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "common/console_mode.h"
#include "common/text.h"
#include "discovery/file_checks.h"
#include "discovery/inventory.h"
#include "discovery/search_sources.h"
#include "launcher/command_line.h"
#include "launcher/extract.h"
#include "launcher/runtime_range.h"

int selectRuntime(const LaunchConfig *cfg, char *folder, size_t capacity)
{
    printf("\n");
    jreSearch();
    printf("\n");

    // The log says why each runtime before the pick (all of them when there is
    // none) was not taken: outside the range, or, in the console launcher,
    // without the java.exe it runs.
    int index = firstAdequateRuntime(&jreList, cfg);
    int from = 0;
    for (;;) {
        int passedOver = index < 0 ? jreList.count : index;
        for (int i = from; i < passedOver; i++) {
            char line[EXE_DIR_CAPACITY + 256];
            formatPassedOver(line, sizeof line, &jreList.entries[i], cfg);
            printf("%s\n", line);
        }
        if (index < 0 || !isConsoleLauncher() || holdsProgram(jreList.entries[index].javawDir, "\\java.exe")) break;
        printf("Passed over JRE %s at %s: it has no java.exe\n", jreList.entries[index].version,
               jreList.entries[index].javawDir);
        from = index + 1;
        index = nextAdequateRuntime(&jreList, cfg, from);
    }
    if (index < 0) return NO_ADEQUATE_RUNTIME;
    const JreEntry *entry = &jreList.entries[index];
    if (cfg->jmaxMajor == -1) {
        printf("Found adequate JRE (%i.%i >= %i.%i)\n", entry->major, entry->minor, cfg->jminMajor,
               cfg->jminMinor);
    } else {
        printf("Found adequate JRE (%i.%i >= %i.%i >= %i.%i)\n", cfg->jmaxMajor, cfg->jmaxMinor,
               entry->major, entry->minor, cfg->jminMajor, cfg->jminMinor);
    }
    if (!textCopy(folder, capacity, entry->javawDir)) {
        logError("The runtime folder is too long (%u characters)!\n", (unsigned)strlen(entry->javawDir));
        folder[0] = '\0';
        return RUNTIME_FOLDER_TOO_LONG;
    }
    return index;
}

void showNoJreFound(const LaunchConfig *cfg)
{
    char message[512];
    formatNoJreMessage(message, sizeof message, cfg);
    tellUser(message, "No JRE found", MB_OK | MB_ICONERROR);
    printf("No JRE available, exiting.\n");
}

int launchWithRuntimeFolder(const LaunchConfig *cfg, const ProgramPaths *program, char *buffer, size_t capacity,
                            int argc, char **argv)
{
    if (!buildCommandLine(buffer, capacity, cfg->args, javaProgram())) {
        logError("The %s command line does not fit (%u characters of folder, %u of args)!\n", javaProgram(),
                 (unsigned)strlen(buffer), (unsigned)strlen(cfg->args));
        return 1;
    }
    return extractAndRun(cfg->cwd, cfg->temp, cfg->strp, cfg->name, buffer, program, argc, argv);
}
