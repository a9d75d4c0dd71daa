// The launcher's settings by name: which string resource each one is, how
// many bytes the launcher reads of it, and the example configuration.
#pragma once

#include <string>

#include "tools/pack/string_table.h"

enum SettingKind {
    SETTING_TEXT,     // stored as given
    SETTING_NUMBER,   // a decimal integer
    SETTING_VERSION,  // major.minor, two strings
    SETTING_DIGEST,   // 64 hexadecimal digits, stored in lower case
    SETTING_RUNTIME_PREFERENCE,  // any, 64/32, 64, 32 or bundled (empty: any)
    SETTING_INNER_FOLDER,        // a folder relative to the launcher's, without ..
    SETTING_WEB_ADDRESS,         // an https:// or http:// address
    SETTING_OPTION_FILES,        // user, beside or off (empty: user)
};

struct NamedSetting {
    const char *key;  // the name in a --config file
    int id;           // its string id (the major's for a version)
    SettingKind kind;
};

// The setting called key, or nullptr.
const NamedSetting *findNamedSetting(const std::string &key);

// The setting that string id is (for a version, either of its two strings),
// or nullptr for an id the launcher does not read. A setting added to the
// table of names is known by its id from then on.
const NamedSetting *settingOfStringId(int id);

// The highest string id the launcher reads.
int highestSettingId();

// The size of the buffer the launcher loads string id into (it keeps at most
// one byte less), or 0 for an id it does not read.
int settingLoadLimit(int id);

// The example settings, with host as the download server of both architectures.
StringSettings exampleSettings(const std::string &host);

// Checks text as a value of setting s and stores it (one or two strings).
// Writes the reason into error when the value is unusable.
bool storeNamedSetting(const NamedSetting &s, const std::string &text, StringSettings *strings, std::string *error);

// A message when text is longer than the launcher reads of string id, else "".
std::string loadLimitProblem(int id, const std::string &text);

// For a version setting (jmin, jmax) stored as major (its first string): a
// warning when the major is 2 to 8, which no runtime has, since Java 8 and
// older are numbered 1.x; else "".
std::string oldJavaNumberingProblem(const NamedSetting &s, const std::string &major);
