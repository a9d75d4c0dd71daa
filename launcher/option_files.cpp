/*
 * Builds one options text for the command line out of as many as three files. readOptionFiles
 * forms the paths and hands the files on one at a time: each is loaded whole into a static buffer,
 * checked, then walked line by line, and what is taken is appended to the caller's text. The
 * static buffers hold one file and one line, so the files have to be worked through in turn on a
 * single thread. A refused file or line leaves the text gathered so far as it was.
 */
#include "launcher/option_files.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <stdio.h>
#include <string.h>

#include "common/argument_quoting.h"
#include "common/environment.h"
#include "common/setting_checks.h"
#include "common/text.h"
#include "common/user_security.h"
#include "launcher/option_lines.h"

namespace {

// One file's bytes, with room to see that it grew past the limit while read;
// one line of it; the line with its variables expanded.
char fileBytes[OPTION_FILE_MAX_BYTES + 1];
// A line can be as long as the whole file, so this has the file's limit plus one byte for the NUL.
char lineText[OPTION_FILE_MAX_BYTES + 1];
char expanded[OPTIONS_TEXT_CAPACITY];

// Joins folder (without its trailing backslash) and the parts in dest; empty
// when folder is empty or the result does not fit.
void joinPath(char *dest, size_t capacity, const char *folder, const char *exeName, int ownFolder)
{
    dest[0] = '\0';
    size_t length = strlen(folder);
    while (length > 0 && (folder[length - 1] == '\\' || folder[length - 1] == '/')) length--;
    // A folder of separators alone counts as empty. "C:\" is cut to "C:" and gets its backslash
    // back from the format.
    if (length == 0) return;
    int fits = ownFolder ? textFormat(dest, capacity, "%.*s\\%s\\%s.options", (int)length, folder, exeName, exeName)
                         : textFormat(dest, capacity, "%.*s\\%s.options", (int)length, folder, exeName);
    // A cut path could name some other file, so it is dropped; readOptionFiles tests the first
    // character before using a path.
    if (!fits) dest[0] = '\0';
}

// 1 when the open file's owner may give options to this run (isTrustedOwner).
// 0 otherwise, with the owner's SID (or why it is unknown) in owner.
int ownerMayBeTrusted(HANDLE file, char *owner, size_t capacity)
{
    // Filled in first, so that the caller's log line has a text on every path that returns 0.
    textCopy(owner, capacity, "(unknown)");
    PSID ownerSid = NULL;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    // Asks by the open handle, not the path, so the answer concerns the very file whose bytes are
    // read. ownerSid points into descriptor, which therefore has to live until the SID has been
    // turned into text.
    DWORD result = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &ownerSid, NULL, NULL, NULL,
                                   &descriptor);
    if (result != ERROR_SUCCESS) {
        textFormat(owner, capacity, "(GetSecurityInfo failed: 0x%lx)", (unsigned long)result);
        return 0;
    }
    char *text = NULL;
    int trusted = 0;
    if (ownerSid && ConvertSidToStringSidA(ownerSid, &text)) {
        textCopy(owner, capacity, text);
        char self[256];
        // An empty self matches no owner in isTrustedOwner, so only the fixed SIDs are accepted
        // when the user is unknown.
        if (!currentUserSid(self, sizeof self)) self[0] = '\0';
        trusted = isTrustedOwner(text, self);
        LocalFree(text);
    }
    LocalFree(descriptor);
    return trusted;
}

// Only SOURCE_MACHINE changes how a file is loaded: its owner is checked as well.
enum FileSource { SOURCE_MACHINE, SOURCE_USER, SOURCE_BESIDE };

// Reads the file at path into fileBytes. 1 with *size set when it may be
// used; 0 after the log line that says why not (absent, unreadable, too
// long, owned by someone else).
int loadOptionFile(const char *path, int source, size_t *size)
{
    // Sharing for writing and deleting lets the open succeed while another program has the file
    // open for a change. The size can then change during the read, hence the second length check
    // below.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            printf("Options file %s: none.\n", path);
        else
            printf("Options file %s cannot be read (0x%lx), so none of it is used.\n", path, (unsigned long)error);
        return 0;
    }
    int usable = 1;
    char owner[256];
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file, &length)) {
        printf("Options file %s cannot be read (0x%lx), so none of it is used.\n", path,
               (unsigned long)GetLastError());
        usable = 0;
    } else if (length.QuadPart > OPTION_FILE_MAX_BYTES) {
        printf("Options file %s is longer than 64 KiB (%lld bytes), so none of it is used.\n", path,
               (long long)length.QuadPart);
        usable = 0;
    } else if (source == SOURCE_MACHINE && !ownerMayBeTrusted(file, owner, sizeof owner)) {
        printf("Options file %s is owned by %s, not by an administrator, so none of it is used.\n", path, owner);
        usable = 0;
    }
    DWORD total = 0;
    // The buffer takes one byte more than the limit: a file of exactly 65,536 bytes ends with a
    // read of 0, while one that has grown reaches 65,537 and is refused after the loop.
    while (usable && total < sizeof fileBytes) {
        DWORD got = 0;
        if (!ReadFile(file, fileBytes + total, static_cast<DWORD>(sizeof fileBytes - total), &got, NULL)) {
            printf("Options file %s cannot be read (0x%lx), so none of it is used.\n", path,
                   (unsigned long)GetLastError());
            usable = 0;
        } else if (got == 0) {
            break;
        }
        total += got;
    }
    CloseHandle(file);
    if (usable && total > OPTION_FILE_MAX_BYTES) {
        printf("Options file %s is longer than 64 KiB (it grew while read), so none of it is used.\n", path);
        usable = 0;
    }
    int badLine = 0;
    // The whole file is checked before any line is taken, so a bad byte in the last line also
    // discards the good lines above it.
    if (usable && !isOptionFileText(fileBytes, total, &badLine)) {
        printf("Options file %s is not UTF-8 text (line %d), so none of it is used.\n", path, badLine);
        usable = 0;
    }
    *size = total;
    return usable;
}

// Takes the options of one file's lines into options.
void takeOptions(const char *path, size_t size, const TemplateVariables *variables, char *options, size_t capacity)
{
    printf("Options file %s read.\n", path);
    OptionLines lines;
    startOptionLines(&lines, fileBytes, size);
    const char *text = NULL;
    size_t length = 0;
    int taken = 0, skipped = 0;
    while (nextOptionLine(&lines, &text, &length)) {
        if (isQuietOptionLine(text, length)) continue;
        // The line lies inside fileBytes without a NUL, and the calls below need a terminated
        // string.
        memcpy(lineText, text, length);
        lineText[length] = '\0';
        char where[sizeof(OptionFilePaths::machine) + 32];
        textFormat(where, sizeof where, "%s line %d", path, lines.number);
        // Counted as skipped in advance, so each continue below leaves the totals right; a line
        // that is taken reverses this at the end.
        skipped++;
        if (!expandVariables(expanded, sizeof expanded, lineText, variables, where)) {
            printf("Options file %s line %d: skipped: longer than %u characters with its variables expanded.\n",
                   path, lines.number, (unsigned)sizeof expanded - 1);
            continue;
        }
        // Judged after expansion, so a line that begins with a variable is measured by the
        // variable's value.
        int verdict = judgeOption(expanded);
        if (verdict == OPTION_NO_DASH) {
            printf("Options file %s line %d: %s skipped: an option starts with -.\n", path, lines.number, expanded);
            continue;
        }
        if (verdict == OPTION_REPLACES_APPLICATION) {
            printf("Options file %s line %d: %s skipped: it would replace the application.\n", path, lines.number,
                   expanded);
            continue;
        }
        size_t used = strlen(options);
        // The 1 is for the blank that follows. With a capacity of 16,384 and 16,370 used, a quoted
        // length of 13 is refused and 12 fits, leaving the last byte for the NUL. A shorter option
        // on a later line may still be taken.
        if (used + quotedArgumentLength(expanded, QUOTE_WHEN_NEEDED) + 1 >= capacity ||
            !appendQuotedArgument(options, capacity, expanded, QUOTE_WHEN_NEEDED)) {
            printf("Options file %s line %d: %s skipped: the options take at most %u characters of the command "
                   "line.\n",
                   path, lines.number, expanded, (unsigned)capacity - 1);
            continue;
        }
        textAppend(options, capacity, " ");
        printf("Option %s from %s line %d\n", expanded, path, lines.number);
        taken++;
        skipped--;
    }
    printf("Options file %s: %d options taken, %d lines skipped.\n", path, taken, skipped);
}

void readOne(const char *path, int source, const TemplateVariables *variables, char *options, size_t capacity)
{
    size_t size = 0;
    if (loadOptionFile(path, source, &size)) takeOptions(path, size, variables, options, capacity);
}

// Notes the variables through which the runtime takes options by itself:
// support needs to see them beside the files'.
void noteJavaOptionVariables()
{
    static const char *const names[] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS"};
    static char value[32768];
    for (const char *name : names) {
        DWORD length = readEnvironmentVariable(name, value, sizeof value);
        if (length == 0) continue;
        // A value that does not fit is reported by its length alone, as the buffer does not hold
        // it whole.
        if (length >= sizeof value)
            printf("%s is set (%lu characters; the runtime reads it itself).\n", name, (unsigned long)length);
        else
            printf("%s is set (the runtime reads it itself): %s\n", name, value);
    }
}

// The folder an environment variable names, or empty (logged) when unset.
void readFolderVariable(const char *name, char *folder, size_t capacity, const char *whose)
{
    DWORD length = readEnvironmentVariable(name, folder, static_cast<DWORD>(capacity));
    // An emptied folder makes joinPath leave that file's path empty, which is how the file comes
    // to be passed over.
    if (length == 0 || length >= capacity) {
        folder[0] = '\0';
        printf("%s is %s, so the %s options file is not read.\n", name, length == 0 ? "not set" : "too long", whose);
    }
}

}  // namespace

void formOptionFilePaths(OptionFilePaths *paths, const char *programData, const char *appData, const char *exeDir,
                         const char *exeName)
{
    joinPath(paths->machine, sizeof paths->machine, programData, exeName, 1);
    joinPath(paths->user, sizeof paths->user, appData, exeName, 1);
    joinPath(paths->beside, sizeof paths->beside, exeDir, exeName, 0);
}

void readOptionFiles(int setting, const TemplateVariables *variables, char *options, size_t capacity)
{
    // Emptied first, because the files only append; with nothing taken the caller gets an empty
    // string.
    options[0] = '\0';
    static char programData[2048], appData[2048];
    static OptionFilePaths paths;
    if (setting == OPTION_FILES_OFF) {
        printf("Option files are off (options off): none is read.\n");
        // The paths are still formed when the files are off, since the note about a file beside
        // the program needs its path.
        programData[0] = appData[0] = '\0';
    } else {
        readFolderVariable("ProgramData", programData, sizeof programData, "machine's");
        readFolderVariable("APPDATA", appData, sizeof appData, "user's");
    }
    formOptionFilePaths(&paths, programData, appData, variables->exeDir, variables->exeName);
    if (setting != OPTION_FILES_OFF) {
        // The order decides both the place on the command line and the room: what the machine's
        // file uses up is no longer there for the user's.
        if (paths.machine[0]) readOne(paths.machine, SOURCE_MACHINE, variables, options, capacity);
        if (paths.user[0]) readOne(paths.user, SOURCE_USER, variables, options, capacity);
    }
    if (setting == OPTION_FILES_BESIDE) {
        // Under the other settings the file is only looked for, never opened, so that the log can
        // explain why its options have no effect.
        if (paths.beside[0]) readOne(paths.beside, SOURCE_BESIDE, variables, options, capacity);
    } else if (paths.beside[0] && GetFileAttributesA(paths.beside) != INVALID_FILE_ATTRIBUTES) {
        printf("Options file %s ignored: a file beside the program is read only with the options setting "
               "beside (this one is %s).\n",
               paths.beside, optionFilesWord(setting));
    }
    noteJavaOptionVariables();
}
