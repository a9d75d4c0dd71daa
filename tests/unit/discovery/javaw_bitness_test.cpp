// The bitness of a runtime's javaw.exe from its PE header: real programs of
// both machines (the stand-in runtime in its two builds) and crafted files for
// every way the header can be missing, cut short or name another machine.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "discovery/javaw_bitness.h"
#include "tests/unit/support/fixture_path.h"

namespace {

// A DOS header with the PE header's offset at 0x3c, then whatever fills the
// file up to that offset, then "PE\0\0" and the machine field.
std::vector<unsigned char> peFile(uint32_t offset, uint16_t machine, const char *signature = "PE\0\0",
                                  size_t signatureBytes = 4, size_t machineBytes = 2)
{
    std::vector<unsigned char> bytes(offset > 0x40 ? offset : 0x40, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (int i = 0; i < 4; i++) bytes[0x3c + i] = static_cast<unsigned char>(offset >> (8 * i));
    bytes.resize(offset);
    bytes.insert(bytes.end(), signature, signature + signatureBytes);
    unsigned char field[2] = {static_cast<unsigned char>(machine), static_cast<unsigned char>(machine >> 8)};
    bytes.insert(bytes.end(), field, field + machineBytes);
    // The rest of a file header, so that only the named fields decide.
    if (machineBytes == 2) bytes.insert(bytes.end(), 18, 0);
    return bytes;
}

std::string tempFolder()
{
    char path[MAX_PATH];
    GetTempPathA(sizeof path, path);
    std::string folder = std::string(path) + "quill_bitness_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::string writeFile(const std::string &name, const std::vector<unsigned char> &bytes)
{
    std::string path = tempFolder() + "\\" + name;
    FILE *file = fopen(path.c_str(), "wb");
    EXPECT_NE(nullptr, file) << path;
    if (file) {
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    return path;
}

}  // namespace

TEST(JavawBitness, RealPrograms)
{
    struct Case {
        const char *relative;
        int bits;
    } cases[] = {
        {"standin\\javaw.exe", 32},
        {"standin\\java.exe", 32},
        {"standin64\\javaw.exe", 64},
        {"standin64\\java.exe", 64},
        {"jredriver.exe", 32},
    };
    for (const Case &c : cases) {
        std::string path = fixture(c.relative);
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << path;
        int got = peFileBitness(path.c_str());
        EXPECT_EQ(c.bits, got) << path << " gave " << got;
    }
}

TEST(JavawBitness, CraftedHeaders)
{
    std::vector<unsigned char> noMz = peFile(0x80, 0x14c);
    noMz[0] = 'Z';
    noMz[1] = 'M';
    std::vector<unsigned char> dosOnly = peFile(0x40, 0x14c);
    dosOnly.resize(0x40);
    std::vector<unsigned char> shortDos = dosOnly;
    shortDos.resize(0x3f);
    struct Case {
        const char *name;
        std::vector<unsigned char> bytes;
        int bits;
    } cases[] = {
        {"i386", peFile(0x80, 0x14c), 32},
        {"amd64", peFile(0x80, 0x8664), 64},
        {"header_right_after_dos", peFile(0x40, 0x8664), 64},
        // Beyond any first block a reader might take for the whole header.
        {"header_far_in", peFile(0x12345, 0x14c), 32},
        {"arm64", peFile(0x80, 0xaa64), JRE_BITS_UNKNOWN},
        {"armnt", peFile(0x80, 0x1c4), JRE_BITS_UNKNOWN},
        {"ia64", peFile(0x80, 0x200), JRE_BITS_UNKNOWN},
        {"machine_zero", peFile(0x80, 0), JRE_BITS_UNKNOWN},
        {"byte_swapped_i386", peFile(0x80, 0x4c01), JRE_BITS_UNKNOWN},
        {"empty", {}, JRE_BITS_UNKNOWN},
        {"not_mz", noMz, JRE_BITS_UNKNOWN},
        {"dos_header_cut", shortDos, JRE_BITS_UNKNOWN},
        {"offset_past_the_end", dosOnly, JRE_BITS_UNKNOWN},
        {"signature_cut", peFile(0x80, 0x14c, "PE\0\0", 3, 0), JRE_BITS_UNKNOWN},
        {"machine_cut", peFile(0x80, 0x14c, "PE\0\0", 4, 1), JRE_BITS_UNKNOWN},
        {"ne_signature", peFile(0x80, 0x14c, "NE\0\0"), JRE_BITS_UNKNOWN},
        {"pe_signature_without_nuls", peFile(0x80, 0x14c, "PE  "), JRE_BITS_UNKNOWN},
        {"lower_case_signature", peFile(0x80, 0x8664, "pe\0\0"), JRE_BITS_UNKNOWN},
    };
    for (const Case &c : cases) {
        std::string path = writeFile(std::string(c.name) + ".exe", c.bytes);
        int got = peFileBitness(path.c_str());
        EXPECT_EQ(c.bits, got) << c.name << " gave " << got;
        DeleteFileA(path.c_str());
    }
}

TEST(JavawBitness, OffsetsOutOfReach)
{
    // The offset field names a place no file of this size has, up to the
    // largest 32-bit value.
    const uint32_t offsets[] = {0x41, 0x1000, 0x7ffffff0u, 0x80000000u, 0xfffffffcu, 0xffffffffu};
    for (uint32_t offset : offsets) {
        std::vector<unsigned char> bytes = peFile(0x40, 0x14c);
        for (int i = 0; i < 4; i++) bytes[0x3c + i] = static_cast<unsigned char>(offset >> (8 * i));
        std::string path = writeFile("offset.exe", bytes);
        int got = peFileBitness(path.c_str());
        EXPECT_EQ(JRE_BITS_UNKNOWN, got) << "offset 0x" << std::hex << offset << " gave " << got;
        DeleteFileA(path.c_str());
    }
}

TEST(JavawBitness, NoReadableFile)
{
    std::string folder = tempFolder();
    std::string missing = folder + "\\missing.exe";
    EXPECT_EQ(JRE_BITS_UNKNOWN, peFileBitness(missing.c_str())) << missing;
    std::string directory = folder + "\\javaw.exe";
    CreateDirectoryA(directory.c_str(), nullptr);
    EXPECT_EQ(JRE_BITS_UNKNOWN, peFileBitness(directory.c_str())) << directory;
    RemoveDirectoryA(directory.c_str());
}

TEST(JavawBitness, NoteReadsTheFolderAndStoresIt)
{
    struct Case {
        const char *relative;  // folder below fixtures, or null for one without javaw.exe
        int bits;
    } cases[] = {
        {"standin", 32},
        {"standin64", 64},
        {nullptr, JRE_BITS_UNKNOWN},
    };
    for (const Case &c : cases) {
        std::string folder = c.relative ? fixture(c.relative) : tempFolder();
        JreEntry entry = {};
        entry.bits = 99;
        entry.javawDir = &folder[0];
        jreNoteBitness(&entry);
        EXPECT_EQ(c.bits, entry.bits) << folder << " gave " << entry.bits;
    }
}

TEST(JavawBitness, Texts)
{
    EXPECT_STREQ("64-bit", jreBitnessText(64));
    EXPECT_STREQ("32-bit", jreBitnessText(32));
    EXPECT_STREQ("bitness unknown", jreBitnessText(JRE_BITS_UNKNOWN));
    EXPECT_STREQ("bitness unknown", jreBitnessText(16));
}
