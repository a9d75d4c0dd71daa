/*
 * Remembers which kind of launcher runs and the standard handles it was started with, and routes
 * messages by that kind. Both are process-wide state that has to be set before anything asks for
 * it. A message for the user is flattened to one line and passed through logError in the console
 * launcher, and shown in a message box otherwise.
 */
#include "common/console_mode.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

// Zero until setConsoleLauncher runs, so an earlier query gets the windowed launcher's answers.
int consoleLauncher = 0;
HANDLE keptHandles[3];  // input, output, error

int handleSlot(DWORD which)
{
    switch (which) {
    case STD_INPUT_HANDLE: return 0;
    case STD_OUTPUT_HANDLE: return 1;
    case STD_ERROR_HANDLE: return 2;
    default: return -1;
    }
}

}  // namespace

void setConsoleLauncher(int console) { consoleLauncher = console ? 1 : 0; }

int isConsoleLauncher() { return consoleLauncher; }

const char *javaProgram() { return consoleLauncher ? "java.exe" : "javaw.exe"; }

DWORD keepStandardHandles()
{
    // The same order as in handleSlot, which finds the copies again by index.
    static const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    DWORD firstError = 0;
    for (int i = 0; i < 3; i++) {
        HANDLE original = GetStdHandle(which[i]);
        keptHandles[i] = NULL;
        if (original == NULL || original == INVALID_HANDLE_VALUE) continue;
        HANDLE copy = NULL;
        // The TRUE makes the copy inheritable, so that a child process can be given it.
        if (DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, TRUE,
                            DUPLICATE_SAME_ACCESS)) {
            keptHandles[i] = copy;
        } else {
            // The original still reaches the same console or file as long as
            // nothing closes it (only standard output is replaced later).
            if (firstError == 0) firstError = GetLastError() ? GetLastError() : ERROR_INVALID_HANDLE;
            keptHandles[i] = original;
        }
    }
    return firstError;
}

HANDLE keptStandardHandle(DWORD which)
{
    int slot = handleSlot(which);
    return slot < 0 ? NULL : keptHandles[slot];
}

void logError(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (consoleLauncher) {
        // vfprintf uses up the list it is given, and the print to standard output below needs the
        // arguments still unread.
        va_list again;
        va_copy(again, arguments);
        vfprintf(stderr, format, again);
        va_end(again);
        fflush(stderr);
    }
    vprintf(format, arguments);
    va_end(arguments);
}

int messageAsOneLine(const char *text, char *line, size_t capacity)
{
    if (capacity == 0) return 0;
    size_t used = 0;
    // A break is only remembered here and written as a blank once more text follows: "Failed.
    // \r\n\r\n  Retry" becomes "Failed. Retry", and a break at the very end leaves nothing.
    int atBreak = 0;
    int whole = 1;
    for (const char *p = text; *p; p++) {
        char c = *p;
        if (c == '\r' || c == '\n') {
            while (used > 0 && line[used - 1] == ' ') used--;
            atBreak = 1;
            continue;
        }
        if (c == ' ' && (atBreak || used == 0)) continue;
        // The blank that stands for a line break, once something follows it.
        if (atBreak && used > 0) {
            if (used + 1 >= capacity) {
                whole = 0;
                break;
            }
            line[used++] = ' ';
        }
        atBreak = 0;
        // One byte stays free for the NUL: with capacity 4, a fourth character ends the copy.
        if (used + 1 >= capacity) {
            whole = 0;
            break;
        }
        line[used++] = c;
    }
    while (used > 0 && line[used - 1] == ' ') used--;
    line[used] = '\0';
    return whole;
}

int tellUser(const char *text, const char *caption, UINT type)
{
    if (!consoleLauncher) {
        fflush(stdout);  // the box waits for the user: the log is written out first
        return MessageBoxA(NULL, text, caption, type);
    }
    char line[2048];
    messageAsOneLine(text, line, sizeof line);
    logError("%s: %s\n", caption, line);
    return IDOK;
}
