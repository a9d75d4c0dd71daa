/*
 * Parses a 32-bit PE program held in memory and edits its bytes so that a new resource section can
 * go at the end. peParse must succeed first: it checks the headers and fills in the offsets and
 * section list that the other functions rely on. The list mirrors the section table in the file
 * bytes, so adding or dropping a section changes both. The edits go in order: peRemovePackedParts
 * clears what an earlier run added, peAppendResourceSection adds the new section, and
 * peUpdateChecksum comes after the last change to the bytes.
 */
#include "tools/pack/pe_image.h"

#include <stdio.h>
#include <string.h>

// Fills the fixed 8-byte name field of a section header, padded with zeros. peRemovePackedParts
// finds an earlier run's section by these exact bytes, so after a change here it would no longer
// recognise files packed under the old name.
const char packSectionName[8] = {'.', 'q', 'u', 'i', 'l', 'l', 0, 0};

// Offsets inside the COFF file header and the PE32 optional header.
enum {
    COFF_MACHINE = 0,
    COFF_SECTION_COUNT = 2,
    COFF_SYMBOL_TABLE = 8,
    COFF_OPTIONAL_SIZE = 16,
    COFF_CHARACTERISTICS = 18,
    COFF_HEADER_SIZE = 20,
    OPT_MAGIC = 0,
    OPT_SIZE_OF_INITIALIZED_DATA = 8,
    OPT_SECTION_ALIGNMENT = 32,
    OPT_FILE_ALIGNMENT = 36,
    OPT_SIZE_OF_IMAGE = 56,
    OPT_SIZE_OF_HEADERS = 60,
    OPT_CHECKSUM = 64,
    OPT_SUBSYSTEM = 68,
    OPT_DIRECTORY_COUNT = 92,
    OPT_DIRECTORIES = 96,
    SECTION_HEADER_SIZE = 40,
    IMPORT_DESCRIPTOR_SIZE = 20,
    IMPORT_NAME = 12,
    IMPORT_FIRST_THUNK = 16,
};

static const uint16_t machineI386 = 0x14c;
static const uint16_t magicPe32 = 0x10b;
static const uint16_t magicPe32Plus = 0x20b;
static const uint16_t fileExecutable = 0x0002;
static const uint16_t fileDll = 0x2000;
static const uint32_t sectionInitializedData = 0x00000040;
static const uint32_t sectionMemRead = 0x40000000;
// The largest file the packer writes: well inside what the loader maps.
static const uint64_t largestImage = 0x7FFF0000u;

static bool isPowerOfTwo(uint32_t v)
{
    // v & (v - 1) clears the lowest set bit, so nothing is left when there was just one: 0x1000 &
    // 0x0FFF is 0. Zero would pass that test too and is ruled out first.
    return v != 0 && (v & (v - 1)) == 0;
}

static std::string hex(uint32_t v)
{
    char text[16];
    snprintf(text, sizeof text, "0x%x", v);
    return text;
}

// Returns false so that a check in peParse can report and leave in one statement.
static bool fail(std::string *error, const std::string &what, const std::string &why)
{
    *error = what + " is not a PE32 launcher template: " + why;
    return false;
}

static uint32_t sectionEnd(const PeSection &s)
{
    // A virtual size of 0 means the section takes up its raw size in memory.
    return s.virtualAddress + (s.virtualSize ? s.virtualSize : s.rawSize);
}

// The end of the last section's raw data: where the packer's section goes.
static uint64_t rawDataEnd(const PeImage &image)
{
    uint64_t end = image.sizeOfHeaders;
    for (const PeSection &s : image.sections) {
        // Sections without raw data are skipped, as their file offset means nothing. The sum is
        // made in 64 bits because two 32-bit values can pass 4 GB.
        if (s.rawSize > 0 && (uint64_t)s.rawOffset + s.rawSize > end) end = (uint64_t)s.rawOffset + s.rawSize;
    }
    return end;
}

// Each check makes the reads after it valid, so their order matters. The image is filled in along
// the way and is only partly set when this returns false.
bool peParse(Bytes file, const std::string &what, PeImage *image, std::string *error)
{
    // Takes over the buffer of the by-value parameter, which avoids a second copy of the file.
    image->file.swap(file);
    const Bytes &b = image->file;
    // The 64 bytes also cover the 4-byte PE offset read at 0x3c (60 + 4).
    if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') return fail(error, what, "no MZ header");
    uint32_t peOffset = readU32(b, 0x3c);
    // Covers the signature and the whole COFF header at once, so the COFF fields below need no
    // bounds checks of their own.
    if (!inBounds(b.size(), peOffset, 4 + COFF_HEADER_SIZE) || memcmp(&b[peOffset], "PE\0\0", 4) != 0)
        return fail(error, what, "no PE signature");
    size_t coff = peOffset + 4;
    image->fileHeaderOffset = coff;
    uint16_t machine = readU16(b, coff + COFF_MACHINE);
    if (machine != machineI386) return fail(error, what, "not an x86 (32-bit) program, machine " + hex(machine));
    uint16_t characteristics = readU16(b, coff + COFF_CHARACTERISTICS);
    if (!(characteristics & fileExecutable) || (characteristics & fileDll))
        return fail(error, what, "not an executable program");
    uint16_t optionalSize = readU16(b, coff + COFF_OPTIONAL_SIZE);
    size_t opt = coff + COFF_HEADER_SIZE;
    image->optionalOffset = opt;
    if (optionalSize < OPT_DIRECTORIES || !inBounds(b.size(), opt, optionalSize))
        return fail(error, what, "optional header too short");
    uint16_t magic = readU16(b, opt + OPT_MAGIC);
    if (magic == magicPe32Plus) return fail(error, what, "it is a 64-bit (PE32+) program");
    if (magic != magicPe32) return fail(error, what, "unknown optional header magic " + hex(magic));
    image->directoryCount = readU32(b, opt + OPT_DIRECTORY_COUNT);
    // The certificate entry must exist, which also guarantees the import and resource entries, as
    // they have lower indexes. The table must fit in the optional header: the usual 16 entries
    // need 96 + 8 * 16 = 224 bytes.
    if (image->directoryCount <= PE_DIR_CERTIFICATE ||
        (uint64_t)OPT_DIRECTORIES + 8ull * image->directoryCount > optionalSize)
        return fail(error, what, "too few data directories");
    image->sectionAlignment = readU32(b, opt + OPT_SECTION_ALIGNMENT);
    image->fileAlignment = readU32(b, opt + OPT_FILE_ALIGNMENT);
    image->sizeOfHeaders = readU32(b, opt + OPT_SIZE_OF_HEADERS);
    image->subsystem = readU16(b, opt + OPT_SUBSYSTEM);
    if (!isPowerOfTwo(image->sectionAlignment) || !isPowerOfTwo(image->fileAlignment))
        return fail(error, what, "bad section or file alignment");
    if (image->sizeOfHeaders > b.size()) return fail(error, what, "headers larger than the file");

    uint16_t count = readU16(b, coff + COFF_SECTION_COUNT);
    image->sectionTableOffset = opt + optionalSize;
    if (count == 0) return fail(error, what, "no sections");
    // sizeOfHeaders is already known to lie within the file, so a table inside it can be read
    // without further checks.
    if ((uint64_t)image->sectionTableOffset + (uint64_t)SECTION_HEADER_SIZE * count > image->sizeOfHeaders)
        return fail(error, what, "section table outside the headers");
    image->sections.clear();
    for (uint16_t i = 0; i < count; i++) {
        size_t h = image->sectionTableOffset + (size_t)SECTION_HEADER_SIZE * i;
        PeSection s;
        memcpy(s.name, &b[h], 8);
        // An 8-character name fills its field with no terminator, so the ninth byte is added to
        // make it a C string.
        s.name[8] = '\0';
        s.virtualSize = readU32(b, h + 8);
        s.virtualAddress = readU32(b, h + 12);
        s.rawSize = readU32(b, h + 16);
        s.rawOffset = readU32(b, h + 20);
        s.characteristics = readU32(b, h + 36);
        if (s.rawSize > 0 && !inBounds(b.size(), s.rawOffset, s.rawSize))
            return fail(error, what, std::string("section ") + s.name + " lies outside the file");
        // Keeps the sections in ascending address order without overlap.
        if (i > 0 && s.virtualAddress < sectionEnd(image->sections.back()))
            return fail(error, what, std::string("section ") + s.name + " overlaps the one before it");
        image->sections.push_back(s);
    }
    return true;
}

void peGetDirectory(const PeImage &image, int index, uint32_t *rva, uint32_t *size)
{
    // The index is not checked here; peParse only guarantees entries up to PE_DIR_CERTIFICATE.
    size_t at = image.optionalOffset + OPT_DIRECTORIES + 8 * (size_t)index;
    *rva = readU32(image.file, at);
    *size = readU32(image.file, at + 4);
}

static void setDirectory(PeImage *image, int index, uint32_t rva, uint32_t size)
{
    size_t at = image->optionalOffset + OPT_DIRECTORIES + 8 * (size_t)index;
    writeU32(image->file, at, rva);
    writeU32(image->file, at + 4, size);
}

bool peRvaToOffset(const PeImage &image, uint32_t rva, uint32_t length, size_t *offset)
{
    for (const PeSection &s : image.sections) {
        // The whole range must lie in one section's raw data; memory past rawSize has no bytes in
        // the file. With a section at 0x1000 and rawSize 0x200, 20 bytes at 0x11F0 fail, since
        // 0x1F0 + 20 = 0x204.
        if (rva >= s.virtualAddress && (uint64_t)rva - s.virtualAddress + length <= s.rawSize) {
            *offset = (size_t)s.rawOffset + (rva - s.virtualAddress);
            return true;
        }
    }
    return false;
}

// The bytes of the section data that hold rva, up to the end of that data.
static bool sectionBytesAt(const PeImage &image, uint32_t rva, size_t *offset, size_t *available)
{
    // Unlike peRvaToOffset this needs no length, which suits a string whose end is still to be
    // found.
    for (const PeSection &s : image.sections) {
        if (rva >= s.virtualAddress && (uint64_t)rva - s.virtualAddress < s.rawSize) {
            *offset = (size_t)s.rawOffset + (rva - s.virtualAddress);
            *available = (size_t)s.rawOffset + s.rawSize - *offset;
            return true;
        }
    }
    return false;
}

static bool importsDamaged(std::string *error, const std::string &why)
{
    *error = "the template's import directory is damaged: " + why;
    return false;
}

// A name as it can be shown in a message: bytes outside printable ASCII as \xNN.
static std::string printableName(const uint8_t *bytes, size_t length)
{
    std::string shown;
    for (size_t i = 0; i < length; i++) {
        // The backslash is escaped as well, so a literal "\x41" in a name can't be mistaken for an
        // escaped byte.
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '\\') {
            shown += (char)bytes[i];
        } else {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02x", bytes[i]);
            shown += escaped;
        }
    }
    return shown;
}

bool peImportedLibraries(const PeImage &image, std::vector<std::string> *names, std::string *error)
{
    // More libraries than any program imports: a table that long is not one.
    const size_t mostLibraries = 4096;
    // The longest library name looked at; the loader's own limit is MAX_PATH.
    const size_t longestName = 260;
    names->clear();
    uint32_t rva, size;
    peGetDirectory(image, PE_DIR_IMPORT, &rva, &size);
    // No import directory is not an error: the list is just empty.
    if (rva == 0) return true;
    const Bytes &b = image.file;
    // Counted in 64 bits so that a table running past 4 GB is caught by the check below instead of
    // wrapping round to low addresses.
    for (uint64_t at = rva;; at += IMPORT_DESCRIPTOR_SIZE) {
        size_t offset;
        if (at > UINT32_MAX || !peRvaToOffset(image, (uint32_t)at, IMPORT_DESCRIPTOR_SIZE, &offset))
            return importsDamaged(error, "its table runs outside the sections (at " + hex((uint32_t)at) + ")");
        uint32_t nameRva = readU32(b, offset + IMPORT_NAME);
        // A descriptor without a name or without a first thunk ends the table.
        if (nameRva == 0 || readU32(b, offset + IMPORT_FIRST_THUNK) == 0) return true;
        if (names->size() == mostLibraries)
            return importsDamaged(error, "more than " + std::to_string(mostLibraries) + " libraries");
        size_t nameOffset, available;
        if (!sectionBytesAt(image, nameRva, &nameOffset, &available))
            return importsDamaged(error, "a library name lies outside the sections (at " + hex(nameRva) + ")");
        const uint8_t *name = &b[nameOffset];
        // The search for the terminator stays within both the section's data and the limit. As the
        // zero must be among the 260 bytes, the longest name accepted has 259 characters.
        size_t limit = available < longestName ? available : longestName;
        const void *end = memchr(name, 0, limit);
        if (!end) return importsDamaged(error, "the library name " + printableName(name, limit) + "... has no end");
        names->push_back(printableName(name, (size_t)((const uint8_t *)end - name)));
    }
}

static void addToInitializedData(PeImage *image, int64_t delta)
{
    size_t at = image->optionalOffset + OPT_SIZE_OF_INITIALIZED_DATA;
    // The sum is signed because peRemovePackedParts passes a negative delta.
    writeU32(image->file, at, (uint32_t)((int64_t)readU32(image->file, at) + delta));
}

// The signature goes first because it lies behind the sections, then the packer's own section,
// then zero padding. The resource directory and the image size still describe the old layout
// afterwards, until peAppendResourceSection sets them.
bool peRemovePackedParts(PeImage *image, std::string *error)
{
    Bytes &b = image->file;
    uint32_t certOffset, certSize;
    peGetDirectory(*image, PE_DIR_CERTIFICATE, &certOffset, &certSize);
    if (certSize != 0) {
        // The certificate table is addressed by file offset and sits at the end.
        if (!inBounds(b.size(), certOffset, certSize) || alignUp((uint64_t)certOffset + certSize, 8) < b.size()) {
            *error = "the template's signature is not at the end of the file";
            return false;
        }
        b.resize(certOffset);
        setDirectory(image, PE_DIR_CERTIFICATE, 0, 0);
    }

    const PeSection &last = image->sections.back();
    // Only the last section is considered, so no gap can open between the others, and one section
    // must remain.
    if (image->sections.size() > 1 && memcmp(last.name, packSectionName, 8) == 0) {
        size_t header = image->sectionTableOffset + SECTION_HEADER_SIZE * (image->sections.size() - 1);
        if (last.rawSize > 0) b.resize(last.rawOffset);
        addToInitializedData(image, -(int64_t)last.rawSize);
        // peAppendResourceSection takes this slot again and insists that it is all zeros.
        memset(&b[header], 0, SECTION_HEADER_SIZE);
        // last refers to the element removed here and must not be read after this.
        image->sections.pop_back();
        writeU16(b, image->fileHeaderOffset + COFF_SECTION_COUNT, (uint16_t)image->sections.size());
    }

    // Whatever follows the last section (a symbol table, an appended payload)
    // would end up in the middle of the file.
    uint64_t end = rawDataEnd(*image);
    // Zeros are taken as padding and cut off below; any other byte is refused.
    for (uint64_t i = end; i < b.size(); i++) {
        if (b[i] != 0) {
            char text[96];
            snprintf(text, sizeof text, "the template has %llu bytes after its last section (strip it first)",
                     (unsigned long long)(b.size() - end));
            *error = text;
            return false;
        }
    }
    b.resize(end);
    return true;
}

uint32_t peNextSectionRva(const PeImage &image)
{
    uint64_t end = 0;
    for (const PeSection &s : image.sections) {
        if (sectionEnd(s) > end) end = sectionEnd(s);
    }
    // For example, a last section at 0x5000 with a virtual size of 0x1234 ends at 0x6234, which
    // gives 0x7000 with an alignment of 0x1000.
    return (uint32_t)alignUp(end, image.sectionAlignment);
}

// All checks come before the first write, so a failure leaves the image as it was.
bool peAppendResourceSection(PeImage *image, const Bytes &data, std::string *error)
{
    Bytes &b = image->file;
    size_t header = image->sectionTableOffset + SECTION_HEADER_SIZE * image->sections.size();
    // Finds where the first section data starts, since the new header must end before it. Data can
    // begin below sizeOfHeaders, so the lower of the two counts.
    uint64_t firstRaw = image->sizeOfHeaders;
    for (const PeSection &s : image->sections) {
        if (s.rawSize > 0 && s.rawOffset < firstRaw) firstRaw = s.rawOffset;
    }
    bool roomForHeader = header + SECTION_HEADER_SIZE <= firstRaw && image->sections.size() < 0xFFFF;
    for (size_t i = header; roomForHeader && i < header + SECTION_HEADER_SIZE; i++) {
        // A byte that isn't zero may belong to something else stored behind the section table, so
        // it is not overwritten.
        if (b[i] != 0) roomForHeader = false;
    }
    if (!roomForHeader) {
        *error = "the template has no free room for another section header";
        return false;
    }

    uint32_t rva = peNextSectionRva(*image);
    uint64_t rawOffset = alignUp(rawDataEnd(*image), image->fileAlignment);
    // The raw size is padded while the virtual size stays exact: 0x1234 bytes of data with a file
    // alignment of 0x200 take 0x1400 bytes in the file.
    uint64_t rawSize = alignUp(data.size(), image->fileAlignment);
    uint64_t imageSize = alignUp((uint64_t)rva + data.size(), image->sectionAlignment);
    if (rawOffset + rawSize > largestImage || imageSize > largestImage) {
        *error = "the launcher would be larger than 2 GB";
        return false;
    }

    b.reserve(rawOffset + rawSize);
    // Pads up to the aligned offset. This would also cut off anything stored beyond it, which is
    // why peRemovePackedParts has to run first.
    b.resize(rawOffset, 0);
    b.insert(b.end(), data.begin(), data.end());
    b.resize(rawOffset + rawSize, 0);

    PeSection s;
    memcpy(s.name, packSectionName, 8);
    s.name[8] = '\0';
    s.virtualSize = (uint32_t)data.size();
    s.virtualAddress = rva;
    s.rawSize = (uint32_t)rawSize;
    s.rawOffset = (uint32_t)rawOffset;
    s.characteristics = sectionInitializedData | sectionMemRead;
    memcpy(&b[header], packSectionName, 8);
    writeU32(b, header + 8, s.virtualSize);
    writeU32(b, header + 12, s.virtualAddress);
    writeU32(b, header + 16, s.rawSize);
    writeU32(b, header + 20, s.rawOffset);
    // The fields from 24 to 35 (relocations and line numbers) are not written: the slot was
    // checked to be zero, which is right for them.
    writeU32(b, header + 36, s.characteristics);
    image->sections.push_back(s);
    writeU16(b, image->fileHeaderOffset + COFF_SECTION_COUNT, (uint16_t)image->sections.size());

    addToInitializedData(image, (int64_t)rawSize);
    // The new section has the highest address, so its aligned end is the size of the whole image.
    writeU32(b, image->optionalOffset + OPT_SIZE_OF_IMAGE, (uint32_t)imageSize);
    setDirectory(image, PE_DIR_RESOURCE, rva, (uint32_t)data.size());
    return true;
}

uint32_t peComputeChecksum(const Bytes &file, size_t checksumOffset)
{
    // The PE checksum: the file's 16-bit words added with end-around carry
    // (the checksum field itself left out), folded to 16 bits, plus the file
    // length. A 64-bit total cannot overflow for any file under 2^48 bytes,
    // and folding it at the end gives the same value as folding every step.
    size_t n = file.size();
    const uint8_t *p = file.data();
    uint64_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2) sum += (uint32_t)p[i] | ((uint32_t)p[i + 1] << 8);
    if (n % 2 != 0) sum += p[n - 1];
    // The loop added the field as two 16-bit words, so for an even offset subtracting them has the
    // effect of skipping it. The fold then repeats until no carry is left: 0x2FFFF becomes 0xFFFF
    // + 2 = 0x10001, and then 1 + 1 = 2.
    if (checksumOffset + 4 <= n) sum -= (uint64_t)readU16(file, checksumOffset) + readU16(file, checksumOffset + 2);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return (uint32_t)(sum + n);
}

// Any later change to the file bytes makes the stored value stale, so this has to be the last
// edit. The old checksum need not be cleared first, as the sum leaves that field out.
void peUpdateChecksum(PeImage *image)
{
    size_t at = image->optionalOffset + OPT_CHECKSUM;
    writeU32(image->file, at, peComputeChecksum(image->file, at));
}
