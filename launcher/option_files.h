// The option files: JVM options that the administrator and the user set for
// one program, kept apart from it so that they outlive its updates. Read in
// this order, each adding to what came before:
//   %ProgramData%\<exe name>\<exe name>.options   the machine's (administrators)
//   %APPDATA%\<exe name>\<exe name>.options       the user's
//   <program's folder>\<exe name>.options         only with the setting beside
// A file beside the program is what an attacker drops next to a download (one
// -javaagent: line runs code), and it goes with the program's updates, so it
// is read only when the publisher asks for it. Nothing in a file stops the
// launch: a line or a file that cannot be taken is skipped with a log line.
#pragma once

#include <stddef.h>

#include "launcher/template_variables.h"

// Room for the options on the command line: the rest of its 32,767
// characters stays for the runtime's path, the template and the user's
// arguments.
enum { OPTIONS_TEXT_CAPACITY = 16384 };

// The paths of the three files for a program called exeName in exeDir (no
// trailing backslash), the machine's and the user's below the folders
// programData and appData (either may be empty: no file there). Each path is
// empty when it has no folder or does not fit capacity bytes.
struct OptionFilePaths {
    char machine[4096];
    char user[4096];
    char beside[4096];
};
void formOptionFilePaths(OptionFilePaths *paths, const char *programData, const char *appData, const char *exeDir,
                         const char *exeName);

// Reads the files that setting (an OptionFilesSetting) allows and writes
// their options to options (capacity bytes), each with its ${...} variables
// expanded, quoted as needed and followed by one blank, ready to stand before
// the argument template. Logs each file looked for and what came of it, each
// option taken and each line skipped, with the file and line, and the Java
// option variables the runtime reads by itself when they are set.
void readOptionFiles(int setting, const TemplateVariables *variables, char *options, size_t capacity);
