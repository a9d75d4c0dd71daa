#include "launcher/extract.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/console_mode.h"
#include "common/make_dirs.h"
#include "common/text.h"
#include "launcher/command_line.h"
#include "launcher/run_java.h"
#include "launcher/template_variables.h"

enum { EXTRACTION_PATH_CAPACITY = 32768 };

static char extractionPath[EXTRACTION_PATH_CAPACITY];

// Forms <temporary folder><programName>_<name>\<temp> in extractionPath. 0
// after a logged failure.
static int formExtractionPath(const char *programName, const char *name, const char *temp)
{
    DWORD length = GetTempPathA(sizeof extractionPath, extractionPath);
    if (length == 0) {
        logError("GetTempPath failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 0;
    }
    // A larger count is the size the folder would need: nothing was written.
    if (length >= sizeof extractionPath) {
        logError("The temporary folder path is too long (%lu characters)!\n", (unsigned long)length);
        return 0;
    }
    if (!textAppendFormat(extractionPath, sizeof extractionPath, "%s_%s\\%s", programName, name, temp)) {
        logError("The extraction path is too long (more than %u characters)!\n",
               (unsigned)(sizeof extractionPath - 1));
        return 0;
    }
    return 1;
}

// Forms the final command line; with a path, the template is expanded with
// it, and its variables are always. 0 after a logged failure.
static int formLine(char *line, size_t capacity, const char *commandLine, const char *path,
                    int strp, int argc, char **argv, const TemplateVariables *variables)
{
    switch (formFinalCommandLine(line, capacity, commandLine, path, strp, argc, argv, variables)) {
    case FINAL_LINE_OK:
        return 1;
    case FINAL_LINE_STRP_OUT_OF_RANGE:
        logError("strp %i is outside 0 to %u, the length of the extraction path!\n", strp,
                 (unsigned)(path ? strlen(path) : 0));
        return 0;
    case FINAL_LINE_PATH_TOO_LONG:
        logError("The argument template with the extraction path inserted does not fit the "
                 "command line (%u characters at most)!\n",
                 (unsigned)(capacity - 1 - userArgumentsLength(argc, argv)));
        return 0;
    case FINAL_LINE_TEMPLATE_TOO_LONG:
        logError("The argument template with its variables expanded does not fit the "
                 "command line (%u characters at most)!\n",
                 (unsigned)(capacity - 1 - userArgumentsLength(argc, argv)));
        return 0;
    default:
        logError("The arguments do not fit the command line (%u characters at most)!\n",
                 (unsigned)(capacity - 1));
        return 0;
    }
}

// Writes the resource bytes to the extraction path. Failures are logged; the
// launch goes ahead whatever happens here.
static void writeExtractedFile(const char *bytes, DWORD size)
{
    DeleteFileA(extractionPath);
    HANDLE file = CreateFileA(extractionPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        logError("CreateFile failed (0x%lx)!\n", (unsigned long)GetLastError());
        return;
    }
    DWORD total = 0;
    while (total < size) {
        DWORD written = 0;
        if (!WriteFile(file, bytes + total, size - total, &written, NULL) || written == 0) {
            // A write that reports success without progress would loop forever.
            DWORD error = written == 0 && GetLastError() == 0 ? ERROR_WRITE_FAULT : GetLastError();
            logError("WriteFile failed at byte %i (0x%lx)!\n", (int)total, (unsigned long)error);
            break;
        }
        total += written;
    }
    if (total == size) printf("Temp file successfully extracted.\n");
    if (!CloseHandle(file)) logError("CloseHandle failed (0x%lx)!\n", (unsigned long)GetLastError());
}

// Gets the bytes of the resource. 0 after a logged failure.
static int loadApplication(HRSRC resource, const char **bytes, DWORD *size)
{
    HMODULE self = GetModuleHandleA(NULL);
    HGLOBAL loaded = LoadResource(self, resource);
    if (!loaded) {
        logError("LoadResource failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 0;
    }
    *bytes = static_cast<const char *>(LockResource(loaded));
    if (!*bytes) {
        logError("LockResource failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 0;
    }
    *size = SizeofResource(self, resource);
    if (*size == 0) {
        logError("SizeofResource failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 0;
    }
    return 1;
}

// Prepares the final command line and, when there is something to extract,
// the file. 1 when the launch may go ahead; *extracted tells whether a file
// was (to be) written at extractionPath.
static int prepareRun(char *line, size_t capacity, const char *temp, int strp, const char *name,
                      const char *commandLine, const ProgramPaths *program, int argc, char **argv, int *extracted)
{
    *extracted = 0;
    TemplateVariables variables;
    loadTemplateVariables(program, &variables);
    HRSRC resource = FindResourceA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(1), RT_RCDATA);
    if (resource && temp[0] != '\0') {
        printf("Extracting RCDATA at slot 1...\n");
        if (!formExtractionPath(program->name, name, temp)) return 0;
        if (!makeDirs(extractionPath)) return 0;
        if (!formLine(line, capacity, commandLine, extractionPath, strp, argc, argv, &variables)) return 0;
        const char *bytes = NULL;
        DWORD size = 0;
        if (!loadApplication(resource, &bytes, &size)) return 0;
        *extracted = 1;
        writeExtractedFile(bytes, size);
        return 1;
    }

    // Nothing to extract: the template stays as it is, "%s" included (only
    // its variables are expanded).
    if (!formLine(line, capacity, commandLine, NULL, 0, argc, argv, &variables)) return 0;
    if (resource) {
        printf("Warning: RCDATA was found but temp file name was not defined.\n");
    } else if (temp[0] != '\0') {
        printf("Warning: Temp file name was defined but RCDATA was not found!\n");
    } else {
        printf("No RCDATA to extract.\n");
    }
    return 1;
}

int extractAndRun(int cwd, const char *temp, int strp, const char *name, const char *commandLine,
                  const ProgramPaths *program, int argc, char **argv)
{
    size_t capacity = finalCommandLineCapacity(commandLine, argc, argv);
    char *line = static_cast<char *>(malloc(capacity));
    if (!line) {
        logError("Out of memory for the command line (%u bytes)!\n", (unsigned)capacity);
        return 1;
    }
    line[0] = '\0';

    int extracted = 0;
    if (!prepareRun(line, capacity, temp, strp, name, commandLine, program, argc, argv, &extracted)) {
        free(line);
        return 1;
    }

    // The line is this run's own buffer, so CreateProcessA may write into it.
    int result = runJava(cwd, program->dir, line);
    free(line);

    if (extracted) {
        if (!DeleteFileA(extractionPath)) {
            logError("Failed to delete temp file (0x%lx)!\n", (unsigned long)GetLastError());
            return 1;
        }
        printf("Temp file successfully deleted.\n");
    }
    return result;
}
