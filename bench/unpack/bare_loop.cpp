// bare_unzip ARCHIVE FOLDER: reads ARCHIVE into memory and extracts it below
// FOLDER with nothing but the ZIP reader and makeDirs, in the unpacker's
// order (folder entries, then file entries). Prints "BARE MS <milliseconds>"
// for the extraction alone, measured like uzdriver's figure.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/make_dirs.h"
#include "unpack/zip_file.h"

// Returns a malloc'ed block, or null when the file cannot be opened or memory runs out. The size
// set is the count of bytes really read, so a failed read leaves it short of the file's length.
static unsigned char *readArchive(const char *path, size_t *size)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER length;
    GetFileSizeEx(file, &length);
    // The extra byte keeps the request above zero for an empty file, as malloc(0) may return null.
    unsigned char *data = (unsigned char *)malloc((size_t)length.QuadPart + 1);
    DWORD done = 0;
    while (data && done < (DWORD)length.QuadPart) {
        DWORD got = 0;
        // One call may deliver less than asked for, so reading goes on behind the bytes already
        // there.
        if (!ReadFile(file, data + done, (DWORD)length.QuadPart - done, &got, nullptr) || got == 0) break;
        done += got;
    }
    CloseHandle(file);
    *size = done;
    return data;
}

int main(int argc, char **argv)
{
    if (argc != 3) return 2;
    size_t size = 0;
    unsigned char *archive = readArchive(argv[1], &size);
    if (!archive) return 2;
    static char path[32768];
    size_t base = strlen(argv[2]);
    memcpy(path, argv[2], base);
    // From here on base is the index just behind the separator: for "C:\out" it goes from 6 to 7,
    // and entry names are written from there.
    path[base++] = '\\';

    LARGE_INTEGER frequency, started, ended;
    QueryPerformanceFrequency(&frequency);
    // The archive is in memory by now, so reading it is not in the figure.
    QueryPerformanceCounter(&started);
    ZipReader reader;
    memset(&reader, 0, sizeof reader);
    path[base] = '\0';
    // With path ended at base, this makes the target folder itself before any entry.
    if (!makeDirs(path) || !zipOpenMemory(&reader, archive, size)) return 1;
    size_t count = zipEntryCount(&reader);
    // Pass 0 takes the folder entries and pass 1 the file entries, so a file's listed folder
    // exists before the file is written.
    for (int pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i < count; i++) {
            int isFolder = zipEntryIsFolder(&reader, i);
            if (isFolder != (pass == 0)) continue;
            zipEntryName(&reader, i, path + base, 1024);
            // ZIP names separate folders with '/': "lib/a.txt" becomes "lib\a.txt".
            for (char *c = path + base; *c; c++) {
                if (*c == '/') *c = '\\';
            }
            if (isFolder ? !makeDirs(path) : !zipExtractToFile(&reader, i, path)) {
                printf("BARE FAILED %s\n", path);
                return 1;
            }
        }
    }
    zipClose(&reader);
    QueryPerformanceCounter(&ended);
    printf("BARE MS %.1f\n", (ended.QuadPart - started.QuadPart) * 1000.0 / frequency.QuadPart);
    return 0;
}
