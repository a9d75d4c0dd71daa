// libFuzzer target for the ZIP reader: any bytes are opened as an archive and
// every entry is looked at and extracted into memory. AddressSanitizer catches
// reads outside the buffer; the sink traps when an entry hands over more than
// its declared size.
#include "unpack/zip_reader.h"

#include <stdint.h>
#include <string.h>

namespace {

struct CountingSink {
    uint64_t received;
    uint64_t declared;
};

int countBytes(void *context, const unsigned char *bytes, size_t count)
{
    CountingSink *sink = static_cast<CountingSink *>(context);
    // Touch the bytes so that a bad pointer shows.
    volatile unsigned char first = count ? bytes[0] : 0;
    volatile unsigned char last = count ? bytes[count - 1] : 0;
    (void)first;
    (void)last;
    sink->received += count;
    if (sink->received > sink->declared) __builtin_trap();
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZipReader reader;
    memset(&reader, 0, sizeof reader);
    if (!zipOpenMemory(&reader, data, size)) return 0;
    size_t count = zipEntryCount(&reader);
    for (size_t i = 0; i < count && i < 256; i++) {
        char shortName[8];
        char name[1024];
        zipEntryName(&reader, i, shortName, sizeof shortName);
        size_t length = zipEntryName(&reader, i, name, sizeof name);
        if (length >= sizeof name || strlen(name) > length) __builtin_trap();
        zipEntryIsFolder(&reader, i);
        ZipEntryInfo info;
        if (!zipEntryStat(&reader, i, &info)) __builtin_trap();
        CountingSink sink = {0, info.uncompressedSize};
        int ok = zipExtract(&reader, i, countBytes, &sink);
        if (ok && sink.received != info.uncompressedSize) __builtin_trap();
    }
    if (!zipClose(&reader)) __builtin_trap();
    return 0;
}
