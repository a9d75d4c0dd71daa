#include "unpack/zip_reader.h"

#include <stdlib.h>
#include <string.h>

#include <zlib.h>

namespace {

enum : uint32_t {
    LOCAL_HEADER_SIGNATURE = 0x04034b50,
    CENTRAL_HEADER_SIGNATURE = 0x02014b50,
    END_SIGNATURE = 0x06054b50,
    ZIP64_END_SIGNATURE = 0x06064b50,
    ZIP64_LOCATOR_SIGNATURE = 0x07064b50,
};

enum : size_t {
    LOCAL_HEADER_SIZE = 30,
    CENTRAL_HEADER_SIZE = 46,
    END_RECORD_SIZE = 22,
    ZIP64_END_RECORD_SIZE = 56,
    ZIP64_LOCATOR_SIZE = 20,
    MAX_COMMENT_SIZE = 0xffff,
    ZIP64_EXTRA_ID = 0x0001,
};

enum : unsigned {
    FLAG_ENCRYPTED = 0x0001,
    FLAG_STRONG_ENCRYPTION = 0x0040,
    METHOD_STORED = 0,
    METHOD_DEFLATED = 8,
    DOS_FOLDER_ATTRIBUTE = 0x10,
};

// Output pieces of inflated data; stored data is handed over in pieces of the
// same size straight from the archive.
const size_t PIECE_SIZE = 256 * 1024;
// zlib counts input in unsigned int; larger inputs are fed in slices.
const size_t MAX_INPUT_SLICE = 1u << 30;

unsigned read16(const unsigned char *p)
{
    return (unsigned)p[0] | ((unsigned)p[1] << 8);
}

uint32_t read32(const unsigned char *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint64_t read64(const unsigned char *p)
{
    return (uint64_t)read32(p) | ((uint64_t)read32(p + 4) << 32);
}

// 1 when [offset, offset + length) lies inside a buffer of size bytes.
int fits(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

int fail(ZipReader *reader, ZipError error)
{
    reader->error = error;
    return 0;
}

// Finds the end of central directory record: the last signature whose fixed
// part and comment fit before the end of the buffer. SIZE_MAX when none.
size_t findEndRecord(const unsigned char *data, size_t size)
{
    if (size < END_RECORD_SIZE) return SIZE_MAX;
    size_t lowest = size - END_RECORD_SIZE > MAX_COMMENT_SIZE ? size - END_RECORD_SIZE - MAX_COMMENT_SIZE : 0;
    for (size_t pos = size - END_RECORD_SIZE + 1; pos-- > lowest;) {
        if (read32(data + pos) != END_SIGNATURE) continue;
        size_t commentLength = read16(data + pos + 20);
        if (commentLength <= size - END_RECORD_SIZE - pos) return pos;
    }
    return SIZE_MAX;
}

// Where the central directory lies and how many entries it says it holds.
struct Directory {
    uint64_t offset;
    uint64_t size;
    uint64_t entries;
    size_t end;  // where the records after the directory begin
};

int readDirectoryLocation(ZipReader *reader, Directory *directory)
{
    const unsigned char *data = reader->data;
    size_t endRecord = findEndRecord(data, reader->size);
    if (endRecord == SIZE_MAX) return fail(reader, ZIP_ERR_NOT_ZIP);
    const unsigned char *end = data + endRecord;
    uint64_t entriesHere = read16(end + 8);
    directory->entries = read16(end + 10);
    directory->size = read32(end + 12);
    directory->offset = read32(end + 16);
    directory->end = endRecord;
    if (entriesHere != directory->entries) return fail(reader, ZIP_ERR_ENTRY_COUNT);

    // A ZIP64 locator right before the end record points at the ZIP64 end
    // record, whose 64-bit fields replace the saturated 16- and 32-bit ones.
    if (endRecord >= ZIP64_LOCATOR_SIZE && read32(end - ZIP64_LOCATOR_SIZE) == ZIP64_LOCATOR_SIGNATURE) {
        size_t locator = endRecord - ZIP64_LOCATOR_SIZE;
        uint64_t recordOffset = read64(data + locator + 8);
        if (!fits(recordOffset, ZIP64_END_RECORD_SIZE, locator)) return fail(reader, ZIP_ERR_DIRECTORY);
        const unsigned char *record = data + recordOffset;
        if (read32(record) != ZIP64_END_SIGNATURE) return fail(reader, ZIP_ERR_DIRECTORY);
        uint64_t entries64Here = read64(record + 24);
        uint64_t entries64 = read64(record + 32);
        if (entries64Here != entries64) return fail(reader, ZIP_ERR_ENTRY_COUNT);
        if (directory->entries == 0xffff) directory->entries = entries64;
        if (directory->size == 0xffffffffu) directory->size = read64(record + 40);
        if (directory->offset == 0xffffffffu) directory->offset = read64(record + 48);
        directory->end = (size_t)recordOffset;
    }
    if (!fits(directory->offset, directory->size, directory->end)) return fail(reader, ZIP_ERR_DIRECTORY);
    return 1;
}

// Reads the ZIP64 extended information extra field (ID 0x0001): it holds, in
// this order, each of the four values whose ordinary field is saturated.
int readZip64Extra(const unsigned char *extra, size_t length, ZipEntryInfo *info, unsigned diskStart)
{
    size_t pos = 0;
    while (length - pos >= 4) {
        unsigned id = read16(extra + pos);
        size_t fieldLength = read16(extra + pos + 2);
        pos += 4;
        if (fieldLength > length - pos) return 1;  // a malformed tail ends the walk
        if (id == ZIP64_EXTRA_ID) {
            const unsigned char *field = extra + pos;
            size_t used = 0;
            uint64_t *values[3] = {&info->uncompressedSize, &info->compressedSize, &info->localHeaderOffset};
            for (uint64_t *value : values) {
                if (*value != 0xffffffffu) continue;
                if (fieldLength - used < 8) return 0;
                *value = read64(field + used);
                used += 8;
            }
            if (diskStart == 0xffff && fieldLength - used < 4) return 0;
            return 1;
        }
        pos += fieldLength;
    }
    return 1;
}

// Decodes the central header at offset, which lies inside [0, directoryEnd).
// Returns the header's total length, or 0 when it is malformed.
size_t readCentralHeader(const unsigned char *data, size_t offset, size_t directoryEnd, ZipEntryInfo *info)
{
    if (!fits(offset, CENTRAL_HEADER_SIZE, directoryEnd)) return 0;
    const unsigned char *header = data + offset;
    if (read32(header) != CENTRAL_HEADER_SIGNATURE) return 0;
    size_t nameLength = read16(header + 28);
    size_t extraLength = read16(header + 30);
    size_t commentLength = read16(header + 32);
    size_t total = CENTRAL_HEADER_SIZE + nameLength + extraLength + commentLength;
    if (!fits(offset, total, directoryEnd)) return 0;
    info->flags = read16(header + 8);
    info->method = read16(header + 10);
    info->dosTime = read16(header + 12);
    info->dosDate = read16(header + 14);
    info->crc32 = read32(header + 16);
    info->compressedSize = read32(header + 20);
    info->uncompressedSize = read32(header + 24);
    info->externalAttributes = read32(header + 38);
    info->localHeaderOffset = read32(header + 42);
    info->name = header + CENTRAL_HEADER_SIZE;
    info->nameLength = nameLength;
    if (!readZip64Extra(header + CENTRAL_HEADER_SIZE + nameLength, extraLength, info, read16(header + 34))) return 0;
    return total;
}

int entryInfo(const ZipReader *reader, size_t index, ZipEntryInfo *info)
{
    if (!reader || !reader->data || index >= reader->entryCount) return 0;
    // Every header was checked when the archive was opened.
    return readCentralHeader(reader->data, reader->entryOffsets[index], reader->size, info) != 0;
}

int isCancelled(const ZipReader *reader)
{
    return reader->cancel && reader->cancel->load(std::memory_order_relaxed) != 0;
}

// Hands the stored bytes over after checking their CRC-32, so that nothing is
// written from a damaged stored entry.
int extractStored(ZipReader *reader, const ZipEntryInfo *info, const unsigned char *source, ZipWriteFn write,
                  void *context)
{
    if (info->compressedSize != info->uncompressedSize) return fail(reader, ZIP_ERR_SIZE);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (uint64_t done = 0; done < info->uncompressedSize;) {
        uint64_t slice = info->uncompressedSize - done;
        if (slice > MAX_INPUT_SLICE) slice = MAX_INPUT_SLICE;
        crc = crc32(crc, source + done, (uInt)slice);
        done += slice;
    }
    if (crc != info->crc32) return fail(reader, ZIP_ERR_CRC);
    for (uint64_t done = 0; done < info->uncompressedSize;) {
        uint64_t piece = info->uncompressedSize - done;
        if (piece > PIECE_SIZE) piece = PIECE_SIZE;
        if (isCancelled(reader)) return fail(reader, ZIP_ERR_CANCELLED);
        if (!write(context, source + done, (size_t)piece)) return fail(reader, ZIP_ERR_WRITE);
        done += piece;
    }
    return 1;
}

int extractDeflated(ZipReader *reader, const ZipEntryInfo *info, const unsigned char *source, ZipWriteFn write,
                    void *context)
{
    unsigned char *piece = (unsigned char *)malloc(PIECE_SIZE);
    if (!piece) return fail(reader, ZIP_ERR_MEMORY);
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    // Negative window bits: a raw deflate stream, without zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        free(piece);
        return fail(reader, ZIP_ERR_MEMORY);
    }
    uint64_t inputLeft = info->compressedSize;
    uint64_t produced = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    ZipError error = ZIP_OK;
    stream.next_in = (Bytef *)source;
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            uint64_t slice = inputLeft > MAX_INPUT_SLICE ? MAX_INPUT_SLICE : inputLeft;
            stream.avail_in = (uInt)slice;
            inputLeft -= slice;
        }
        stream.next_out = piece;
        stream.avail_out = (uInt)PIECE_SIZE;
        int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ran out before the stream ended.
            error = ZIP_ERR_DATA;
            break;
        }
        size_t count = PIECE_SIZE - stream.avail_out;
        if (count > info->uncompressedSize - produced) {
            error = ZIP_ERR_TOO_LONG;
            break;
        }
        if (isCancelled(reader)) {
            error = ZIP_ERR_CANCELLED;
            break;
        }
        if (count > 0) {
            crc = crc32(crc, piece, (uInt)count);
            if (!write(context, piece, count)) {
                error = ZIP_ERR_WRITE;
                break;
            }
            produced += count;
        }
        if (status == Z_STREAM_END) break;
    }
    inflateEnd(&stream);
    free(piece);
    if (error != ZIP_OK) return fail(reader, error);
    if (produced != info->uncompressedSize) return fail(reader, ZIP_ERR_SIZE);
    if (crc != info->crc32) return fail(reader, ZIP_ERR_CRC);
    return 1;
}

}  // namespace

int zipOpenMemory(ZipReader *reader, const void *data, size_t size)
{
    if (!reader) return 0;
    memset(reader, 0, sizeof *reader);
    if (!data) return fail(reader, ZIP_ERR_NOT_ZIP);
    reader->data = (const unsigned char *)data;
    reader->size = size;
    Directory directory;
    if (!readDirectoryLocation(reader, &directory)) {
        reader->data = nullptr;
        return 0;
    }
    // Every central header takes at least 46 bytes, which bounds a count that
    // lies before anything is allocated for it.
    if (directory.entries > directory.size / CENTRAL_HEADER_SIZE) {
        reader->data = nullptr;
        return fail(reader, ZIP_ERR_ENTRY_COUNT);
    }
    size_t count = (size_t)directory.entries;
    size_t *offsets = nullptr;
    if (count > 0) {
        offsets = (size_t *)malloc(count * sizeof *offsets);
        if (!offsets) {
            reader->data = nullptr;
            return fail(reader, ZIP_ERR_MEMORY);
        }
    }
    size_t directoryEnd = (size_t)(directory.offset + directory.size);
    size_t pos = (size_t)directory.offset;
    ZipError error = ZIP_OK;
    for (size_t i = 0; i < count; i++) {
        ZipEntryInfo info;
        size_t length = readCentralHeader(reader->data, pos, directoryEnd, &info);
        if (length == 0) {
            // Running out of directory before the count is reached: the count lies.
            error = pos == directoryEnd ? ZIP_ERR_ENTRY_COUNT : ZIP_ERR_DIRECTORY;
            break;
        }
        if (!fits(info.localHeaderOffset, LOCAL_HEADER_SIZE, size)) {
            error = ZIP_ERR_LOCAL_HEADER;
            break;
        }
        offsets[i] = pos;
        pos += length;
    }
    // The headers must fill the directory exactly: a count that claims fewer
    // entries than the directory holds is as false as one that claims more.
    if (error == ZIP_OK && pos != directoryEnd) error = ZIP_ERR_ENTRY_COUNT;
    if (error != ZIP_OK) {
        free(offsets);
        reader->data = nullptr;
        return fail(reader, error);
    }
    reader->entryOffsets = offsets;
    reader->entryCount = count;
    return 1;
}

size_t zipEntryCount(const ZipReader *reader)
{
    return reader && reader->data ? reader->entryCount : 0;
}

int zipEntryIsFolder(const ZipReader *reader, size_t index)
{
    ZipEntryInfo info;
    if (!entryInfo(reader, index, &info)) return 0;
    if (info.nameLength > 0 && info.name[info.nameLength - 1] == '/') return 1;
    return (info.externalAttributes & DOS_FOLDER_ATTRIBUTE) != 0;
}

size_t zipEntryName(const ZipReader *reader, size_t index, char *name, size_t capacity)
{
    if (!name || capacity == 0) return 0;
    name[0] = '\0';
    ZipEntryInfo info;
    if (!entryInfo(reader, index, &info)) return 0;
    size_t length = info.nameLength < capacity - 1 ? info.nameLength : capacity - 1;
    memcpy(name, info.name, length);
    name[length] = '\0';
    return length;
}

int zipEntryStat(const ZipReader *reader, size_t index, ZipEntryInfo *info)
{
    if (!info) return 0;
    return entryInfo(reader, index, info);
}

int zipExtract(ZipReader *reader, size_t index, ZipWriteFn write, void *context)
{
    if (!reader || !write) return 0;
    ZipEntryInfo info;
    if (!entryInfo(reader, index, &info)) return fail(reader, ZIP_ERR_INDEX);
    if (info.flags & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION)) return fail(reader, ZIP_ERR_ENCRYPTED);
    if (info.method != METHOD_STORED && info.method != METHOD_DEFLATED) return fail(reader, ZIP_ERR_METHOD);

    // The local header repeats the name and has its own extra field; the data
    // follows both. Its sizes may be zero (data descriptor) or saturated
    // (ZIP64): the central directory's values are the ones used.
    const unsigned char *local = reader->data + info.localHeaderOffset;
    if (read32(local) != LOCAL_HEADER_SIGNATURE) return fail(reader, ZIP_ERR_LOCAL_HEADER);
    if (read16(local + 6) & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION)) return fail(reader, ZIP_ERR_ENCRYPTED);
    uint64_t dataOffset = info.localHeaderOffset + LOCAL_HEADER_SIZE + read16(local + 26) + read16(local + 28);
    if (!fits(dataOffset, info.compressedSize, reader->size)) return fail(reader, ZIP_ERR_LOCAL_HEADER);
    const unsigned char *source = reader->data + dataOffset;
    if (info.method == METHOD_STORED) return extractStored(reader, &info, source, write, context);
    return extractDeflated(reader, &info, source, write, context);
}

int zipClose(ZipReader *reader)
{
    if (!reader || !reader->data) return 0;
    free(reader->entryOffsets);
    memset(reader, 0, sizeof *reader);
    return 1;
}

int zipDosDateTime(unsigned dosDate, unsigned dosTime, ZipDateTime *out)
{
    ZipDateTime t;
    t.year = 1980 + (int)((dosDate >> 9) & 0x7f);
    t.month = (int)((dosDate >> 5) & 0x0f);
    t.day = (int)(dosDate & 0x1f);
    t.hour = (int)((dosTime >> 11) & 0x1f);
    t.minute = (int)((dosTime >> 5) & 0x3f);
    t.second = (int)(dosTime & 0x1f) * 2;
    static const int monthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > monthDays[t.month - 1]) return 0;
    int leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    if (t.month == 2 && t.day == 29 && !leap) return 0;
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return 0;
    if (out) *out = t;
    return 1;
}
