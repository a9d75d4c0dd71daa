#pragma once

#include "discovery/inventory.h"

// Sets up jreList, runs every search source, sorts the list highest version
// first and prints the summary. Called once per launcher run.
void jreSearch();
