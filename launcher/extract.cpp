#include "launcher/extract.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/console_mode.h"
#include "common/make_dirs.h"
#include "common/text.h"
#include "common/user_texts.h"
#include "launcher/command_line.h"
#include "launcher/run_folder.h"
#include "launcher/run_java.h"
#include "launcher/template_variables.h"

enum { EXTRACTION_PATH_CAPACITY = 32768 };

// The application's temporary folder (<temporary folder><programName>_<name>\),
// this run's folder in it, and the file's path in that.
static char appFolder[EXTRACTION_PATH_CAPACITY];
static char extractionPath[EXTRACTION_PATH_CAPACITY];
static RunFolder runFolder = {{0}, {0}, INVALID_HANDLE_VALUE};

// Forms <temporary folder><programName>_<name>\ in appFolder. 0 after a logged
// failure.
static int formAppFolder(const char *programName, const char *name)
{
    DWORD length = GetTempPathA(sizeof appFolder, appFolder);
    if (length == 0) {
        logError("GetTempPath failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 0;
    }
    // A larger count is the size the folder would need: nothing was written.
    if (length >= sizeof appFolder) {
        logError("The temporary folder path is too long (%lu characters)!\n", (unsigned long)length);
        return 0;
    }
    if (!textAppendFormat(appFolder, sizeof appFolder, "%s_%s\\", programName, name)) {
        logError("The extraction path is too long (more than %u characters)!\n", (unsigned)(sizeof appFolder - 1));
        return 0;
    }
    return 1;
}

// The box of a run that cannot write its application: which folder, and what
// the system said.
static void showWriteFailure(const char *name, const char *folder, DWORD error)
{
    char reason[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0, reason,
                                  sizeof reason, NULL);
    while (length > 0 && (reason[length - 1] == '\r' || reason[length - 1] == '\n' || reason[length - 1] == ' '))
        length--;
    if (length == 0) formatUserText(reason, sizeof reason, TEXT_SYSTEM_ERROR);
    else reason[length] = '\0';
    char code[16];
    textFormat(code, sizeof code, "%lx", (unsigned long)error);
    static char message[EXTRACTION_PATH_CAPACITY + 2 * TEXT_CAPACITY];
    const TextArg args[] = {{"name", name}, {"folder", folder}, {"reason", reason}, {"code", code}};
    formatUserText(message, sizeof message, TEXT_EXTRACT_FAILED, args);
    char title[TEXT_CAPACITY];
    formatUserText(title, sizeof title, TEXT_ERROR_TITLE);
    tellUser(message, title, MB_OK | MB_ICONERROR);
}

// The folder part of path (up to and including its last backslash) in dest.
static void folderOfPath(char *dest, size_t capacity, const char *path)
{
    textCopy(dest, capacity, path);
    char *lastBackslash = strrchr(dest, '\\');
    if (lastBackslash) lastBackslash[1] = '\0';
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
                 (unsigned)(path ? textCharacterCount(path, strlen(path)) : 0));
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

// Writes the resource bytes to the extraction path, in a folder that is
// this run's alone. 0 after a logged failure, with the system error in
// *error: the file was not written whole (it may exist in part).
static int writeExtractedFile(const char *bytes, DWORD size, DWORD *error)
{
    HANDLE file = CreateFileA(extractionPath, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        printf("CreateFile failed (0x%lx)!\n", (unsigned long)*error);
        return 0;
    }
    DWORD total = 0;
    int written = 1;
    while (total < size) {
        DWORD count = 0;
        if (!WriteFile(file, bytes + total, size - total, &count, NULL) || count == 0) {
            // A write that reports success without progress would loop forever.
            *error = count == 0 && GetLastError() == 0 ? ERROR_WRITE_FAULT : GetLastError();
            printf("WriteFile failed at byte %i (0x%lx)!\n", (int)total, (unsigned long)*error);
            written = 0;
            break;
        }
        total += count;
    }
    // The data may reach the disk only now: a failed close is a failed write.
    if (!CloseHandle(file)) {
        DWORD closeError = GetLastError();
        printf("CloseHandle failed (0x%lx)!\n", (unsigned long)closeError);
        if (written) *error = closeError;
        written = 0;
    }
    if (written) printf("Temp file successfully extracted.\n");
    return written;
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

// The run's folder and the application in it: the application's temporary
// folder, leftovers of earlier runs removed, a folder of this run's own, the
// file written whole. 0 after a logged failure; a write that failed (the file
// or a folder for it could not be created or written) has shown its box too.
// The run's folder, once made, is removed by the caller.
static int writeApplication(const char *bytes, DWORD size, const char *temp, const char *name)
{
    DWORD error = 0;
    if (!makeDirs(appFolder)) {
        // makeDirs left the text cut at the folder that could not be made.
        error = GetLastError();
        showWriteFailure(name, appFolder, error);
        return 0;
    }
    removeLeftoverRuns(appFolder);
    if (!createRunFolder(appFolder, &runFolder, &error)) {
        printf("Failed to create a folder for this run in %s (0x%lx)!\n", appFolder, (unsigned long)error);
        showWriteFailure(name, appFolder, error);
        return 0;
    }
    if (!textFormat(extractionPath, sizeof extractionPath, "%s%s", runFolder.path, temp)) {
        logError("The extraction path is too long (more than %u characters)!\n",
                 (unsigned)(sizeof extractionPath - 1));
        return 0;
    }
    printf("Extraction path: %s\n", extractionPath);
    // A temp with folders of its own (lib\app.jar) gets them made.
    if (!makeDirs(extractionPath)) {
        // The text is cut at the folder that could not be made: no file path.
        error = GetLastError();
        showWriteFailure(name, extractionPath, error);
        extractionPath[0] = '\0';
        return 0;
    }
    if (!writeExtractedFile(bytes, size, &error)) {
        char folder[EXTRACTION_PATH_CAPACITY];
        folderOfPath(folder, sizeof folder, extractionPath);
        showWriteFailure(name, folder, error);
        return 0;
    }
    return 1;
}

// Prepares the final command line and, when there is something to extract,
// the file. 1 when the launch may go ahead; *extracted tells whether this
// run's folder was made (it is then to be removed).
static int prepareRun(char *line, size_t capacity, const char *temp, int strp, const char *name,
                      const char *commandLine, const ProgramPaths *program, int argc, char **argv, int *extracted)
{
    *extracted = 0;
    TemplateVariables variables;
    loadTemplateVariables(program, &variables);
    HRSRC resource = FindResourceA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(1), RT_RCDATA);
    if (resource && temp[0] != '\0') {
        printf("Extracting RCDATA at slot 1...\n");
        if (!tempNameStaysInside(temp)) {
            logError("The temp file name %s does not name a file inside the extraction folder!\n", temp);
            return 0;
        }
        const char *bytes = NULL;
        DWORD size = 0;
        if (!loadApplication(resource, &bytes, &size)) return 0;
        if (!formAppFolder(program->name, name)) return 0;
        int written = writeApplication(bytes, size, temp, name);
        *extracted = runFolder.path[0] != '\0';
        if (!written) return 0;
        return formLine(line, capacity, commandLine, extractionPath, strp, argc, argv, &variables);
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

// Deletes the file and removes this run's folder with it.
static void removeExtraction()
{
    if (extractionPath[0] != '\0') {
        if (DeleteFileA(extractionPath)) {
            printf("Temp file successfully deleted.\n");
        } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            logError("Failed to delete temp file (0x%lx)!\n", (unsigned long)GetLastError());
        }
    }
    removeRunFolder(&runFolder);
    extractionPath[0] = '\0';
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
    extractionPath[0] = '\0';

    int extracted = 0;
    if (!prepareRun(line, capacity, temp, strp, name, commandLine, program, argc, argv, &extracted)) {
        free(line);
        if (extracted) removeExtraction();
        return 1;
    }

    // The line is this run's own buffer, so CreateProcessA may write into it.
    unsigned long exitCode = 1;
    int started = runJava(cwd, program->dir, line, &exitCode);
    free(line);

    if (extracted) removeExtraction();
    // A run that started the program ends with its exit code, whatever the
    // clean-up afterwards; one that could not start it ends with 1.
    return started == JAVA_STARTED ? static_cast<int>(exitCode) : 1;
}
