#pragma once

// Starts the Java program with commandLine (its first token is the quoted path
// of javaw.exe) without a console window, with standard output and standard
// error joined into one pipe and no standard input, in exeDir when cwd is 1
// and exeDir is known, otherwise in the launcher's own current folder. Copies
// everything that arrives through the pipe to standard output until every
// holder of the pipe has closed it. 0 once the program ran and its output
// ended (its own exit code is not read); 1 when the pipe or the process cannot
// be created. commandLine must be writable: CreateProcessA may change it.
int runJava(int cwd, char *commandLine);
