// Test helper: builds ZIP archives in memory, well-formed or deliberately
// broken in one chosen field, for the reader's native tests and the
// unpacker's unit tests. Test code only.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <zlib.h>

namespace zipbuild {

// Turns a description of an archive into the bytes of a ZIP file. build() writes a local header
// and data for each entry into one string while the matching central records grow in a second; it
// then appends that directory, the optional ZIP64 records and the end record. Offsets come from
// the length of the output so far, so the order of the appends is part of the result. Overrides
// change the numbers written in headers and leave the data bytes as they are. The small helpers
// below the builder make usual entries and repeatable contents.
struct Entry {
    std::string name;
    std::string data;
    unsigned method = 8;            // 0 stored, 8 deflated, anything else as given
    unsigned flags = 0;             // general purpose bits (bit 3 is set by descriptor)
    bool descriptor = false;        // sizes and CRC after the data; zero in the local header
    bool zip64 = false;             // sizes and offset through the ZIP64 extra field
    uint32_t externalAttributes = 0;
    // Seconds are kept in units of two, so 56 is written as 28 and the whole value is 0x645c.
    unsigned dosTime = (12 << 11) | (34 << 5) | (56 / 2);        // 12:34:56
    unsigned dosDate = ((2021 - 1980) << 9) | (6 << 5) | 15;      // 2021-06-15
    // Deliberate faults: values written instead of the true ones.
    bool overrideCrc = false;
    // Used only when its flag is set, so 0 can be forced as well; the same holds for the other
    // overrides.
    uint32_t crc = 0;
    bool overrideUncompressedSize = false;
    uint64_t uncompressedSize = 0;
    bool overrideCompressedSize = false;
    uint64_t compressedSize = 0;
    bool overrideLocalOffset = false;
    uint64_t localOffset = 0;
    // An empty string counts as not set. The compressed size follows these bytes, while CRC and
    // uncompressed size still come from data.
    std::string rawCompressed;      // when set, used as the entry's data bytes as they are
};

struct Archive {
    std::vector<Entry> entries;
    bool zip64End = false;          // ZIP64 end record and locator, saturated end record
    // Counted in the offsets, because the output starts with it.
    std::string prefix;             // bytes before the first local header
    std::string comment;
    bool overrideEntryCount = false;
    uint64_t entryCount = 0;
    bool overrideDirectoryOffset = false;
    uint64_t directoryOffset = 0;
    bool overrideDirectorySize = false;
    uint64_t directorySize = 0;
};

// Low byte first, as ZIP wants it; bits above 16 are dropped.
inline void put16(std::string &out, unsigned value)
{
    out += (char)(value & 0xff);
    out += (char)((value >> 8) & 0xff);
}

// Low half first: 0x04034b50 comes out as 50 4b 03 04, the letters PK and two marker bytes.
inline void put32(std::string &out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

inline void put64(std::string &out, uint64_t value)
{
    put32(out, (uint32_t)value);
    put32(out, (uint32_t)(value >> 32));
}

inline std::string deflateRaw(const std::string &data, int level = 6)
{
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    // Negative window bits give a raw deflate stream, without the zlib header and checksum, which
    // is what method 8 holds.
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that one call with Z_FINISH can write the whole stream.
    std::string out(deflateBound(&stream, data.size()) + 16, '\0');
    stream.next_in = (Bytef *)data.data();
    stream.avail_in = (uInt)data.size();
    stream.next_out = (Bytef *)&out[0];
    stream.avail_out = (uInt)out.size();
    deflate(&stream, Z_FINISH);
    // Cut to the real length while the stream state that holds total_out still exists.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline uint32_t crcOf(const std::string &data)
{
    return (uint32_t)crc32(crc32(0L, Z_NULL, 0), (const Bytef *)data.data(), (uInt)data.size());
}

inline std::string build(const Archive &archive)
{
    std::string out = archive.prefix;
    std::string directory;
    for (const Entry &e : archive.entries) {
        // Raw bytes win over the method. Only method 8 compresses; with any other number the data
        // goes in unchanged.
        std::string stored = !e.rawCompressed.empty() ? e.rawCompressed
                             : e.method == 8          ? deflateRaw(e.data)
                                                      : e.data;
        uint32_t crc = e.overrideCrc ? e.crc : crcOf(e.data);
        uint64_t usize = e.overrideUncompressedSize ? e.uncompressedSize : e.data.size();
        uint64_t csize = e.overrideCompressedSize ? e.compressedSize : stored.size();
        // Taken before the header is appended, so it points at the header's signature.
        uint64_t offset = e.overrideLocalOffset ? e.localOffset : out.size();
        unsigned flags = e.flags | (e.descriptor ? 0x0008 : 0);

        std::string zip64Extra;
        if (e.zip64) {
            put16(zip64Extra, 0x0001);
            // Three values of 8 bytes, in this fixed order; each stands for a field saturated in
            // the central record.
            put16(zip64Extra, 24);
            put64(zip64Extra, usize);
            put64(zip64Extra, csize);
            put64(zip64Extra, offset);
        }
        std::string localExtra;
        if (e.zip64) {
            put16(localExtra, 0x0001);
            // Only the two sizes, 16 bytes: a local header has no offset field to replace.
            put16(localExtra, 16);
            put64(localExtra, e.descriptor ? 0 : usize);
            put64(localExtra, e.descriptor ? 0 : csize);
        }

        put32(out, 0x04034b50);
        put16(out, e.zip64 ? 45 : 20);
        put16(out, flags);
        put16(out, e.method);
        put16(out, e.dosTime);
        put16(out, e.dosDate);
        put32(out, e.descriptor ? 0 : crc);
        // With ZIP64 the fields stay saturated even for a descriptor; the zeros are then in the
        // extra field.
        put32(out, e.zip64 ? 0xffffffffu : (e.descriptor ? 0 : (uint32_t)csize));
        put32(out, e.zip64 ? 0xffffffffu : (e.descriptor ? 0 : (uint32_t)usize));
        put16(out, (unsigned)e.name.size());
        put16(out, (unsigned)localExtra.size());
        out += e.name;
        out += localExtra;
        out += stored;
        if (e.descriptor) {
            put32(out, 0x08074b50);
            put32(out, crc);
            if (e.zip64) {
                // Compressed size first, the reverse of the extra field's order.
                put64(out, csize);
                put64(out, usize);
            } else {
                put32(out, (uint32_t)csize);
                put32(out, (uint32_t)usize);
            }
        }

        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 45);  // made on Unix, version 4.5
        put16(directory, e.zip64 ? 45 : 20);
        put16(directory, flags);
        put16(directory, e.method);
        put16(directory, e.dosTime);
        put16(directory, e.dosDate);
        // The central record carries CRC and sizes even when the local header has zeros for a
        // descriptor.
        put32(directory, crc);
        put32(directory, e.zip64 ? 0xffffffffu : (uint32_t)csize);
        put32(directory, e.zip64 ? 0xffffffffu : (uint32_t)usize);
        put16(directory, (unsigned)e.name.size());
        put16(directory, (unsigned)zip64Extra.size());
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, e.externalAttributes);
        put32(directory, e.zip64 ? 0xffffffffu : (uint32_t)offset);
        directory += e.name;
        directory += zip64Extra;
    }

    // Must be read before the directory is appended, or it would point at the directory's end.
    uint64_t directoryOffset = archive.overrideDirectoryOffset ? archive.directoryOffset : out.size();
    uint64_t directorySize = archive.overrideDirectorySize ? archive.directorySize : directory.size();
    uint64_t count = archive.overrideEntryCount ? archive.entryCount : archive.entries.size();
    out += directory;
    if (archive.zip64End) {
        uint64_t recordOffset = out.size();
        put32(out, 0x06064b50);
        // Length of the rest of the record, without signature and this field: 2 + 2 + 4 + 4 + 4 *
        // 8 = 44.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, directorySize);
        put64(out, directoryOffset);
        put32(out, 0x07064b50);
        put32(out, 0);
        // The locator leads back to the ZIP64 record, whose start was noted before its signature
        // was written.
        put64(out, recordOffset);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // Saturated values send a reader to the ZIP64 record. Otherwise the count is cut to 16 bits.
    put16(out, archive.zip64End ? 0xffff : (unsigned)count);
    put16(out, archive.zip64End ? 0xffff : (unsigned)count);
    put32(out, archive.zip64End ? 0xffffffffu : (uint32_t)directorySize);
    put32(out, archive.zip64End ? 0xffffffffu : (uint32_t)directoryOffset);
    put16(out, (unsigned)archive.comment.size());
    out += archive.comment;
    return out;
}

// Shorthands for the usual entries.
inline Entry folder(const std::string &name)
{
    Entry e;
    e.name = name;
    e.method = 0;
    // The Unix mode of a directory in the high half, the DOS directory bit in the low one.
    e.externalAttributes = (040755u << 16) | 0x10;
    return e;
}

inline Entry file(const std::string &name, const std::string &data, unsigned method = 8)
{
    Entry e;
    e.name = name;
    e.data = data;
    e.method = method;
    e.externalAttributes = 0100644u << 16;
    return e;
}

inline std::string archiveOf(const std::vector<Entry> &entries)
{
    Archive archive;
    archive.entries = entries;
    return build(archive);
}

// Text that compresses well, of the given length.
inline std::string compressible(size_t length)
{
    std::string out;
    out.reserve(length);
    // Adds whole lines until the length is reached or passed; the resize below cuts the surplus.
    for (size_t i = 0; out.size() < length; i++) out += "line " + std::to_string(i % 1000) + " of the runtime's files\n";
    out.resize(length);
    return out;
}

// Bytes that do not compress, from a fixed seed.
inline std::string noise(size_t length, uint32_t seed = 12345)
{
    std::string out(length, '\0');
    for (size_t i = 0; i < length; i++) {
        // Wraps modulo 2^32, so a given seed yields the same bytes on each run.
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the low bits of such a generator repeat after short periods.
        out[i] = (char)(seed >> 16);
    }
    return out;
}

}  // namespace zipbuild
