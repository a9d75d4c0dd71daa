/*
 * Gathers the names of all refused imports before failing, so that one message lists them
 * together. checkTemplateImports takes the names from the PE reader and isAllowed tests each one.
 */
#include "tools/pack/template_imports.h"

#include <vector>

static const char *const allowedLibraries[] = {"KERNEL32.dll", "ADVAPI32.dll", "msvcrt.dll"};

static char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// Library names are compared as the loader compares them: without letter case.
static bool isAllowed(const std::string &name)
{
    for (const char *allowed : allowedLibraries) {
        // Both texts must end together: KERNEL32 stops with allowed unfinished, KERNEL32.dll.x
        // with name unfinished, and neither matches.
        size_t i = 0;
        while (allowed[i] != '\0' && i < name.size() && asciiLower(allowed[i]) == asciiLower(name[i])) i++;
        if (allowed[i] == '\0' && i == name.size()) return true;
    }
    return false;
}

bool checkTemplateImports(const PeImage &image, std::string *error)
{
    std::vector<std::string> names;
    // A failed read refuses the template too; error is handed on for the reader's message.
    if (!peImportedLibraries(image, &names, error)) return false;
    std::string refused;
    for (const std::string &name : names) {
        if (isAllowed(name)) continue;
        if (!refused.empty()) refused += ", ";
        refused += name;
    }
    if (refused.empty()) return true;
    *error = "the template imports " + refused +
             "; a launcher may import only KERNEL32.dll, ADVAPI32.dll and msvcrt.dll (any other library would be "
             "looked for beside the launcher first; the launcher loads the others from System32 when it needs them)";
    return false;
}
