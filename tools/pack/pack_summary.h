// The packer's one line on success: what it wrote and what that launcher
// will do, for the publisher to see at a glance (and in a CI log).
#pragma once

#include <stddef.h>

#include <string>

#include "tools/pack/pack_options.h"

// "Wrote Tally.exe (1.3 MB): Tally, Java 1.8 or newer, windowed, download
// from https://downloads.example.com with SHA-256 pinned".
std::string packSummary(const PackJob &job, size_t written);
