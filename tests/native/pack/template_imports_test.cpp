/*
 * Checks which libraries a launcher template may import. Small PE images are built in memory,
 * parsed with peParse and then given to peImportedLibraries, which lists the names, or to
 * checkTemplateImports, which passes the image or explains its refusal. The damage tests overwrite
 * fields or bytes of a finished image, so their offsets depend on the layout from makeTestImage:
 * .text at file offset 0x400 and RVA 0x1000, with the import table at its start. Each test asserts
 * that parsing succeeds first, so a refusal comes from the import reader and not from the parser.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <iostream>
#include <string>
#include <vector>

#include "test_image.h"
#include "tools/pack/pe_image.h"
#include "tools/pack/template_imports.h"

// Keeps the default layout, so .text's bytes start at 0x400 in the file; the tests below that
// patch the result rely on that. An empty list leaves the image without an import directory.
static Bytes imageImporting(const std::vector<std::string> &libraries)
{
    TestImageLayout layout;
    layout.imports = libraries;
    return makeTestImage({}, layout);
}

static std::string joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

TEST(TemplateImports, LibrariesAreReadInTableOrder)
{
    PeImage image;
    std::string error;
    ASSERT_TRUE(peParse(imageImporting({"KERNEL32.dll", "msvcrt.dll", "ADVAPI32.dll"}), "t.exe", &image, &error));
    std::vector<std::string> names;
    ASSERT_TRUE(peImportedLibraries(image, &names, &error)) << error;
    std::cout << "read: " << joined(names) << "\n";
    EXPECT_EQ(joined(names), "KERNEL32.dll msvcrt.dll ADVAPI32.dll");

    // image and names still hold the first image's results here, so the check for an empty list
    // also shows that the three earlier names are dropped and not added to.
    ASSERT_TRUE(peParse(imageImporting({}), "t.exe", &image, &error));
    ASSERT_TRUE(peImportedLibraries(image, &names, &error)) << error;
    EXPECT_TRUE(names.empty()) << joined(names);
}

TEST(TemplateImports, OnlyTheThreeSystemLibrariesPass)
{
    // The allowed names match in any letter case, and an image without imports passes. Refused
    // names come back in table order with their own spelling, except that an unprintable byte is
    // written as an escape: byte 0x01 becomes the four characters \x01.
    struct Case {
        std::vector<std::string> imports;
        const char *refused;  // the libraries the message names; null when the template passes
    } cases[] = {
        {{"KERNEL32.dll", "ADVAPI32.dll", "msvcrt.dll"}, nullptr},
        {{"kernel32.DLL", "advapi32.dll", "MSVCRT.DLL"}, nullptr},
        {{"KERNEL32.dll"}, nullptr},
        {{}, nullptr},
        {{"KERNEL32.dll", "USER32.dll", "msvcrt.dll"}, "USER32.dll"},
        {{"bcrypt.dll", "KERNEL32.dll", "COMCTL32.dll"}, "bcrypt.dll, COMCTL32.dll"},
        {{"KERNEL32.dll", "ws2_32.dll", "SHELL32.dll", "ole32.dll", "GDI32.dll"},
         "ws2_32.dll, SHELL32.dll, ole32.dll, GDI32.dll"},
        {{"msvcrt.dll", "ucrtbase.dll"}, "ucrtbase.dll"},
        // Near misses of the allowed names are other libraries.
        {{"KERNEL32"}, "KERNEL32"},
        {{"kernel32.dll.dll"}, "kernel32.dll.dll"},
        {{"msvcrt.dl"}, "msvcrt.dl"},
        {{"ADVAPI32.dllx"}, "ADVAPI32.dllx"},
        {{"version.dll"}, "version.dll"},
        {{"msvcrt.dll", "Kernel32\x01.dll"}, "Kernel32\\x01.dll"},
    };
    for (const Case &c : cases) {
        PeImage image;
        std::string error;
        ASSERT_TRUE(peParse(imageImporting(c.imports), "t.exe", &image, &error)) << error;
        bool passed = checkTemplateImports(image, &error);
        std::cout << joined(c.imports) << " -> " << (passed ? "passes" : error) << "\n";
        if (!c.refused) {
            EXPECT_TRUE(passed) << joined(c.imports) << ": " << error;
            continue;
        }
        EXPECT_FALSE(passed) << joined(c.imports);
        // Comparing the whole message, not a part of it, also proves that allowed libraries in the
        // same table are not listed among the refused ones.
        EXPECT_EQ(error, std::string("the template imports ") + c.refused +
                             "; a launcher may import only KERNEL32.dll, ADVAPI32.dll and msvcrt.dll (any other "
                             "library would be looked for beside the launcher first; the launcher loads the "
                             "others from System32 when it needs them)");
    }
}

// As the loader does, the table ends at the first descriptor without a name
// or without an address table: libraries after it are never loaded.
TEST(TemplateImports, TheTableEndsWhereTheLoaderStops)
{
    // The third library is one that would be refused, so checkTemplateImports can pass below only
    // if reading really stops at the second descriptor.
    Bytes file = imageImporting({"KERNEL32.dll", "USER32.dll", "bcrypt.dll"});
    size_t text = 0x400;
    struct Case {
        const char *what;
        size_t field;  // in the second descriptor
        const char *read;
    } cases[] = {
        {"second without a name", 12, "KERNEL32.dll"},
        {"second without an address table", 16, "KERNEL32.dll"},
    };
    for (const Case &c : cases) {
        Bytes cut = file;
        // The second descriptor starts at 0x400 + 20 = 0x414, so its name field is at 0x420 and
        // its address table field at 0x424. Zeroing either one ends the table after KERNEL32.dll.
        writeU32(cut, text + TEST_IMPORT_DESCRIPTOR + c.field, 0);
        PeImage image;
        std::string error;
        ASSERT_TRUE(peParse(cut, "t.exe", &image, &error));
        std::vector<std::string> names;
        ASSERT_TRUE(peImportedLibraries(image, &names, &error)) << c.what << ": " << error;
        std::cout << c.what << ": " << joined(names) << "\n";
        EXPECT_EQ(joined(names), c.read) << c.what;
        EXPECT_TRUE(checkTemplateImports(image, &error)) << c.what << ": " << error;
    }
}

TEST(TemplateImports, DamagedDirectoriesAreRefused)
{
    Bytes good = imageImporting({"KERNEL32.dll", "msvcrt.dll"});
    // The RVA in data directory entry 1, the import table: 96 bytes of fixed optional header, then
    // one 8-byte entry to skip. The size beside it is left as it was.
    const size_t directory = TEST_OPTIONAL + 96 + 8;
    const size_t text = 0x400;
    // The third case puts the table at 0x1000 + 0x200 - 8 = 0x11f8, where only 8 bytes of .text
    // remain for a 20-byte descriptor. The last case changes the name field of the first
    // descriptor.
    struct Case {
        const char *what;
        size_t offset;
        uint32_t value;
        const char *message;
    } cases[] = {
        {"directory outside every section", directory, 0x9000, "its table runs outside the sections (at 0x9000)"},
        {"directory in the headers", directory, 0x100, "its table runs outside the sections (at 0x100)"},
        {"table running off its section", directory, 0x1000 + 0x200 - 8,
         "its table runs outside the sections (at 0x11f8)"},
        {"name outside every section", text + 12, 0x7000, "a library name lies outside the sections (at 0x7000)"},
    };
    for (const Case &c : cases) {
        Bytes bad = good;
        writeU32(bad, c.offset, c.value);
        PeImage image;
        std::string error;
        ASSERT_TRUE(peParse(bad, "t.exe", &image, &error)) << c.what << ": " << error;
        std::vector<std::string> names;
        EXPECT_FALSE(peImportedLibraries(image, &names, &error)) << c.what;
        std::cout << c.what << ": " << error << "\n";
        EXPECT_EQ(error, std::string("the template's import directory is damaged: ") + c.message) << c.what;
        // Damage has to refuse the template as well; it must not count as a table without
        // forbidden libraries.
        EXPECT_FALSE(checkTemplateImports(image, &error)) << c.what;
    }

    // A name that runs to the end of its section's data without a NUL.
    Bytes endless = good;
    PeImage image;
    std::string error;
    // The name starts at RVA 0x11fa, file offset 0x5fa, and its six letters fill .text up to
    // 0x5ff. The file goes on with .rsrc at 0x600, so the reader must stop at the section's end
    // and not at the end of the file.
    uint32_t nameRva = 0x1000 + 0x200 - 6;
    writeU32(endless, text + 12, nameRva);
    memcpy(&endless[text + 0x200 - 6], "KERNEL", 6);
    ASSERT_TRUE(peParse(endless, "t.exe", &image, &error));
    std::vector<std::string> names;
    EXPECT_FALSE(peImportedLibraries(image, &names, &error));
    std::cout << "endless name: " << error << "\n";
    EXPECT_EQ(error, "the template's import directory is damaged: the library name KERNEL... has no end");
}

// Any byte of the directory and its names changed: read within bounds, and
// either passed or refused with one of the two messages.
TEST(TemplateImports, EveryByteOfTheDirectoryChangedIsReadSafely)
{
    Bytes good = imageImporting({"KERNEL32.dll", "ADVAPI32.dll", "msvcrt.dll"});
    int refused = 0, passed = 0;
    // Three libraries take 80 bytes of descriptors and 49 of address tables and names, 129 in all.
    // The 256 bytes tried therefore also cover code bytes after the names, which no import refers
    // to in the unchanged image.
    for (size_t at = 0x400; at < 0x400 + 0x100; at++) {
        for (uint8_t value : {0x00, 0x01, 0x7f, 0xff}) {
            Bytes changed = good;
            changed[at] = value;
            PeImage image;
            std::string error;
            ASSERT_TRUE(peParse(changed, "t.exe", &image, &error));
            if (checkTemplateImports(image, &error)) {
                passed++;
                continue;
            }
            refused++;
            // find() == 0 demands that the message begins with the text, not just that it contains
            // it.
            bool known = error.find("the template imports ") == 0 ||
                         error.find("the template's import directory is damaged: ") == 0;
            EXPECT_TRUE(known) << "byte " << at << " = " << (int)value << ": " << error;
        }
    }
    std::cout << passed << " passed, " << refused << " refused\n";
    // Both counts must be above zero, or the loop would have exercised only one of the two
    // outcomes.
    EXPECT_GT(refused, 0);
    EXPECT_GT(passed, 0);
}
