// Choosing the runtime: which installed runtimes lie within the configured
// version range, the pick of the highest one, and the "No JRE found" box.
#pragma once

#include <stddef.h>

#include "discovery/inventory.h"
#include "launcher/config.h"

// Where the "No JRE found" box sends the user.
extern const char JAVA_DOWNLOAD_ADDRESS[];

// 1 when major.minor lies within [jmin, jmax], both bounds inclusive; a jmax
// major of -1 means no upper bound (a jmax minor of -1 is an ordinary bound).
int runtimeIsAdequate(int major, int minor, const LaunchConfig *cfg);

// Index of the first adequate entry of list (sorted highest version first,
// so the highest adequate one), or -1.
int firstAdequateRuntime(const JreList *list, const LaunchConfig *cfg);

// The application's name and the versions it needs ("Numo requires a JRE
// version of at least 1.8", or "between 1.8 and 11.0" when jmax is set), the
// start of both the "No JRE found" text and the download question. 0 when it
// had to be cut.
int formatRequirement(char *dest, size_t capacity, const LaunchConfig *cfg);

// The text of the "No JRE found" box into dest. 0 when it had to be cut.
int formatNoJreMessage(char *dest, size_t capacity, const LaunchConfig *cfg);

enum { NO_ADEQUATE_RUNTIME = -1, RUNTIME_FOLDER_TOO_LONG = -2 };

// Runs discovery, logs the pick and copies the chosen runtime's javaw.exe
// folder into installPath. Index of the chosen jreList entry, or
// NO_ADEQUATE_RUNTIME, or RUNTIME_FOLDER_TOO_LONG (logged) when its folder does
// not fit installPath.
int selectRuntime(const LaunchConfig *cfg);

// Shows the "No JRE found" box and logs the end of the run once it is closed.
void showNoJreFound(const LaunchConfig *cfg);

// Turns the runtime folder in installPath into the javaw.exe command line and
// runs the application with it: the result of extractAndRun, or 1 when the
// command line does not fit installPath.
int launchWithRuntimeFolder(const LaunchConfig *cfg, int argc, char **argv);
