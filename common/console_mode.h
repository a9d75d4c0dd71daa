// The two launcher programs built from the same sources: the windowed one
// (GUI subsystem: javaw.exe, its output relayed into the log, message boxes)
// and the console one (console subsystem: java.exe sharing the launcher's
// console and standard handles, messages as lines on standard error). Start-up
// says once which one this is; the few places that differ ask here.
#pragma once

#include <windows.h>

void setConsoleLauncher(int console);

// 1 in the console launcher, 0 in the windowed one.
int isConsoleLauncher();

// The program the launcher starts: "java.exe" in the console launcher,
// "javaw.exe" in the windowed one.
const char *javaProgram();

// Keeps inheritable copies of the standard handles the program was started
// with, for the Java program of the console launcher. Called before standard
// output is pointed at the log or at NUL: the C runtime closes the handle it
// replaces (and makes the new file the process's standard output). A handle
// that cannot be copied is kept as it is; the first such failure's system
// error is returned (0: all were copied), for the log.
DWORD keepStandardHandles();

// The kept copy of STD_INPUT_HANDLE, STD_OUTPUT_HANDLE or STD_ERROR_HANDLE;
// null when the program had none.
HANDLE keptStandardHandle(DWORD which);

// A failure: one line on standard output (the log), and in the console
// launcher on standard error too, where its user looks.
void logError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// What the program tells its user: a modal message box without owner in the
// windowed launcher (MessageBoxA's answer is returned); in the console launcher
// the line "<caption>: <text>", the text's line breaks turned into single
// blanks, through logError (IDOK is returned).
int tellUser(const char *text, const char *caption, UINT type);

// The text of a message box as one line: every line break, with the blanks
// around it, becomes one blank; blanks at either end are dropped. Cut to fit
// capacity bytes (0 is then returned).
int messageAsOneLine(const char *text, char *line, size_t capacity);
