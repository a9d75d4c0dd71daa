#include "launcher/extract.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/console_mode.h"
#include "common/make_dirs.h"
#include "common/text.h"
#include "common/user_texts.h"
#include "common/user_security.h"
#include "launcher/command_line.h"
#include "launcher/run_folder.h"
#include "launcher/run_java.h"
#include "launcher/template_variables.h"

enum { EXTRACTION_PATH_CAPACITY = 32768 };

// The application's temporary folder (<temporary folder><programName>_<name>\),
// this run's folder in it, and the file's path in that.
static char appFolder[EXTRACTION_PATH_CAPACITY];
static char extractionPath[EXTRACTION_PATH_CAPACITY];
static RunFolder runFolder = {{0}, {0}, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
// The application's folder, held open while the run lasts (see
// openOwnFolder).
static HANDLE appFolderPin = INVALID_HANDLE_VALUE;
// The extracted file, held open from its creation until the runtime has
// ended: others may read it (the runtime does) but neither write, delete nor
// rename it, so the runtime runs the bytes that were packed.
static HANDLE extractedFile = INVALID_HANDLE_VALUE;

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
                    int strp, int argc, char **argv, const TemplateVariables *variables, const char *options)
{
    switch (formFinalCommandLine(line, capacity, commandLine, path, strp, argc, argv, variables, options)) {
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
// this run's alone, and keeps the file open in extractedFile. Its handle has
// no DELETE access, which the runtime's own opening (shared for reading and
// writing, not deleting) would not admit. 0 after a logged failure, with the
// system error in *error: the file was not written whole (it may exist in
// part, and is closed).
static int writeExtractedFile(const char *bytes, DWORD size, DWORD *error)
{
    HANDLE file = CreateFileA(extractionPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, NULL);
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
    // No flush to the disk: the runtime reads the file from the system's
    // cache and it is deleted when the run ends, while a flush of a large JAR
    // would cost several times the write. A full disk fails the WriteFile
    // itself, which reserves the file's space.
    if (!written) {
        CloseHandle(file);
        return 0;
    }
    extractedFile = file;
    printf("Temp file successfully extracted.\n");
    return 1;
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
    // %TEMP% may be shared with other accounts (C:\Temp), and anyone who can
    // write there can put a link or a folder of theirs at the predictable
    // name: the folders made there admit this user only, and an existing
    // one is used only when it is a plain folder of this user's.
    UserOnlySecurity security;
    if (!makeUserOnlySecurity(USER_ONLY_FOLDER, &security)) {
        showWriteFailure(name, appFolder, ERROR_ACCESS_DENIED);
        return 0;
    }
    char why[256];
    int created = 0;
    if (openOwnFolder(appFolder, &security.attributes, &appFolderPin, why, sizeof why)) {
        removeLeftoverRuns(appFolder);
        created = createRunFolder(appFolder, &runFolder, &security.attributes, &error);
    } else {
        // The run goes on in a folder of its own directly below %TEMP%
        // (appFolder is cut back to that); no leftovers are looked for there.
        printf("The application folder %s is not used: %s. This run's folder goes directly below the "
               "temporary folder.\n", appFolder, why);
        appFolder[strlen(appFolder) - 1] = '\0';
        char *lastBackslash = strrchr(appFolder, '\\');
        if (lastBackslash) lastBackslash[1] = '\0';
        created = createRunFolder(appFolder, &runFolder, &security.attributes, &error);
    }
    freeUserOnlySecurity(&security);
    if (!created) {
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
                      const char *commandLine, const char *options, const ProgramPaths *program, int argc,
                      char **argv, int *extracted)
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
        return formLine(line, capacity, commandLine, extractionPath, strp, argc, argv, &variables, options);
    }

    // Nothing to extract: the template stays as it is, "%s" included (only
    // its variables are expanded).
    if (!formLine(line, capacity, commandLine, NULL, 0, argc, argv, &variables, options)) return 0;
    if (resource) {
        printf("Warning: RCDATA was found but temp file name was not defined.\n");
    } else if (temp[0] != '\0') {
        printf("Warning: Temp file name was defined but RCDATA was not found!\n");
    } else {
        printf("No RCDATA to extract.\n");
    }
    return 1;
}

// Lets the file go, deletes it and removes this run's folder with it.
static void removeExtraction()
{
    if (extractedFile != INVALID_HANDLE_VALUE) {
        CloseHandle(extractedFile);
        extractedFile = INVALID_HANDLE_VALUE;
    }
    if (extractionPath[0] != '\0') {
        if (DeleteFileA(extractionPath)) {
            printf("Temp file successfully deleted.\n");
        } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            logError("Failed to delete temp file (0x%lx)!\n", (unsigned long)GetLastError());
        }
    }
    removeRunFolder(&runFolder);
    if (appFolderPin != INVALID_HANDLE_VALUE) {
        CloseHandle(appFolderPin);
        appFolderPin = INVALID_HANDLE_VALUE;
    }
    extractionPath[0] = '\0';
}

int extractAndRun(int cwd, const char *temp, int strp, const char *name, const char *commandLine,
                  const char *options, const ProgramPaths *program, int argc, char **argv)
{
    size_t capacity = finalCommandLineCapacity(commandLine, argc, argv, options);
    char *line = static_cast<char *>(malloc(capacity));
    if (!line) {
        logError("Out of memory for the command line (%u bytes)!\n", (unsigned)capacity);
        return 1;
    }
    line[0] = '\0';
    extractionPath[0] = '\0';

    int extracted = 0;
    if (!prepareRun(line, capacity, temp, strp, name, commandLine, options, program, argc, argv, &extracted)) {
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
