#include "tools/pack/icon_file.h"

#include <string.h>

static bool iconFail(std::string *error, const std::string &what, const char *why)
{
    *error = what + " is not a usable icon file: " + why;
    return false;
}

bool putIconFile(ResourceList *list, const Bytes &ico, const std::string &what, std::string *error)
{
    // ICONDIR: reserved 0, type 1, image count; then 16-byte entries.
    if (ico.size() < 6 || readU16(ico, 0) != 0 || readU16(ico, 2) != 1) return iconFail(error, what, "no icon header");
    uint16_t count = readU16(ico, 4);
    if (count == 0) return iconFail(error, what, "it holds no images");
    if (!inBounds(ico.size(), 6, 16ull * count)) return iconFail(error, what, "image list cut short");

    ResourceList images;
    Resource group;
    group.type = resourceId(RES_GROUP_ICON);
    group.name = resourceId(1);
    group.language = packLanguage;
    group.codepage = 0;
    appendU16(group.data, 0);
    appendU16(group.data, 1);
    appendU16(group.data, count);
    for (uint16_t i = 0; i < count; i++) {
        size_t e = 6 + 16 * (size_t)i;
        uint32_t size = readU32(ico, e + 8);
        uint32_t offset = readU32(ico, e + 12);
        if (size < 8 || !inBounds(ico.size(), offset, size)) return iconFail(error, what, "an image lies outside the file");
        const uint8_t *image = &ico[offset];
        bool png = memcmp(image, "\x89PNG", 4) == 0;
        if (!png && (size < 40 || readU32(ico, offset) != 40))
            return iconFail(error, what, "an image is neither a bitmap nor PNG");
        uint16_t planes = readU16(ico, e + 4);
        uint16_t bitCount = readU16(ico, e + 6);
        // Some icon writers leave these zero; the group entry is what the
        // system matches against the display, so take them from the bitmap.
        if (!png && planes == 0) planes = readU16(ico, offset + 12);
        if (!png && bitCount == 0) bitCount = readU16(ico, offset + 14);

        // GRPICONDIRENTRY: width, height, colours, reserved, planes, bit count,
        // byte count, then the RT_ICON id instead of the file offset.
        appendBytes(group.data, &ico[e], 4);
        appendU16(group.data, planes);
        appendU16(group.data, bitCount);
        appendU32(group.data, size);
        appendU16(group.data, (uint16_t)(i + 1));

        Resource r;
        r.type = resourceId(RES_ICON);
        r.name = resourceId((uint16_t)(i + 1));
        r.language = packLanguage;
        r.codepage = 0;
        r.data.assign(image, image + size);
        images.push_back(r);
    }
    removeResources(list, RES_ICON, -1);
    removeResources(list, RES_GROUP_ICON, -1);
    for (const Resource &r : images) putResource(list, r);
    putResource(list, group);
    return true;
}
