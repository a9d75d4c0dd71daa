#pragma once

// Starts the Java program with commandLine (its first token is the quoted path
// of javaw.exe) without a console window, with standard output and standard
// error joined into one pipe and no standard input, in programDir (the
// launcher's own folder) when cwd is 1 and programDir is not empty, otherwise
// in the launcher's current folder. Copies everything that arrives through
// the pipe to standard output until every holder of the pipe has closed it. 0 once the program ran and its output
// ended (its own exit code is not read); 1 when the pipe or the process cannot
// be created. commandLine must be writable: CreateProcessA may change it.
//
// The console launcher (common/console_mode.h) starts java.exe instead, in
// its own console with the standard handles it was started with, waits for
// the program's end and answers its exit code (1 when it cannot be started).
// Either way the running program's process id is published for a second
// start of a single-instance application (launcher/single_instance.h).
int runJava(int cwd, const char *programDir, char *commandLine);
