// A small PE32 program made in memory for the packer's tests: headers, a
// code section of known bytes and a resource section holding the given
// resources, laid out as a linker would.
#pragma once

#include <string>
#include <vector>

#include "tools/pack/bytes.h"
#include "tools/pack/resource_set.h"

struct TestImageLayout {
    uint32_t sizeOfHeaders = 0x400;
    uint32_t firstRawOffset = 0x400;  // where .text's bytes start in the file
    // With libraries named, the import directory (descriptors, then each one's
    // empty address table and its name) takes the start of .text, at RVA 0x1000.
    std::vector<std::string> imports;
};

// Where the import directory of a test image starts, and the size of one descriptor.
enum { TEST_IMPORTS_RVA = 0x1000, TEST_IMPORT_DESCRIPTOR = 20 };

// Offsets used by the tests.
enum { TEST_PE_OFFSET = 0x40, TEST_COFF = 0x44, TEST_OPTIONAL = 0x58, TEST_SECTIONS = 0x58 + 224 };

Bytes makeTestImage(const ResourceList &resources, const TestImageLayout &layout = TestImageLayout());

// The fixed pattern of the test image's code section.
uint8_t testCodeByte(size_t i);
