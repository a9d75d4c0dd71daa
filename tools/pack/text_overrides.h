// The publisher's own words for the launcher's texts: text.<key>=TEXT for
// every language and text.<key>.<tag>=TEXT for one (text.no_jre.de=...), from
// a settings file or --text. Each is checked against the launcher's table
// (common/text_table.h): a known key and language, UTF-8, the original's
// placeholders, not empty, not longer than the launcher reads; then written
// into the template's per-language string tables.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pack/resource_set.h"
#include "tools/pack/string_table.h"

struct TextOverride {
    std::string name;   // as given, for messages: text.no_jre.de
    int id;             // the text's string id
    uint16_t language;  // its language identifier; 0 for every language
    std::string text;   // UTF-8, line breaks as CR LF
};

typedef std::vector<TextOverride> TextOverrides;

// true for a settings key that names a text (text.<...>).
bool isTextKey(const std::string &key);

// Checks name (text.<key>[.<tag>]) and value and adds the override; false
// with a message naming it when either is unusable. In the value "\n" stands
// for a line break.
bool storeTextOverride(const std::string &name, const std::string &value, TextOverrides *texts, std::string *error);

// The --text option's KEY[.TAG]=TEXT.
bool parseTextOption(const std::string &value, TextOverrides *texts, std::string *error);

// "" or why the settings and texts cannot go together: nojre (string 20) and
// text.no_jre both give the No JRE text.
std::string textOverridesConflict(const StringSettings &strings, const TextOverrides &texts);

// Writes the texts into the string tables: one for every language the
// template has tables of texts in, the other into their language's table
// (made when the template has none); a text for one language wins over one
// for all, whatever their order.
void applyTextOverrides(ResourceList *list, const TextOverrides &texts);
