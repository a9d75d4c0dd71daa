/*
 * Assembles a two-section PE32 file in a zero-filled buffer. The resource section is built first
 * because its size decides the file's size; headers, section table, code pattern and resources
 * follow. The import directory goes in last, since it overwrites the start of the code pattern.
 */
#include "test_image.h"

#include <string.h>

// The cast keeps the value modulo 256: index 36 gives 255 and index 37 gives 262 - 256 = 6. The
// pattern repeats after 256 bytes.
uint8_t testCodeByte(size_t i)
{
    return (uint8_t)(i * 7 + 3);
}

static void putSection(Bytes &b, int index, const char *name, uint32_t vsize, uint32_t va, uint32_t rsize,
                       uint32_t roff, uint32_t characteristics)
{
    // Section headers are 40 bytes each. The name is copied without its NUL and may have at most 8
    // characters; the zeroed buffer supplies the padding.
    size_t h = TEST_SECTIONS + 40 * (size_t)index;
    memcpy(&b[h], name, strlen(name));
    writeU32(b, h + 8, vsize);
    writeU32(b, h + 12, va);
    writeU32(b, h + 16, rsize);
    writeU32(b, h + 20, roff);
    writeU32(b, h + 36, characteristics);
}

// The import directory at the start of .text: one descriptor per library
// and a terminating one of zeros, then per library a one-entry address table
// (just its terminator) and the name. Returns the directory's size.
static uint32_t putImports(Bytes &b, size_t textRaw, const std::vector<std::string> &libraries)
{
    // For KERNEL32.dll and msvcrt.dll the table takes 60 bytes, so the first address table is at
    // 60, its name at 64, the second address table at 77 and its name at 81. Everything must fit
    // in .text's 0x200 bytes, because .rsrc follows directly.
    uint32_t tableSize = (uint32_t)(TEST_IMPORT_DESCRIPTOR * (libraries.size() + 1));
    uint32_t next = tableSize;  // offset in .text of the next address table or name
    for (size_t i = 0; i < libraries.size(); i++) {
        size_t descriptor = textRaw + TEST_IMPORT_DESCRIPTOR * i;
        memset(&b[descriptor], 0, TEST_IMPORT_DESCRIPTOR);
        writeU32(b, descriptor + 16, TEST_IMPORTS_RVA + next);  // FirstThunk
        writeU32(b, textRaw + next, 0);
        next += 4;
        writeU32(b, descriptor + 12, TEST_IMPORTS_RVA + next);  // Name
        memcpy(&b[textRaw + next], libraries[i].c_str(), libraries[i].size() + 1);
        next += (uint32_t)libraries[i].size() + 1;
    }
    // The code pattern is already here, so the terminating descriptor has to be cleared
    // explicitly.
    memset(&b[textRaw + TEST_IMPORT_DESCRIPTOR * libraries.size()], 0, TEST_IMPORT_DESCRIPTOR);
    return tableSize;
}

Bytes makeTestImage(const ResourceList &resources, const TestImageLayout &layout)
{
    Bytes rsrc;
    std::string error;
    buildResourceSection(resources, 0x2000, &rsrc, &error);
    // An empty resource section still gets one 0x200-byte block in the file.
    uint32_t rsrcRaw = (uint32_t)alignUp(rsrc.size() ? rsrc.size() : 1, 0x200);

    Bytes b(layout.firstRawOffset + 0x200 + rsrcRaw, 0);
    b[0] = 'M';
    b[1] = 'Z';
    writeU32(b, 0x3c, TEST_PE_OFFSET);
    memcpy(&b[TEST_PE_OFFSET], "PE\0\0", 4);
    writeU16(b, TEST_COFF + 0, 0x14c);
    writeU16(b, TEST_COFF + 2, 2);
    writeU16(b, TEST_COFF + 16, 224);
    writeU16(b, TEST_COFF + 18, 0x0102);
    size_t o = TEST_OPTIONAL;
    writeU16(b, o + 0, 0x10b);
    writeU32(b, o + 4, 0x200);                // SizeOfCode
    writeU32(b, o + 8, rsrcRaw);              // SizeOfInitializedData
    writeU32(b, o + 16, 0x1000);              // entry point
    writeU32(b, o + 28, 0x400000);            // ImageBase
    writeU32(b, o + 32, 0x1000);              // SectionAlignment
    writeU32(b, o + 36, 0x200);               // FileAlignment
    writeU32(b, o + 56, (uint32_t)alignUp(0x2000 + rsrc.size(), 0x1000));  // SizeOfImage
    writeU32(b, o + 60, layout.sizeOfHeaders);
    writeU16(b, o + 68, 2);                   // GUI
    writeU32(b, o + 92, 16);
    writeU32(b, o + 96 + 8 * 2, rsrc.empty() ? 0 : 0x2000);
    writeU32(b, o + 96 + 8 * 2 + 4, (uint32_t)rsrc.size());
    putSection(b, 0, ".text", 0x200, 0x1000, 0x200, layout.firstRawOffset, 0x60000020);
    putSection(b, 1, ".rsrc", (uint32_t)rsrc.size(), 0x2000, rsrcRaw, layout.firstRawOffset + 0x200, 0x40000040);
    for (size_t i = 0; i < 0x200; i++) b[layout.firstRawOffset + i] = testCodeByte(i);
    std::copy(rsrc.begin(), rsrc.end(), b.begin() + layout.firstRawOffset + 0x200);
    // Without libraries, directory entry 1 stays zero and the code pattern stays whole.
    if (!layout.imports.empty()) {
        uint32_t size = putImports(b, layout.firstRawOffset, layout.imports);
        writeU32(b, o + 96 + 8 * 1, TEST_IMPORTS_RVA);
        writeU32(b, o + 96 + 8 * 1 + 4, size);
    }
    return b;
}
