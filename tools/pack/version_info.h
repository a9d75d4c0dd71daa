// Editing the version resource (VS_VERSIONINFO): a tree of nodes, each a
// length, a value length, a type, a UTF-16 key, a value and children, every
// part aligned to four bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/pack/resource_set.h"

// Sets fields in the list's version resource 1, creating it when missing.
// Fields: product-name (ProductName), company (CompanyName), product-version
// (ProductVersion and FileVersion texts and the numeric versions; up to four
// numbers 0 to 65535 separated by dots). Texts are UTF-8, checked by the
// caller.
bool applyVersionFields(ResourceList *list, const std::vector<std::pair<std::string, std::string>> &fields,
                        std::string *error);
