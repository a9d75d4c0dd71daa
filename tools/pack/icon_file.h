// An .ico file as icon resources: each image as an RT_ICON numbered from 1,
// and the group (RT_GROUP_ICON 1) that lists them, which is the program's
// first icon.
#pragma once

#include <string>

#include "tools/pack/resource_set.h"

// Replaces the list's icons with the images of the .ico file held in ico.
// what names the file in messages.
bool putIconFile(ResourceList *list, const Bytes &ico, const std::string &what, std::string *error);
