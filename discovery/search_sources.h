// jreSearch: the whole runtime search, every source in its fixed order.
#pragma once

// Sets up jreList, runs every search source, sorts the list highest version
// first and prints the summary. Called once per launcher run.
void jreSearch();
