#pragma once

// Asks the user where the runtime goes. 1 when a folder was chosen (out holds
// it joined with jdir, ending with a backslash) or the user cancelled (out is
// empty); 0 when the choice cannot be turned into a file-system path.
int chooseInstallFolder(char *out, const char *jdir);
