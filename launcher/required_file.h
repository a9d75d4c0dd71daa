#pragma once

#include "launcher/config.h"

// 1 when the run may go on: reqf is empty or names something that exists below
// programDir (the program's folder, with its trailing separator). Otherwise
// shows the "Error" box and answers 0 (the run ends with 1).
int checkRequiredFile(const LaunchConfig *cfg, const char *programDir);
