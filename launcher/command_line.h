// The text work behind the javaw.exe command line: the quoted command line
// built from a runtime folder, the argument template with the extracted
// application's path filled in, and the user's arguments quoted so that the
// Java program receives each one exactly as the launcher did. No Win32 here.
#pragma once

#include <stddef.h>

struct TemplateVariables;

// Rewrites the runtime folder in buffer (capacity bytes) into
//   "<folder>\<program>" <args>
// (program javaw.exe, or java.exe for the console launcher), adding the
// backslash only when the folder does not end with one. 0 when the result
// would not fit; buffer is then left unchanged.
int buildCommandLine(char *buffer, size_t capacity, const char *args, const char *program = "javaw.exe");

// Length of the part of a command line from buildCommandLine that is taken
// literally: up to and including the blank after javaw.exe (or java.exe) and
// its closing quote. The whole length when that blank is not there.
size_t commandLinePrefixLength(const char *commandLine);

// Appends the argument template to dest with every "%s" replaced by the first
// pathLength characters of path and every "%%" by one percent sign; every other
// character, a lone or trailing percent sign included, is copied as it stands.
// Without a path (null) "%s" and "%%" stand as they are. With variables, each
// ${...} form is replaced by its value (launcher/template_variables.h); without,
// it stands as it is. Where a "%s" or a variable is followed by a double quote,
// the backslashes that end the inserted text are doubled, as the Windows
// argument rules need for a quoted argument ending in backslashes; and a
// value or path that lands inside a quoted part of the template has each of
// its double quotes written as \" (the backslashes before it doubled), so
// that it can never end the quotes and add arguments of its own. The
// template is never used as a print format. 0 when the result does not fit;
// dest is then left unchanged.
int appendExpandedTemplate(char *dest, size_t capacity, const char *templ, const char *path,
                           size_t pathLength, const TemplateVariables *variables = nullptr);

// Characters the user's arguments argv[1..] take on the final command line:
// one blank and the quoted form each.
size_t userArgumentsLength(int argc, char **argv);

// Room for the final command line, NUL included: commandLine, 1,536 more
// bytes (512 characters in UTF-8) for the inserted path, the options (when
// given) and the user's arguments.
size_t finalCommandLineCapacity(const char *commandLine, int argc, char **argv, const char *options = nullptr);

enum FinalCommandLineResult {
    FINAL_LINE_OK = 0,
    FINAL_LINE_STRP_OUT_OF_RANGE,  // strp below 0 or above the path's length in characters
    FINAL_LINE_PATH_TOO_LONG,      // the expanded template leaves no room for the arguments
    FINAL_LINE_TOO_LONG,           // the arguments do not fit
    FINAL_LINE_TEMPLATE_TOO_LONG,  // the template's variables expanded leave no room for the arguments
};

// Forms the final command line in line (capacity bytes, from
// finalCommandLineCapacity). With a path: the literal start of commandLine,
// then its argument template with each "%s" replaced by path without its last
// strp characters. Without one (path NULL): commandLine as it stands. Either
// way, with variables the template's ${...} forms are replaced by their
// values, which count against the same room as the path. Options (the
// option files' arguments, quoted already and each followed by a blank) go
// as they stand between the literal start and the template, so that the
// template's own arguments, the application's included, come after them.
// Then one blank and each user argument, quoted. Anything but FINAL_LINE_OK
// leaves line empty.
int formFinalCommandLine(char *line, size_t capacity, const char *commandLine, const char *path,
                         int strp, int argc, char **argv, const TemplateVariables *variables = nullptr,
                         const char *options = nullptr);
