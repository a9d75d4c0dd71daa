// The reader's one platform-specific operation on Windows: an entry written to
// a file with the entry's modification time.
#include "unpack/zip_file.h"

#include <windows.h>

#include "common/plain_path.h"

namespace {

int writeToHandle(void *context, const unsigned char *bytes, size_t count)
{
    HANDLE file = (HANDLE)context;
    while (count > 0) {
        DWORD piece = count > 0x40000000u ? 0x40000000u : (DWORD)count;
        DWORD written = 0;
        if (!WriteFile(file, bytes, piece, &written, nullptr) || written == 0) return 0;
        bytes += written;
        count -= written;
    }
    return 1;
}

// The archive holds local time; the file system wants UTC. The conversion
// uses the time zone's rules for that date (daylight saving included).
int entryFileTime(const ZipEntryInfo *info, FILETIME *fileTime)
{
    ZipDateTime t;
    if (!zipDosDateTime(info->dosDate, info->dosTime, &t)) return 0;
    SYSTEMTIME local = {};
    local.wYear = (WORD)t.year;
    local.wMonth = (WORD)t.month;
    local.wDay = (WORD)t.day;
    local.wHour = (WORD)t.hour;
    local.wMinute = (WORD)t.minute;
    local.wSecond = (WORD)t.second;
    SYSTEMTIME utc;
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc)) return 0;
    return SystemTimeToFileTime(&utc, fileTime) != 0;
}

}  // namespace

int zipExtractToFile(ZipReader *reader, size_t index, const char *path)
{
    ZipEntryInfo info;
    if (!reader || !path || !zipEntryStat(reader, index, &info)) {
        if (reader) reader->error = ZIP_ERR_INDEX;
        return 0;
    }
    // A new file, never one that exists, and never through a link: the
    // unpacker has removed a plain file at the path already.
    int kind = PATH_MISSING;
    DWORD error = 0;
    HANDLE file = createPlainFile(path, 0, &kind, &error);
    if (file == INVALID_HANDLE_VALUE) {
        reader->error = ZIP_ERR_WRITE;
        return 0;
    }
    int ok = zipExtract(reader, index, writeToHandle, (void *)file);
    // An entry without a valid time stamp keeps the time of writing, as a
    // file system that cannot take the time would leave it.
    FILETIME modified;
    if (ok && entryFileTime(&info, &modified)) SetFileTime(file, nullptr, nullptr, &modified);
    // A file that failed its checks is not left looking complete: it goes
    // when its handle is closed (by its handle, not by a name that could
    // have been swapped for a link meanwhile).
    if (!ok) deleteOnClose(file);
    if (!CloseHandle(file) && ok) {
        reader->error = ZIP_ERR_WRITE;
        ok = 0;
        DeleteFileA(path);
    }
    return ok;
}
