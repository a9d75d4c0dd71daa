#pragma once

enum { JAVA_NOT_STARTED = 0, JAVA_STARTED = 1 };

// Starts the Java program with commandLine (its first token is the quoted path
// of javaw.exe) without a console window, with standard output and standard
// error joined into one pipe and no standard input, in programDir (the
// launcher's own folder) when cwd is 1 and programDir is not empty, otherwise
// in the launcher's current folder. Copies every byte that arrives through the
// pipe to standard output, unchanged, until every holder of the pipe has
// closed it, then waits for the program's end. JAVA_STARTED with the
// program's exit code in *exitCode (1 when it cannot be read, logged);
// JAVA_NOT_STARTED (logged) when the pipe or the process cannot be created.
// commandLine must be writable: CreateProcessA may change it.
//
// The console launcher (common/console_mode.h) starts java.exe instead, in
// its own console with the standard handles it was started with, and waits
// for the program's end: the same results. Either way the running program's
// process id is published for a second start of a single-instance
// application (launcher/single_instance.h).
int runJava(int cwd, const char *programDir, char *commandLine, unsigned long *exitCode);
