/*
 * Checks the resource tree and the two kinds of content built on top of it, string tables and
 * icons. Lists are made by hand, then either turned into section bytes and read at fixed offsets,
 * or sent through a whole test image and read back. The string and icon tests work on the list
 * alone, since putStringTable and putIconFile change it before any section is built. Resources
 * carry codepage 1252 when made by the helper here, which serves as a mark to follow through the
 * tree.
 */
#include <gtest/gtest.h>

#include "test_image.h"
#include "tools/pack/icon_file.h"
#include "tools/pack/pe_image.h"
#include "tools/pack/resource_set.h"
#include "tools/pack/string_table.h"

// Each char becomes one UTF-16 unit without decoding, so the text must be ASCII.
static ResourceKey textKey(const char *text)
{
    ResourceKey key;
    key.isText = true;
    key.id = 0;
    for (; *text; text++) key.text.push_back((char16_t)*text);
    return key;
}

static Resource make(ResourceKey type, ResourceKey name, uint16_t language, const std::string &bytes)
{
    Resource r;
    r.type = type;
    r.name = name;
    r.language = language;
    r.codepage = 1252;
    r.data.assign(bytes.begin(), bytes.end());
    return r;
}

// The returned order is that of the tree, not of the list passed in, which is what the order test
// relies on.
static ResourceList readBack(const ResourceList &list)
{
    PeImage image;
    std::string error;
    EXPECT_TRUE(peParse(makeTestImage(list), "t.exe", &image, &error)) << error;
    ResourceList out;
    EXPECT_TRUE(readResources(image, &out, &error)) << error;
    return out;
}

// Gives type/name/language=data with the language in decimal: type 3, name 2, language 0x407
// becomes "3/2/1031=three/2 de". Text and number keys look alike here, so a test should not use a
// text made only of digits.
static std::string describe(const Resource &r)
{
    std::string s;
    for (const ResourceKey *k : {&r.type, &r.name}) {
        if (k->isText) {
            for (char16_t c : k->text) s.push_back((char)c);
        } else {
            s += std::to_string(k->id);
        }
        s += "/";
    }
    return s + std::to_string(r.language) + "=" + std::string(r.data.begin(), r.data.end());
}

TEST(ResourceTree, RoundTripInLoaderOrder)
{
    // Given out of order; the tree holds texts first (sorted unit by unit, a
    // prefix before its extensions), then ids ascending, at every level.
    ResourceList list = {
        make(resourceId(10), resourceId(7), 0x409, "ten/7"),
        make(textKey("ZED"), resourceId(1), 0, "zed"),
        make(resourceId(3), resourceId(2), 0x407, "three/2 de"),
        make(resourceId(3), resourceId(2), 0x409, "three/2 en"),
        make(textKey("AB"), textKey("NAMEB"), 0x409, "ab/b"),
        make(textKey("AB"), textKey("NAME"), 0x409, "ab/name"),
        make(textKey("A"), resourceId(9), 0x409, ""),
        make(resourceId(3), resourceId(1), 0x409, "three/1"),
        make(textKey("AB"), resourceId(1), 0x409, "ab/1"),
    };
    // The list covers each rule once: NAME comes before NAMEB, both come before id 1 of the same
    // type, type 3 comes before 10 by number, and the two languages of 3/2 are sorted as well. The
    // entry under A has no data and must still come back.
    ResourceList got = readBack(list);
    std::vector<std::string> order;
    for (const Resource &r : got) order.push_back(describe(r));
    std::vector<std::string> want = {"A/9/1033=",          "AB/NAME/1033=ab/name", "AB/NAMEB/1033=ab/b",
                                     "AB/1/1033=ab/1",     "ZED/1/0=zed",          "3/1/1033=three/1",
                                     "3/2/1031=three/2 de", "3/2/1033=three/2 en", "10/7/1033=ten/7"};
    EXPECT_EQ(order, want);
    for (const Resource &r : got) EXPECT_EQ(r.codepage, 1252u);
}

TEST(ResourceTree, DirectoryCountsAndDataAlignment)
{
    ResourceList list = {make(textKey("T"), resourceId(1), 0x409, "x"), make(resourceId(5), resourceId(1), 0x409, "yy"),
                         make(resourceId(5), resourceId(2), 0x409, "zzz")};
    Bytes section;
    std::string error;
    // The second argument is the RVA at which the section will be loaded. Data entries hold RVAs,
    // while the tables refer to each other by offsets from the section's start.
    ASSERT_TRUE(buildResourceSection(list, 0x5000, &section, &error)) << error;
    EXPECT_EQ(readU32(section, 4), 0u) << "no time stamp";
    EXPECT_EQ(readU16(section, 12), 1) << "named types";
    EXPECT_EQ(readU16(section, 14), 1) << "numbered types";
    EXPECT_EQ(readU32(section, 16) & 0x80000000u, 0x80000000u) << "a text name";
    // Root entries start at 16 and take 8 bytes each. Texts come first, so type 5 is the second
    // entry, at 24, and its offset word is at 28. The mask removes the subdirectory bit.
    uint32_t typeTable = readU32(section, 28) & 0x7FFFFFFF;  // type 5's table
    // Offset 14 of a table counts its numbered entries, here names 1 and 2.
    EXPECT_EQ(readU16(section, typeTable + 14), 2);
    // Every data entry's RVA lies in the section and is 8-aligned.
    int leaves = 0;
    // Looks for data entries without walking the tree: any 16-byte record whose RVA is in the
    // section, whose size is 1 to 3 and whose codepage is 1252. The three resources have just
    // those sizes, so the total below shows that none was missed.
    for (size_t at = 0; at + 16 <= section.size(); at += 4) {
        uint32_t rva = readU32(section, at), size = readU32(section, at + 4);
        if (rva >= 0x5000 && rva < 0x5000 + section.size() && size >= 1 && size <= 3 && readU32(section, at + 8) == 1252) {
            EXPECT_EQ(rva % 8, 0u);
            leaves++;
        }
    }
    EXPECT_EQ(leaves, 3);
}

TEST(ResourceTree, SameSlotTwiceIsRefused)
{
    ResourceList list = {make(resourceId(5), resourceId(1), 0x409, "a"), make(resourceId(5), resourceId(1), 0x409, "b")};
    Bytes section;
    std::string error;
    // Both resources have type 5, name 1 and language 0x409. The tree has a single leaf for that,
    // so building fails instead of picking one.
    EXPECT_FALSE(buildResourceSection(list, 0x1000, &section, &error));
    putResource(&list, make(resourceId(5), resourceId(2), 0x409, "c"));
    // With one of the two duplicates gone, the slots 5/1 and 5/2 differ and the same call
    // succeeds.
    list.erase(list.begin());
    EXPECT_TRUE(buildResourceSection(list, 0x1000, &section, &error)) << error;
}

TEST(ResourceTree, EmptyListGivesAnEmptyRoot)
{
    Bytes section;
    std::string error;
    ASSERT_TRUE(buildResourceSection(ResourceList(), 0x1000, &section, &error));
    // Just the 16-byte table header, with no entries behind it.
    EXPECT_EQ(section.size(), 16u);
}

TEST(StringTable, BlocksOfSixteenWithLengthWords)
{
    ResourceList list = {make(resourceId(RES_STRING), resourceId(9), 0x409, "old table")};
    // UTF-8 texts become UTF-16: the euro sign one unit, an emoji two.
    StringSettings strings = {{1, "Numo"}, {15, ""}, {16, "\xe2\x82\xac\xf0\x9f\x98\x80"}, {65535, "z"}};
    // A string's block is id / 16 + 1 and its place in the block is id % 16. Ids 1 and 15 share
    // block 1, id 16 opens block 2, and 65535 falls into block 4096. The old block 9 disappears
    // although no new string belongs there, because the whole table is replaced.
    putStringTable(&list, strings);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name.id, 1);
    EXPECT_EQ(list[1].name.id, 2);
    EXPECT_EQ(list[2].name.id, 4096);
    const Bytes &first = list[0].data;
    // id 0: empty; id 1: 4 units "Numo"; ids 2..15: empty.
    ASSERT_EQ(first.size(), 2u * 16 + 8);
    EXPECT_EQ(readU16(first, 0), 0);
    EXPECT_EQ(readU16(first, 2), 4);
    EXPECT_EQ(readU16(first, 4), 'N');
    // Id 0 takes one length word and id 1 has its own at offset 2, so the four letters lie at 4,
    // 6, 8 and 10.
    EXPECT_EQ(readU16(first, 10), 'o');
    const Bytes &second = list[1].data;
    // Lengths count UTF-16 units, not characters: one for the euro sign and two for the emoji's
    // surrogate pair.
    EXPECT_EQ(readU16(second, 0), 3);
    EXPECT_EQ(readU16(second, 2), 0x20AC);
    EXPECT_EQ(readU16(second, 4), 0xD83D);
    EXPECT_EQ(readU16(second, 6), 0xDE00);
    EXPECT_EQ(list[2].data.size(), 2u * 16 + 2);
    // Fifteen empty strings take 30 bytes of zero length words before it.
    EXPECT_EQ(readU16(list[2].data, 30), 1) << "id 65535 is the block's last";
    putStringTable(&list, StringSettings());
    // Without strings no block is written, and the old ones are still removed.
    EXPECT_TRUE(list.empty());
}

// Builds an icon file: a 6-byte header, one 16-byte entry per image, then 48 bytes for each image.
// Widths are 16, 32 and so on. With damaged set, every offset is 1000 too high and points past the
// end.
static Bytes icoWith(int images, bool damaged)
{
    Bytes ico;
    appendU16(ico, 0);
    appendU16(ico, 1);
    appendU16(ico, (uint16_t)images);
    size_t dataAt = 6 + 16 * images;
    for (int i = 0; i < images; i++) {
        ico.push_back((uint8_t)(16 << i));
        ico.push_back((uint8_t)(16 << i));
        ico.push_back(0);
        ico.push_back(0);
        appendU16(ico, 0);  // planes and bit count left zero, as some writers do
        appendU16(ico, 0);
        appendU32(ico, 48);
        appendU32(ico, (uint32_t)(dataAt + 48 * i + (damaged ? 1000 : 0)));
    }
    for (int i = 0; i < images; i++) {
        Bytes header(48, 0);
        // A bitmap header of 40 bytes, with one plane and 32 bits per pixel. The last byte of the
        // image holds its index, so a test can tell which image ended up where.
        writeU32(header, 0, 40);
        writeU16(header, 12, 1);
        writeU16(header, 14, 32);
        header[47] = (uint8_t)i;
        ico.insert(ico.end(), header.begin(), header.end());
    }
    return ico;
}

TEST(IconFile, ImagesAndGroupReplaceTheOldIcons)
{
    ResourceList list = {make(resourceId(RES_ICON), resourceId(1), 0x409, "old"),
                         make(resourceId(RES_ICON), resourceId(7), 0x409, "old"),
                         make(resourceId(RES_GROUP_ICON), resourceId(1), 0x409, "old group"),
                         make(resourceId(RES_MANIFEST), resourceId(1), 0x409, "kept")};
    std::string error;
    ASSERT_TRUE(putIconFile(&list, icoWith(2, false), "app.ico", &error)) << error;
    // Both old icons and the old group are gone, including icon 7, which no new image replaces by
    // number. The manifest, two images and one group remain.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].type.id, RES_MANIFEST);
    EXPECT_EQ(list[1].name.id, 1);
    EXPECT_EQ(list[2].name.id, 2);
    EXPECT_EQ(list[2].data[47], 1);
    const Bytes &group = list[3].data;
    // A group entry is 14 bytes against 16 in the file, because the 4-byte file offset is replaced
    // by a 2-byte icon id. The entries therefore start at 6 and 20, with the id at 12 within each.
    ASSERT_EQ(group.size(), 6u + 14 * 2);
    EXPECT_EQ(readU16(group, 4), 2);
    EXPECT_EQ(group[6], 16);
    EXPECT_EQ(readU16(group, 6 + 4), 1) << "planes from the bitmap";
    EXPECT_EQ(readU16(group, 6 + 6), 32) << "bit count from the bitmap";
    EXPECT_EQ(readU32(group, 6 + 8), 48u);
    EXPECT_EQ(readU16(group, 6 + 12), 1);
    EXPECT_EQ(readU16(group, 20 + 12), 2);
}

TEST(IconFile, DamagedFilesAreRefusedAndNothingChanges)
{
    Bytes two = icoWith(2, false);
    Bytes notBitmap = icoWith(1, false);
    writeU32(notBitmap, 6 + 16, 12);  // the image starts with a 12-byte header
    // The six-byte header has type 2 where an icon has 1. The cut at 30 bytes falls inside the
    // second entry, as two images need 6 + 32 = 38.
    struct Case {
        Bytes ico;
        const char *message;
    } cases[] = {
        {Bytes(), "no icon header"},
        {Bytes{0, 0, 2, 0, 1, 0}, "no icon header"},
        {icoWith(0, false), "it holds no images"},
        {Bytes(two.begin(), two.begin() + 30), "image list cut short"},
        {icoWith(1, true), "an image lies outside the file"},
        {notBitmap, "an image is neither a bitmap nor PNG"},
    };
    for (Case &c : cases) {
        ResourceList list = {make(resourceId(RES_ICON), resourceId(1), 0x409, "old")};
        std::string error;
        EXPECT_FALSE(putIconFile(&list, c.ico, "x.ico", &error));
        EXPECT_EQ(error, std::string("x.ico is not a usable icon file: ") + c.message);
        // The old icon is still in the list, so the file must be checked before anything is
        // removed.
        EXPECT_EQ(list.size(), 1u);
    }
}
