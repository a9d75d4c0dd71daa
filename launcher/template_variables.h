// The ${...} forms of the argument template (string 3), which let arguments
// name folders of the user's machine:
//   ${env:NAME}  the value of environment variable NAME (empty when unset)
//   ${exedir}    the program's folder, without its trailing backslash
//   ${exename}   the program's file name without ".exe"
// Any other ${...}, and a "${" that no "}" closes, is copied as it stands and
// logged. The values are copied as they are; nothing in them is expanded.
#pragma once

#include <stddef.h>

#include "launcher/startup.h"

struct TemplateVariables {
    const char *exeDir;   // no trailing backslash
    const char *exeName;  // no extension
};

// The values for this program: its folder and name as start-up split the
// path Windows reports for it.
void loadTemplateVariables(const ProgramPaths *program, TemplateVariables *variables);

enum VariableResult {
    VARIABLE_EXPANDED = 0,  // *written characters of value at out
    VARIABLE_KEPT,          // unknown or unclosed (logged): the caller copies *consumed characters as they stand
    VARIABLE_NO_ROOM,       // the value is longer than room
};

// Expands the form that starts at text (with "${"): its value goes to out
// (at most room characters, and a NUL after them when room allows), and
// *consumed tells how many template characters the form took. The log line
// of a form kept names where it stood.
int expandTemplateVariable(const char *text, const TemplateVariables *variables, char *out, size_t room,
                           size_t *consumed, size_t *written, const char *where = "the argument template");

// Copies text to dest (capacity bytes) with each ${...} form replaced by its
// value and nothing else changed (no %s, no quoting): one option of an
// option file. 0 when the result does not fit; dest is then empty.
int expandVariables(char *dest, size_t capacity, const char *text, const TemplateVariables *variables,
                    const char *where);

// 1 when templ holds a form that expandTemplateVariable expands.
int templateHasVariables(const char *templ);
