// zip_extract_native ARCHIVE DEST [THREADS]: the ZIP reader's native
// extraction, for comparison with Info-ZIP unzip on the same archive. Maps
// the archive into memory (as the installer holds the download), makes every
// entry's folders, then extracts the file entries below DEST with THREADS
// threads (default: the processor count, at most 8), each taking the next
// entry not yet taken, the largest first, as the installer's pool does. Exit status 0 on success.
#include "unpack/zip_file.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

static int makeParents(std::string path)
{
    for (size_t i = 1; i < path.size(); i++) {
        if (path[i] != '/') continue;
        path[i] = '\0';
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return 0;
        path[i] = '/';
    }
    return 1;
}

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: zip_extract_native ARCHIVE DEST [THREADS]\n");
        return 2;
    }
    // The archive is mapped, not read: the installer unpacks the download
    // from the memory it was received into, so reading the file (a copy of
    // 140 MB into a buffer first, some 230 ms of the whole run) is no part of
    // the work measured. The pages come from the page cache as the threads
    // reach them.
    int in = open(argv[1], O_RDONLY);
    if (in < 0) return 1;
    struct stat status;
    if (fstat(in, &status) != 0 || status.st_size <= 0) return 1;
    size_t archiveSize = (size_t)status.st_size;
    void *archive = mmap(nullptr, archiveSize, PROT_READ, MAP_PRIVATE, in, 0);
    close(in);
    if (archive == MAP_FAILED) return 1;

    ZipReader reader;
    memset(&reader, 0, sizeof reader);
    if (!zipOpenMemory(&reader, archive, archiveSize)) {
        fprintf(stderr, "open failed: error %d\n", reader.error);
        return 1;
    }
    std::string dest = std::string(argv[2]) + "/";
    size_t count = zipEntryCount(&reader);
    char name[1024];
    // Folders first, on one thread: every file's folders exist before the
    // pool starts, whether the archive names them or not.
    for (size_t i = 0; i < count; i++) {
        zipEntryName(&reader, i, name, sizeof name);
        if (!makeParents(dest + name)) return 1;
    }
    int threads = argc == 4 ? atoi(argv[3]) : (int)std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    if (threads < 1 || threads > 64) return 2;
    std::vector<size_t> order;
    std::vector<uint64_t> sizes(count);
    for (size_t i = 0; i < count; i++) {
        ZipEntryInfo info;
        if (zipEntryIsFolder(&reader, i) || !zipEntryStat(&reader, i, &info)) continue;
        sizes[i] = info.uncompressedSize;
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });
    std::atomic<size_t> next(0);
    std::atomic<int> failed(0);
    auto work = [&]() {
        ZipReader own = reader;
        char entryName[1024];
        for (size_t place; !failed.load() && (place = next.fetch_add(1)) < order.size();) {
            size_t i = order[place];
            zipEntryName(&own, i, entryName, sizeof entryName);
            if (!zipExtractToFile(&own, i, (dest + entryName).c_str())) {
                fprintf(stderr, "%s: error %d\n", entryName, own.error);
                failed.store(1);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; t++) pool.emplace_back(work);
    work();
    for (std::thread &t : pool) t.join();
    zipClose(&reader);
    munmap(archive, archiveSize);
    return failed.load() ? 1 : 0;
}
