// zip_extract_native ARCHIVE DEST: the ZIP reader's native extraction, for
// comparison with Info-ZIP unzip on the same archive. Reads the archive into
// memory (as the installer holds the download), makes the folder entries,
// then extracts every file entry below DEST. Exit status 0 on success.
#include "unpack/zip_file.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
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
    if (argc != 3) {
        fprintf(stderr, "usage: zip_extract_native ARCHIVE DEST\n");
        return 2;
    }
    FILE *in = fopen(argv[1], "rb");
    if (!in) return 1;
    std::vector<unsigned char> archive;
    unsigned char buffer[1 << 16];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) archive.insert(archive.end(), buffer, buffer + got);
    fclose(in);

    ZipReader reader;
    memset(&reader, 0, sizeof reader);
    if (!zipOpenMemory(&reader, archive.data(), archive.size())) {
        fprintf(stderr, "open failed: error %d\n", reader.error);
        return 1;
    }
    std::string dest = std::string(argv[2]) + "/";
    size_t count = zipEntryCount(&reader);
    char name[1024];
    for (int pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i < count; i++) {
            int isFolder = zipEntryIsFolder(&reader, i);
            if (isFolder != (pass == 0)) continue;
            zipEntryName(&reader, i, name, sizeof name);
            std::string path = dest + name;
            if (!makeParents(path)) return 1;
            if (isFolder) continue;
            if (!zipExtractToFile(&reader, i, path.c_str())) {
                fprintf(stderr, "%s: error %d\n", name, reader.error);
                return 1;
            }
        }
    }
    zipClose(&reader);
    return 0;
}
