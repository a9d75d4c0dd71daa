#include "launcher/select.h"

#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/console_mode.h"
#include "common/setting_checks.h"
#include "common/text.h"
#include "common/user_texts.h"
#include "discovery/file_checks.h"
#include "discovery/inventory.h"
#include "discovery/search_sources.h"
#include "launcher/command_line.h"
#include "launcher/extract.h"
#include "launcher/option_files.h"
#include "launcher/runtime_range.h"
#include "launcher/template_variables.h"

// The bundled runtime's bin folder into bundled, or 0 when there is none to
// search (logged when one is configured but cannot be).
static int bundledRuntimeFolder(const LaunchConfig *cfg, const char *exeDir, char *bundled, size_t capacity)
{
    if (cfg->rtdir[0] == '\0') {
        if (cfg->rtpref == RUNTIME_PREF_BUNDLED) printf("rtpref is bundled, but no rtdir names the bundled runtime.\n");
        return 0;
    }
    if (!formBundledFolder(bundled, capacity, exeDir, cfg->rtdir)) {
        printf("The bundled runtime's folder is too long (%u characters of program folder, %u of rtdir)!\n",
               (unsigned)strlen(exeDir), (unsigned)strlen(cfg->rtdir));
        return 0;
    }
    return 1;
}

int selectRuntime(const LaunchConfig *cfg, const char *exeDir, char *folder, size_t capacity)
{
    static char bundled[EXE_DIR_CAPACITY + 512];
    int hasBundled = bundledRuntimeFolder(cfg, exeDir, bundled, sizeof bundled);
    printf("\n");
    jreSearch(hasBundled ? bundled : nullptr);
    printf("\n");

    // The console launcher runs java.exe: a runtime without one is passed
    // over for the next one the preference allows.
    unsigned char *withoutJava = nullptr;
    if (isConsoleLauncher()) {
        withoutJava = static_cast<unsigned char *>(calloc(static_cast<size_t>(jreList.count) + 1, 1));
        if (!withoutJava) {
            logError("Out of memory while choosing among %d runtimes!\n", jreList.count);
            return NO_ADEQUATE_RUNTIME;
        }
    }
    int index = firstAdequateRuntime(&jreList, cfg, withoutJava);
    while (withoutJava && index >= 0 && !holdsProgram(jreList.entries[index].javawDir, "\\java.exe")) {
        withoutJava[index] = 1;
        index = firstAdequateRuntime(&jreList, cfg, withoutJava);
    }
    // Every entry before the pick (all of them when there is none) is not
    // taken, and neither is a bundled one after it, nor one without java.exe:
    // the log says why.
    const JreEntry *taken = index < 0 ? nullptr : &jreList.entries[index];
    for (int i = 0; i < jreList.count; i++) {
        int lacksJava = withoutJava && withoutJava[i];
        if (i == index || (index >= 0 && i > index && !jreList.entries[i].bundled && !lacksJava)) continue;
        static char line[EXE_DIR_CAPACITY + 256];
        formatPassedOver(line, sizeof line, &jreList.entries[i], cfg, taken, lacksJava);
        if (line[0] != '\0') printf("%s\n", line);
    }
    free(withoutJava);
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

// Opens a web address (checked by loadConfig) with the user's browser.
static void openAddress(const char *address)
{
    printf("Opening %s\n", address);
    SHELLEXECUTEINFOA info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = address;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) printf("ShellExecuteEx failed (0x%lx)!\n", (unsigned long)GetLastError());
}

void showNoJreFound(const LaunchConfig *cfg)
{
    // The console launcher has no box to answer: its line names the
    // address, and nothing is opened.
    int console = isConsoleLauncher();
    int offersAddress = cfg->nojreurl[0] != '\0';
    static char message[NO_JRE_MESSAGE_CAPACITY];
    if (!formatNoJreMessage(message, sizeof message, cfg, rangeHadOnlyMachine(&jreList, cfg), !console))
        printf("The \"No JRE found\" text is longer than %u characters and was cut.\n",
               (unsigned)sizeof message - 1);
    char title[TEXT_CAPACITY];
    formatUserText(title, sizeof title, TEXT_NO_JRE_TITLE);
    if (!offersAddress || console) {
        tellUser(message, title, MB_OK | MB_ICONERROR);
        if (offersAddress)
            printf("The console launcher opens no address: %s is named on standard error.\n", cfg->nojreurl);
    } else if (tellUser(message, title, MB_YESNO | MB_ICONERROR) == IDYES) {
        openAddress(cfg->nojreurl);
    } else {
        printf("User chose not to open %s\n", cfg->nojreurl);
    }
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
    // The option files are the user's and the administrator's word on this
    // run: read now, when the runtime they are for has been chosen.
    static char options[OPTIONS_TEXT_CAPACITY];
    TemplateVariables variables;
    loadTemplateVariables(program, &variables);
    readOptionFiles(cfg->options, &variables, options, sizeof options);
    return extractAndRun(cfg->cwd, cfg->temp, cfg->strp, cfg->name, buffer, options, program, argc, argv);
}
