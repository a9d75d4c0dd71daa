// Choosing the runtime: discovery, the pick of the highest one within the
// configured range, the "No JRE found" box, and the run with the chosen
// runtime's folder.
#pragma once

#include <stddef.h>

#include "launcher/config.h"
#include "launcher/startup.h"

enum { NO_ADEQUATE_RUNTIME = -1, RUNTIME_FOLDER_TOO_LONG = -2 };

// Runs discovery (with the bundled runtime below exeDir when rtdir is set),
// picks as the runtime preference orders (in the console launcher passing
// over every runtime without java.exe for the next one), logs the pick and
// the reason for each runtime passed over, and copies the chosen runtime's
// javaw.exe folder into folder
// (capacity bytes). Index of the chosen jreList entry, or
// NO_ADEQUATE_RUNTIME, or RUNTIME_FOLDER_TOO_LONG (logged) when its folder
// does not fit.
int selectRuntime(const LaunchConfig *cfg, const char *exeDir, char *folder, size_t capacity);

// Shows the "No JRE found" box (the publisher's text and address when the
// settings give them) and logs the end of the run once it is closed. With an
// address, the box asks Yes or No, and Yes opens the address with the shell.
// The console launcher writes the text as a line on standard error instead,
// naming the address without asking, and opens nothing.
void showNoJreFound(const LaunchConfig *cfg);

// Turns the runtime folder in buffer (capacity bytes) into the javaw.exe
// command line, with the option files' options (launcher/option_files.h)
// before the argument template, and runs the application with it: the result of
// extractAndRun, or 1 when the command line does not fit the buffer.
int launchWithRuntimeFolder(const LaunchConfig *cfg, const ProgramPaths *program, char *buffer, size_t capacity,
                            int argc, char **argv);
