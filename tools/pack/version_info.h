// Editing the version resource (VS_VERSIONINFO): a tree of nodes, each a
// length, a value length, a type, a UTF-16 key, a value and children, every
// part aligned to four bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/pack/resource_set.h"

// Sets fields in the list's version resource 1, creating it when missing, in
// the order given (a later one wins). The fields, by the packer's names:
//   product-name       ProductName
//   company            CompanyName
//   file-description   FileDescription
//   copyright          LegalCopyright
//   original-filename  OriginalFilename
//   internal-name      InternalName
//   product-version    ProductVersion, and the numeric product version
//   file-version       FileVersion, and the numeric file version
// Versions are free text ("2.1.0", "1.2-SNAPSHOT"); the numeric version is
// taken from the up to four numbers (0 to 65535) separated by dots that the
// text starts with, and a text that starts with no number is refused. A
// product-version stands for the file version too when no file-version is
// among the fields. Texts are UTF-8; one that is not is refused.
bool applyVersionFields(ResourceList *list, const std::vector<std::pair<std::string, std::string>> &fields,
                        std::string *error);

// Why text cannot be the value of field (not UTF-8, or a version that starts
// with no number), or "" when it can.
std::string versionFieldProblem(const std::string &field, const std::string &text);

// True for a field name above.
bool isVersionField(const std::string &field);

// The fields a packing sets: FileDescription the application's name (when it
// has one), OriginalFilename and InternalName the output's file name, then
// the fields given, which win over these.
std::vector<std::pair<std::string, std::string>> versionFieldsWithDefaults(
    const std::string &applicationName, const std::string &outputFileName,
    const std::vector<std::pair<std::string, std::string>> &given);
