// jreSearch: the whole runtime search, every source in its fixed order.
#pragma once

// Sets up jreList, runs every search source, sorts the list highest version
// first and prints the summary. Called once per launcher run. bundledFolder,
// when not null, is the bin folder of a runtime shipped beside the program:
// the first source searched (jreSearchBundled).
void jreSearch(const char *bundledFolder = nullptr);

// The bundled runtime: when folder holds javaw.exe it goes to the version
// probe (its release file answers without starting it) and is marked as the
// bundled entry; a folder without javaw.exe is logged.
void jreSearchBundled(const char *folder);
