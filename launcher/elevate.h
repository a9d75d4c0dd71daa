// No adequate runtime, but a download server is configured: the user's
// consent, the install folder, the installer copy of this program (elevated
// only when this user cannot write the folder), and the launch with the
// runtime it installed.
#pragma once

#include <stddef.h>

#include "launcher/config.h"
#include "launcher/startup.h"

// Capacity of the installer copy's parameters, NUL included.
enum { INSTALLER_PARAMETERS_CAPACITY = 512 };

// The text of the "Download required" question into dest. 0 when it had to be
// cut.
int formatConsentQuestion(char *dest, size_t capacity, const LaunchConfig *cfg);

// The installer copy's parameters into dest: _installJRE_, a blank and the
// folder in double quotes, quoted so that the copy's second argument is the
// folder exactly (the backslashes before the closing quote, normally one, are
// doubled). 0 when it does not fit capacity bytes; dest is then empty.
int formatInstallerParameters(char *dest, size_t capacity, const char *folder);

// 1 when this user can be given administrator rights: the process token
// holds the Administrators group, enabled or (in the filtered token that UAC
// gives an administrator) for deny only. 0 for a standard user, or when the
// token cannot be read.
int userCanElevate();

// The whole road from the consent question to the application's run, with
// installPath (capacity bytes) first the chosen install folder, then the
// runtime folder and the command line; the result is the exit status of the
// run (see elevate.cpp for each outcome).
int requestRuntimeInstall(const LaunchConfig *cfg, const ProgramPaths *program, char *installPath, size_t capacity,
                          int argc, char **argv);
