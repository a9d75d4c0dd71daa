// A PE32 program held in memory, as laid out by the PE/COFF format: the
// headers the packer reads (and the names in the import directory), and the
// few fields it changes (one section of its own at the end, the resource and
// certificate directory entries, SizeOfImage, SizeOfInitializedData, the
// checksum). Section contents are never changed.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pack/bytes.h"

// The name of the section that holds the resources the packer writes.
extern const char packSectionName[8];

struct PeSection {
    char name[9];  // NUL-terminated copy of the 8-byte name
    uint32_t virtualSize;
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
    uint32_t characteristics;
};

struct PeImage {
    Bytes file;
    size_t fileHeaderOffset;    // the COFF file header, after "PE\0\0"
    size_t optionalOffset;      // the PE32 optional header
    size_t sectionTableOffset;  // the first section header
    uint32_t sectionAlignment;
    uint32_t fileAlignment;
    uint32_t sizeOfHeaders;
    uint32_t directoryCount;
    uint16_t subsystem;         // PE_SUBSYSTEM_GUI or PE_SUBSYSTEM_CONSOLE for a launcher
    std::vector<PeSection> sections;
};

enum PeSubsystem { PE_SUBSYSTEM_GUI = 2, PE_SUBSYSTEM_CONSOLE = 3 };

enum PeDirectory { PE_DIR_IMPORT = 1, PE_DIR_RESOURCE = 2, PE_DIR_CERTIFICATE = 4 };

// Checks that file is a PE32 (32-bit x86) program and reads its headers.
// what names the file in messages.
bool peParse(Bytes file, const std::string &what, PeImage *image, std::string *error);

void peGetDirectory(const PeImage &image, int index, uint32_t *rva, uint32_t *size);

// The file offset of [rva, rva + length) when it lies in one section's raw data.
bool peRvaToOffset(const PeImage &image, uint32_t rva, uint32_t length, size_t *offset);

// The names of the libraries that the import directory names, in its order,
// read as the loader reads them: descriptor after descriptor up to the first
// without a name or without an address table. An image without an import
// directory imports nothing. A byte of a name outside printable ASCII (or a
// backslash) is given as \xNN. False with a message when the directory or a
// name lies outside the sections' data or a name has no end there.
bool peImportedLibraries(const PeImage &image, std::vector<std::string> *names, std::string *error);

// Removes an Authenticode signature (it no longer matches once the file
// changes) and a resource section written by an earlier packing, so that
// repacking replaces resources rather than stacking sections.
bool peRemovePackedParts(PeImage *image, std::string *error);

// The relative virtual address the next appended section will get.
uint32_t peNextSectionRva(const PeImage &image);

// Appends data as the packer's resource section at peNextSectionRva() and
// points the resource directory entry at it.
bool peAppendResourceSection(PeImage *image, const Bytes &data, std::string *error);

// Recomputes the optional header's checksum over the whole file.
void peUpdateChecksum(PeImage *image);
uint32_t peComputeChecksum(const Bytes &file, size_t checksumOffset);
