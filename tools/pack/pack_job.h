// One packing: the template's resources, less the settings, application and
// (when another is given) icon of an earlier packing, plus those of the job,
// written as a new resource section at the end of a copy of the template.
#pragma once

#include <stddef.h>

#include <string>

#include "tools/pack/pack_options.h"

// Builds the launcher in memory and writes it; false with a message when any
// input is unusable or the file cannot be written (the output is then untouched).
// writeFailed tells the two kinds apart; written is the file's size.
bool runPackJob(const PackJob &job, std::string *error, bool *writeFailed, size_t *written);
