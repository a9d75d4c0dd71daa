#pragma once

#include "launcher/startup.h"

// Writes the embedded application (RCDATA 1) to
// <temporary folder><program's base name>_<name>\<temp>, completes commandLine (from
// buildCommandLine) with that path, cut by strp characters, in place of each
// "%s" of the argument template and with the user's arguments argv[1..] quoted
// by the Windows rules, runs it with runJava, and deletes the file afterwards
// (its folder stays). Without the resource or without temp nothing is written:
// commandLine is used as it stands, followed by the arguments.
// Result: that of runJava when the run got that far and the clean-up
// succeeded, else 1.
// The program's folder is the working folder of the Java program when cwd is 1.
int extractAndRun(int cwd, const char *temp, int strp, const char *name, const char *commandLine,
                  const ProgramPaths *program, int argc, char **argv);
