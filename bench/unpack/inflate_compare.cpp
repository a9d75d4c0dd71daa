// inflate_compare ARCHIVE [RUNS]: the two ways to inflate an archive's
// entries, on one thread, into memory only (no files), so that the inflaters
// alone are compared: the ZIP reader's own zipExtract (zlib's streaming
// inflate into 256 KiB pieces, CRC-32 over each piece), and libdeflate's
// whole-buffer inflate of each entry into a buffer of its full size, then
// libdeflate's CRC-32 over it. Prints the median time of each over RUNS runs
// and the bytes produced. Benchmark code: it chooses the inflater.
#include "unpack/zip_reader.h"

#include <libdeflate.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace {

double nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int discard(void *context, const unsigned char *, size_t count)
{
    *(uint64_t *)context += count;
    return 1;
}

unsigned readShort(const unsigned char *p) { return p[0] | (p[1] << 8); }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    FILE *in = fopen(argv[1], "rb");
    if (!in) return 1;
    std::vector<unsigned char> archive;
    unsigned char buffer[1 << 16];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) archive.insert(archive.end(), buffer, buffer + got);
    fclose(in);
    ZipReader reader;
    memset(&reader, 0, sizeof reader);
    if (!zipOpenMemory(&reader, archive.data(), archive.size())) return 1;
    size_t count = zipEntryCount(&reader);

    std::vector<double> zlibTimes, deflateTimes;
    uint64_t zlibBytes = 0, deflateBytes = 0, largest = 0;
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
    if (!decompressor) return 1;
    for (int run = 0; run < runs; run++) {
        zlibBytes = 0;
        double start = nowMs();
        for (size_t i = 0; i < count; i++) {
            ZipEntryInfo info;
            if (!zipEntryStat(&reader, i, &info) || info.method != 8) continue;
            if (!zipExtract(&reader, i, discard, &zlibBytes)) return 1;
        }
        zlibTimes.push_back(nowMs() - start);

        deflateBytes = 0;
        start = nowMs();
        for (size_t i = 0; i < count; i++) {
            ZipEntryInfo info;
            if (!zipEntryStat(&reader, i, &info) || info.method != 8) continue;
            const unsigned char *local = archive.data() + info.localHeaderOffset;
            const unsigned char *source = local + 30 + readShort(local + 26) + readShort(local + 28);
            unsigned char *out = (unsigned char *)malloc(info.uncompressedSize ? info.uncompressedSize : 1);
            if (!out) return 1;
            size_t produced = 0;
            if (libdeflate_deflate_decompress(decompressor, source, info.compressedSize, out, info.uncompressedSize,
                                              &produced) != LIBDEFLATE_SUCCESS ||
                produced != info.uncompressedSize || libdeflate_crc32(0, out, produced) != info.crc32)
                return 1;
            deflateBytes += produced;
            largest = std::max<uint64_t>(largest, produced);
            free(out);
        }
        deflateTimes.push_back(nowMs() - start);
    }
    libdeflate_free_decompressor(decompressor);
    zipClose(&reader);
    printf("INFLATE zlib_streaming_ms=%.1f libdeflate_whole_ms=%.1f bytes=%llu/%llu largest_entry=%llu runs=%d\n",
           median(zlibTimes), median(deflateTimes), (unsigned long long)zlibBytes, (unsigned long long)deflateBytes,
           (unsigned long long)largest, runs);
    return zlibBytes == deflateBytes ? 0 : 1;
}
