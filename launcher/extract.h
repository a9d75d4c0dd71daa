#pragma once

#include "launcher/startup.h"

// Writes the embedded application (RCDATA 1) to
// <temporary folder><program's base name>_<name>\<run>\<temp>, in a folder
// <run> of this run's own (see run_folder.h; leftovers of earlier runs are
// removed first), completes commandLine (from buildCommandLine) with that
// path, cut by strp characters, in place of each "%s" of the argument template
// and with the user's arguments argv[1..] quoted by the Windows rules, runs it
// with runJava, and removes the file and its folder afterwards (the
// application's folder stays). When the file cannot be written whole nothing
// is started: a box names the folder and the system error. Without the
// resource or without temp nothing is written: commandLine is used as it
// stands, followed by the arguments. options (the option files' arguments,
// launcher/option_files.h) stand before the template's either way.
// Result: the Java program's exit code once it was started; 1 when it was not.
// The program's folder is the working folder of the Java program when cwd is 1.
int extractAndRun(int cwd, const char *temp, int strp, const char *name, const char *commandLine,
                  const char *options, const ProgramPaths *program, int argc, char **argv);
