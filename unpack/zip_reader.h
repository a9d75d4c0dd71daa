// A reader for ZIP archives held in memory, written from the public ZIP format
// description (PKWARE's APPNOTE) over zlib. It offers what the unpacker needs:
// open from memory, count the entries, tell folders from files, read an
// entry's name, extract an entry, close. Entries are visited by index in the
// order of the central directory; nothing is sorted.
//
// Every offset and size read from the archive is checked against the buffer
// before use. Stored and deflated entries are supported, with data
// descriptors (the sizes and CRC then come from the central directory) and
// ZIP64 sizes and offsets. Encrypted entries and other methods are refused.
// Extraction never produces more than an entry's declared size and checks the
// size and CRC-32 of what it produced.
//
// The core has no platform code, so it builds and is fuzzed natively too; the
// one platform-specific operation, writing an entry to a file, is zip_file.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

enum ZipError {
    ZIP_OK = 0,
    ZIP_ERR_NOT_ZIP,        // no end of central directory record
    ZIP_ERR_DIRECTORY,      // the central directory lies outside the buffer or is malformed
    ZIP_ERR_ENTRY_COUNT,    // the entry count does not match the central directory
    ZIP_ERR_MEMORY,         // a table or buffer cannot be allocated
    ZIP_ERR_INDEX,          // no entry with that index
    ZIP_ERR_LOCAL_HEADER,   // the entry's local header or data lies outside the buffer
    ZIP_ERR_ENCRYPTED,      // the entry is encrypted
    ZIP_ERR_METHOD,         // neither stored nor deflated
    ZIP_ERR_DATA,           // the deflate stream is corrupt or ends early
    ZIP_ERR_TOO_LONG,       // the data holds more than the declared size
    ZIP_ERR_SIZE,           // the data holds less than the declared size
    ZIP_ERR_CRC,            // the CRC-32 does not match
    ZIP_ERR_WRITE,          // the destination refused the bytes
    ZIP_ERR_CANCELLED,      // the cancel flag was set while the entry was extracted
};

// The reader record; set it to all zero bytes before zipOpenMemory.
struct ZipReader {
    const unsigned char *data;   // the archive, not owned
    size_t size;
    size_t *entryOffsets;        // offset of each entry's central header, directory order
    size_t entryCount;
    int error;                   // ZipError of the last failed operation
    // Set by another thread to end an extraction between two pieces (null:
    // never). Each thread extracting from one archive uses a copy of the
    // record of its own, so that error is its own too.
    const std::atomic<int> *cancel;
};

// What the central directory says about one entry.
struct ZipEntryInfo {
    unsigned flags;              // general purpose bit flag
    unsigned method;             // 0 stored, 8 deflated
    unsigned dosTime, dosDate;   // modification time, MS-DOS format, local time
    uint32_t crc32;
    uint64_t compressedSize;
    uint64_t uncompressedSize;
    uint64_t localHeaderOffset;
    uint32_t externalAttributes;
    const unsigned char *name;   // not NUL-terminated, inside the archive
    size_t nameLength;
};

// A broken-down DOS time stamp.
struct ZipDateTime {
    int year, month, day;        // 1980.., 1..12, 1..31
    int hour, minute, second;    // 0..23, 0..59, 0..58 (two-second steps)
};

// Receives extracted bytes in order; returns 1 to go on, 0 to stop with ZIP_ERR_WRITE.
typedef int (*ZipWriteFn)(void *context, const unsigned char *bytes, size_t count);

// Opens the archive in data[0..size). 1 on success; 0 when it is not a
// readable ZIP archive (reader->error says why; nothing stays allocated).
int zipOpenMemory(ZipReader *reader, const void *data, size_t size);

size_t zipEntryCount(const ZipReader *reader);

// 1 when the entry is a folder: its name ends with a slash, or its external
// attributes carry the MS-DOS folder bit (0x10). 0 for files and bad indexes.
int zipEntryIsFolder(const ZipReader *reader, size_t index);

// Copies the entry's name into name[0..capacity), cut to capacity - 1 bytes,
// NUL-terminated. Returns the count of bytes copied (without the NUL); 0 with
// name empty for a bad index.
size_t zipEntryName(const ZipReader *reader, size_t index, char *name, size_t capacity);

// 1 and *info filled when the index is valid.
int zipEntryStat(const ZipReader *reader, size_t index, ZipEntryInfo *info);

// Extracts the entry, handing its bytes to write in pieces. 1 when exactly the
// declared size was produced and its CRC-32 matched; 0 otherwise (some bytes
// may have been handed over already, never more than the declared size).
int zipExtract(ZipReader *reader, size_t index, ZipWriteFn write, void *context);

// Releases the reader's table and zeroes the record. 1 on success, 0 when the
// record was not open.
int zipClose(ZipReader *reader);

// 1 with *out filled when date and time form a valid DOS time stamp.
int zipDosDateTime(unsigned dosDate, unsigned dosTime, ZipDateTime *out);
