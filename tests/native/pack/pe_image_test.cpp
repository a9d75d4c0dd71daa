/*
 * Tests how a 32-bit PE program is read, given a rebuilt resource section and packed again,
 * working on images built in memory instead of files on disk. Most tests start from makeTestImage
 * with the two resources of someResources, damage or extend those bytes, and look at the error
 * text or at single header fields. The repack helper runs the whole chain: parse, read resources,
 * remove earlier packed parts, merge, build, append, checksum. Comparing whole outputs of repack
 * byte for byte then shows that packing twice leaves nothing behind from the first time.
 */
#include <gtest/gtest.h>

#include <random>
#include <string.h>

#include "test_image.h"
#include "tools/pack/pe_image.h"
#include "tools/pack/resource_set.h"

// Language 0x409 is the same for all blobs, so two with equal type and name share one slot.
static Resource blob(uint16_t type, uint16_t name, const std::string &bytes)
{
    Resource r;
    r.type = resourceId(type);
    r.name = resourceId(name);
    r.language = 0x409;
    r.codepage = 0;
    r.data.assign(bytes.begin(), bytes.end());
    return r;
}

static ResourceList someResources()
{
    return {blob(RES_MANIFEST, 1, "<assembly/>"), blob(RES_VERSION, 1, std::string(92, 'v'))};
}

static bool parse(const Bytes &file, PeImage *image, std::string *error)
{
    return peParse(file, "test.exe", image, error);
}

// Packs the image once more: what pack_job does, with a fixed resource list.
static Bytes repack(const Bytes &file, const ResourceList &add)
{
    // The order matters. On an image packed before, the resource directory points into the section
    // that peRemovePackedParts drops, so the list is read first. The next free RVA is right only
    // after that removal, and the checksum covers the final bytes, so it comes last. EXPECT is
    // used because ASSERT needs a function that returns void.
    PeImage image;
    std::string error;
    EXPECT_TRUE(parse(file, &image, &error)) << error;
    ResourceList list;
    EXPECT_TRUE(readResources(image, &list, &error)) << error;
    EXPECT_TRUE(peRemovePackedParts(&image, &error)) << error;
    // A resource already in the list under the same slot is replaced. A second copy would make
    // buildResourceSection refuse the list.
    for (const Resource &r : add) putResource(&list, r);
    Bytes section;
    EXPECT_TRUE(buildResourceSection(list, peNextSectionRva(image), &section, &error)) << error;
    EXPECT_TRUE(peAppendResourceSection(&image, section, &error)) << error;
    peUpdateChecksum(&image);
    return image.file;
}

TEST(PeImage, ParsesTheTestImage)
{
    PeImage image;
    std::string error;
    ASSERT_TRUE(parse(makeTestImage(someResources()), &image, &error)) << error;
    EXPECT_EQ(image.sections.size(), 2u);
    EXPECT_STREQ(image.sections[1].name, ".rsrc");
    EXPECT_EQ(peNextSectionRva(image), 0x3000u);
    ResourceList list;
    ASSERT_TRUE(readResources(image, &list, &error)) << error;
    ASSERT_EQ(list.size(), 2u);
    // The tree is read back by ascending type id, so the manifest (24) follows the version (16)
    // although it was given first.
    EXPECT_EQ(std::string(list[1].data.begin(), list[1].data.end()), "<assembly/>");
}

TEST(PeImage, RefusesWhatIsNotAPe32Program)
{
    Bytes good = makeTestImage(someResources());
    // Each case overwrites one header field, of 2 or 4 bytes, in a fresh copy of a good image. The
    // signature case keeps the low word "PE" and spoils only the high one, so all four bytes must
    // be compared. The DLL value 0x2102 has the executable bit set and is refused for its DLL bit,
    // while 0x0100 lacks the executable bit.
    struct Case {
        const char *what;
        size_t offset;
        uint32_t value;
        int size;
        const char *message;
    } cases[] = {
        {"no MZ", 0, 0x5A4E, 2, "no MZ header"},
        {"PE offset outside", 0x3c, 0x7FFFFFF0, 4, "no PE signature"},
        {"PE signature", TEST_PE_OFFSET, 0x4550 + 0x10000, 4, "no PE signature"},
        {"x64 machine", TEST_COFF, 0x8664, 2, "not an x86 (32-bit) program, machine 0x8664"},
        {"DLL", TEST_COFF + 18, 0x2102, 2, "not an executable program"},
        {"object file", TEST_COFF + 18, 0x0100, 2, "not an executable program"},
        {"PE32+", TEST_OPTIONAL, 0x20b, 2, "64-bit (PE32+)"},
        {"ROM image", TEST_OPTIONAL, 0x107, 2, "unknown optional header magic 0x107"},
        {"few directories", TEST_OPTIONAL + 92, 2, 4, "too few data directories"},
        {"many directories", TEST_OPTIONAL + 92, 0x10000, 4, "too few data directories"},
        {"file alignment", TEST_OPTIONAL + 36, 0x300, 4, "bad section or file alignment"},
        {"headers size", TEST_OPTIONAL + 60, 0x100000, 4, "headers larger than the file"},
        {"no sections", TEST_COFF + 2, 0, 2, "no sections"},
        {"many sections", TEST_COFF + 2, 40, 2, "section table outside the headers"},
        {"raw data outside", TEST_SECTIONS + 40 + 20, 0x100000, 4, "section .rsrc lies outside the file"},
        {"overlap", TEST_SECTIONS + 40 + 12, 0x1100, 4, "section .rsrc overlaps the one before it"},
    };
    for (const Case &c : cases) {
        Bytes bad = good;
        if (c.size == 2) writeU16(bad, c.offset, (uint16_t)c.value);
        else writeU32(bad, c.offset, c.value);
        PeImage image;
        std::string error;
        EXPECT_FALSE(parse(bad, &image, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got " << error;
        // Position 0 means that the message starts with the file's name, as passed in by parse.
        EXPECT_EQ(error.find("test.exe is not a PE32 launcher template: "), 0u) << error;
    }
}

TEST(PeImage, EveryCutOffPrefixIsRefusedOrReadSafely)
{
    Bytes good = makeTestImage(someResources());
    int parsed = 0;
    // The bound is inclusive, so the last round parses the whole file. That round is the one
    // success counted below.
    for (size_t length = 0; length <= good.size(); length++) {
        // A copy of exactly this length keeps the rest of the good file out of reach, so the
        // parser can't pass by reading beyond the cut.
        Bytes cut(good.begin(), good.begin() + length);
        PeImage image;
        std::string error;
        if (!parse(cut, &image, &error)) {
            EXPECT_FALSE(error.empty()) << length;
            continue;
        }
        parsed++;
        ResourceList list;
        // The result is ignored on purpose: damaged trees have their own test, and here the call
        // only has to return.
        readResources(image, &list, &error);
    }
    EXPECT_EQ(parsed, 1) << "only the whole file holds all its sections";
}

TEST(PeImage, AppendedSectionAndHeaderFields)
{
    Bytes original = makeTestImage(someResources());
    Bytes packed = repack(original, {blob(RES_RCDATA, 1, "PK jar bytes")});
    PeImage image;
    std::string error;
    ASSERT_TRUE(parse(packed, &image, &error)) << error;
    ASSERT_EQ(image.sections.size(), 3u);
    const PeSection &s = image.sections[2];
    EXPECT_STREQ(s.name, ".quill");
    EXPECT_EQ(s.virtualAddress, 0x3000u);
    // The new section starts where the old file ended, so no earlier raw data moves.
    EXPECT_EQ(s.rawOffset, original.size());
    EXPECT_EQ(s.rawSize % 0x200, 0u);
    // Initialized data (0x40) that is readable (0x40000000), neither writable nor executable.
    EXPECT_EQ(s.characteristics, 0x40000040u);
    EXPECT_EQ(packed.size(), (size_t)s.rawOffset + s.rawSize);
    uint32_t rva, size;
    peGetDirectory(image, PE_DIR_RESOURCE, &rva, &size);
    EXPECT_EQ(rva, 0x3000u);
    EXPECT_EQ(size, s.virtualSize);
    // Offset 56 is the image's size in memory: the end of the last section rounded up to a 0x1000
    // page. A virtual size of 0x234, for example, gives 0x4000.
    EXPECT_EQ(readU32(packed, TEST_OPTIONAL + 56), alignUp(0x3000 + s.virtualSize, 0x1000));
    // Offset 8 counts initialized data. It grows by the padded raw size, not by the virtual size.
    EXPECT_EQ(readU32(packed, TEST_OPTIONAL + 8), readU32(original, TEST_OPTIONAL + 8) + s.rawSize);
    // The checksum field is left out of its own sum, so the stored value can be compared with a
    // fresh computation over the finished file.
    EXPECT_EQ(readU32(packed, TEST_OPTIONAL + 64), peComputeChecksum(packed, TEST_OPTIONAL + 64));
    // The code and the old resource section are untouched.
    EXPECT_TRUE(std::equal(original.begin() + 0x400, original.end(), packed.begin() + 0x400));
    ResourceList list;
    ASSERT_TRUE(readResources(image, &list, &error)) << error;
    EXPECT_EQ(list.size(), 3u);
}

TEST(PeImage, RepackingReplacesTheSectionAndIsDeterministic)
{
    Bytes original = makeTestImage(someResources());
    Bytes once = repack(original, {blob(RES_RCDATA, 1, "first")});
    Bytes twice = repack(once, {blob(RES_RCDATA, 1, "first")});
    // Equal bytes also mean that no time stamp or other changing value gets into the output.
    EXPECT_EQ(once, twice);
    // The new data is longer than the old, so a section reused in place or a stale size field
    // would show up in the comparison with a direct pack of the original.
    Bytes other = repack(once, {blob(RES_RCDATA, 1, "second, longer")});
    EXPECT_EQ(other, repack(original, {blob(RES_RCDATA, 1, "second, longer")}));
    PeImage image;
    std::string error;
    ASSERT_TRUE(parse(other, &image, &error));
    EXPECT_EQ(image.sections.size(), 3u);
}

TEST(PeImage, SignatureIsRemovedAndMustBeLast)
{
    Bytes packed = repack(makeTestImage(someResources()), {});
    size_t end = packed.size();
    Bytes signedFile = packed;
    signedFile.resize(end + 0x30, 0xAB);  // a certificate table of 0x2C bytes, padded to 8
    // Directory 4, the certificate table, holds a file offset where the other directories hold an
    // RVA, so the old file length goes in as it is.
    writeU32(signedFile, TEST_OPTIONAL + 96 + 8 * 4, (uint32_t)end);
    writeU32(signedFile, TEST_OPTIONAL + 96 + 8 * 4 + 4, 0x2C);
    // Equality needs both the 0x30 bytes cut off and the directory entry put back to its value in
    // the unsigned file.
    EXPECT_EQ(repack(signedFile, {}), packed);

    Bytes trailing = signedFile;
    trailing.resize(trailing.size() + 0x40, 1);  // something after the certificates
    PeImage image;
    std::string error;
    // Parsing accepts the extra bytes. The refusal comes from peRemovePackedParts, which can cut a
    // signature only from the very end.
    ASSERT_TRUE(parse(trailing, &image, &error));
    EXPECT_FALSE(peRemovePackedParts(&image, &error));
    EXPECT_EQ(error, "the template's signature is not at the end of the file");
}

TEST(PeImage, DataAfterTheLastSectionIsRefusedUnlessZero)
{
    Bytes original = makeTestImage(someResources());
    Bytes padded = original;
    padded.resize(padded.size() + 0x100, 0);
    // Zero bytes after the last section count as padding and are dropped, so the result equals
    // that of the unpadded file.
    EXPECT_EQ(repack(padded, {}), repack(original, {}));

    Bytes overlay = original;
    overlay.resize(overlay.size() + 0x100, 0x5A);
    PeImage image;
    std::string error;
    ASSERT_TRUE(parse(overlay, &image, &error));
    EXPECT_FALSE(peRemovePackedParts(&image, &error));
    EXPECT_EQ(error, "the template has 256 bytes after its last section (strip it first)");
}

TEST(PeImage, NoRoomForAnotherSectionHeader)
{
    TestImageLayout tight;
    tight.sizeOfHeaders = 0x190;
    tight.firstRawOffset = 0x190;  // the table ends at 0x188: no 40 free bytes
    PeImage image;
    std::string error;
    ASSERT_TRUE(parse(makeTestImage(someResources(), tight), &image, &error)) << error;
    ASSERT_TRUE(peRemovePackedParts(&image, &error));
    // Only 8 bytes lie between the section table and the first raw data, and a section header
    // takes 40. The section's content plays no part here.
    EXPECT_FALSE(peAppendResourceSection(&image, Bytes(16, 0), &error));
    EXPECT_EQ(error, "the template has no free room for another section header");
}

TEST(PeImage, ChecksumMatchesTheFoldedWordSum)
{
    std::mt19937 random(12345);
    // The lengths cover empty input, odd sizes whose last byte is paired with a zero, and a file
    // longer than 65535 bytes.
    for (size_t length : {0, 1, 2, 67, 68, 1001, 70000}) {
        Bytes data(length);
        for (uint8_t &b : data) b = (uint8_t)random();
        // Short inputs get a field position far beyond their end, so no word is skipped. From 72
        // bytes on, the two words at 64 and 66 are left out.
        size_t field = length >= 72 ? 64 : 1000000;
        uint32_t sum = 0;
        for (size_t i = 0; i < length; i += 2) {
            if (i == field || i == field + 2) continue;
            sum += data[i] | (i + 1 < length ? data[i + 1] << 8 : 0);
            // The carry is added back at the low end: 0xFFFF + 2 = 0x10001 becomes 1 + 1 = 2.
            sum = (sum & 0xFFFF) + (sum >> 16);
        }
        sum = (sum & 0xFFFF) + (sum >> 16);
        // The length is added after folding, as a full 32-bit number.
        EXPECT_EQ(peComputeChecksum(data, field), sum + (uint32_t)length) << length;
    }
}

TEST(PeImage, DamagedResourceTreesAreRefusedWithoutHarm)
{
    Bytes good = makeTestImage(someResources());
    PeImage probe;
    std::string error;
    ASSERT_TRUE(parse(good, &probe, &error));
    size_t base = probe.sections[1].rawOffset;
    // The root has a 16-byte header and two 8-byte entries (32 bytes). Each of the two types then
    // has a name table and a language table of 24 bytes, which makes 128 in all. Data entries and
    // contents lie behind them and stay whole.
    size_t treeBytes = 16 + 8 * 2 + 2 * (16 + 8) + 2 * (16 + 8);  // directories only
    std::mt19937 random(777);
    int refused = 0;
    for (int round = 0; round < 3000; round++) {
        Bytes bad = good;
        for (int flips = 0; flips < 3; flips++) bad[base + random() % treeBytes] = (uint8_t)random();
        PeImage image;
        // The changes stay within the section's data, which peParse does not judge, so parsing
        // must succeed every time.
        ASSERT_TRUE(parse(bad, &image, &error));
        ResourceList list;
        // Success is allowed too, since a changed byte may land in a field such as the time stamp,
        // or keep its old value. The count below makes sure that many rounds did reach the
        // refusals.
        if (!readResources(image, &list, &error)) {
            refused++;
            EXPECT_EQ(error.find("the template's resource directory is damaged: "), 0u) << error;
        }
    }
    EXPECT_GT(refused, 100);
    // A table that points at itself ends, by depth.
    Bytes loop = good;
    // This is the second word of the root's first entry. The high bit marks a subdirectory and the
    // remaining offset 0 is the root itself.
    writeU32(loop, base + 16 + 4, 0x80000000u);
    PeImage image;
    ASSERT_TRUE(parse(loop, &image, &error));
    ResourceList list;
    EXPECT_FALSE(readResources(image, &list, &error));
}
