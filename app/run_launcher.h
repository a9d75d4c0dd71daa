// The launcher flow after start-up (run_launcher.cpp): settings, the
// required-file check, then the work of the run mode.
#pragma once

// The exit status of the run.
int runLauncher(int argc, char **argv);
