// zipExtractToFile for the build machine (Linux), so that the reader can be
// tested and measured natively: the same contract as the Windows version.
#include "unpack/zip_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

int writeToDescriptor(void *context, const unsigned char *bytes, size_t count)
{
    int fd = *(int *)context;
    while (count > 0) {
        ssize_t written = write(fd, bytes, count);
        if (written <= 0) return 0;
        bytes += written;
        count -= (size_t)written;
    }
    return 1;
}

// DOS time stamps are local time: mktime applies the local time zone.
int entryTime(const ZipEntryInfo *info, struct timespec *out)
{
    ZipDateTime t;
    if (!zipDosDateTime(info->dosDate, info->dosTime, &t)) return 0;
    struct tm local = {};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;
    time_t seconds = mktime(&local);
    if (seconds == (time_t)-1) return 0;
    out->tv_sec = seconds;
    out->tv_nsec = 0;
    return 1;
}

}  // namespace

int zipExtractToFile(ZipReader *reader, size_t index, const char *path)
{
    ZipEntryInfo info;
    if (!reader || !path || !zipEntryStat(reader, index, &info)) {
        if (reader) reader->error = ZIP_ERR_INDEX;
        return 0;
    }
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        reader->error = ZIP_ERR_WRITE;
        return 0;
    }
    int ok = zipExtract(reader, index, writeToDescriptor, &fd);
    struct timespec times[2];
    if (ok && entryTime(&info, &times[1])) {
        times[0] = times[1];
        futimens(fd, times);
    }
    if (close(fd) != 0 && ok) {
        reader->error = ZIP_ERR_WRITE;
        ok = 0;
    }
    if (!ok) unlink(path);
    return ok;
}
