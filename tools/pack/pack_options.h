// What one run of the packer is asked to do, gathered from the command line
// and an optional key = value settings file.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/pack/string_table.h"
#include "tools/pack/text_overrides.h"

struct PackJob {
    std::string templatePath;  // --template, else the default for console
    bool console;              // the console launcher (--console, or console = 1)
    std::string outPath;
    std::string jarPath;          // empty: no RCDATA 1
    std::string iconPath;         // empty: defaultIconPath, else the template's icon
    std::string defaultIconPath;
    StringSettings strings;
    // Where each string was given, for messages: "numo.conf:4", "--string 3",
    // "--example"; the same for the JAR and the icon.
    std::map<int, std::string> origins;
    std::string jarOrigin;
    std::string iconOrigin;
    bool unchecked;  // --unchecked: what would break at run time is only warned about
    TextOverrides texts;  // the publisher's own words (text.<key>[.<language>])
    // Version resource fields (see version_info.h) to set, as given.
    std::vector<std::pair<std::string, std::string>> versionFields;
    std::vector<std::string> warnings;
    std::vector<std::string> notes;  // what the packer filled in on its own
    bool helpWanted;
};

// Fills job from the arguments (argv[1] on). The settings are layered: the
// example settings first, then the --config file, then --string and the
// digest options in the order given. With a --config file the settings must
// name the application (string 1: without it the launcher ignores every
// other setting), and a missing jmax is written as no upper bound (-1 -1),
// with a note (so is one given with --string and a name). The settings are
// then checked for what would break at run time (launcher_checks.h). The output path must not be a folder, and its folder must
// exist. Returns false with a message for bad input. packerDir is the folder
// of the packer (for the default template).
bool parsePackOptions(int argc, char **argv, const std::string &packerDir, PackJob *job, std::string *error);

// Applies the key = value lines of a settings file's text (read from path,
// which names it in messages and anchors relative file names) over job's
// settings. False with a message naming the line for bad input.
bool applyConfigText(const std::string &text, const std::string &path, PackJob *job, std::string *error);

// The text printed for --help.
const char *packUsage();
