// The resources of a program as a flat list (type, name, language, data), read
// from and written to the three-level resource directory tree of the PE/COFF
// format.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pack/bytes.h"
#include "tools/pack/pe_image.h"

enum ResourceType {
    RES_ICON = 3,
    RES_STRING = 6,
    RES_RCDATA = 10,
    RES_GROUP_ICON = 14,
    RES_VERSION = 16,
    RES_MANIFEST = 24,
};

// The language of the resources the packer adds: U.S. English, as the
// resource compiler gives resources that name none.
static const uint16_t packLanguage = 0x0409;

// A type or name: a number, or a text (stored as given).
struct ResourceKey {
    bool isText;
    uint16_t id;
    Utf16 text;
};

struct Resource {
    ResourceKey type;
    ResourceKey name;
    uint16_t language;
    uint32_t codepage;
    Bytes data;
};

typedef std::vector<Resource> ResourceList;

ResourceKey resourceId(uint16_t id);

// Reads the resource tree that the image's resource directory entry points
// at; an image without one gives an empty list.
bool readResources(const PeImage &image, ResourceList *list, std::string *error);

// Removes every resource of that type (and, when name is not negative, that
// numbered name), in all languages.
void removeResources(ResourceList *list, uint16_t type, int name);

// Adds a resource, replacing one with the same type, name and language.
void putResource(ResourceList *list, Resource resource);

// The first resource of that type and numbered name, or nullptr.
Resource *findResource(ResourceList *list, uint16_t type, uint16_t name);

// Lays the resources out as a resource section that will be loaded at
// sectionRva: directory tables, name texts, data entries, then the data.
// The result depends only on the list's contents (no time stamp).
bool buildResourceSection(const ResourceList &list, uint32_t sectionRva, Bytes *section, std::string *error);
