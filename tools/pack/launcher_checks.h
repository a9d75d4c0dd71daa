// What a set of settings would do on the user's machine that its publisher
// cannot mean: a range no runtime fits, a setting the launcher never reads, a
// download server it cannot reach, a variable it does not know, a JAR it
// never hands to Java. The packer refuses what surely breaks at run time and
// warns about what only may; each message starts with where the setting was
// given (the file and line, or the option) and names the fix.
#pragma once

#include <string>
#include <vector>

#include "tools/pack/pack_options.h"

struct LauncherFindings {
    std::vector<std::string> refusals;
    std::vector<std::string> warnings;
};

// Checks job's settings as they will be written.
void checkLauncherSettings(const PackJob &job, LauncherFindings *findings);

// Where string id was given followed by ": ", or "" when it was not given.
std::string originOf(const PackJob &job, int id);
