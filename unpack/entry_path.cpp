/*
 * Turns an archive entry's stored name into the path it is written to: the name is copied out,
 * checked component by component, then placed by the layout behind the destination folder.
 */
#include "unpack/entry_path.h"

#include <string.h>

#include "common/file_names.h"
#include "common/text.h"
#include "unpack/unzipper.h"

int nameIsSafe(const char *name)
{
    if (name[0] == '/' || name[0] == '\\') return 0;
    if (strchr(name, ':')) return 0;
    for (const char *component = name;;) {
        size_t length = strcspn(component, "/\\");
        // "a/../b" yields "a", then "..", and is refused here; "..a" has length 3 and passes this
        // test.
        if (length == 2 && component[0] == '.' && component[1] == '.') return 0;
        if (isReservedDeviceName(component, length) || endsWithDotOrBlank(component, length)) return 0;
        if (component[length] == '\0') return 1;
        component += length + 1;
    }
}

int buildEntryPath(const ZipReader *reader, const ArchiveLayout *layout, int index, char *path, char *name)
{
    const UnzipState &state = unzipState;
    ZipEntryInfo info;
    name[0] = '\0';
    if (!zipEntryStat(reader, (size_t)index, &info)) return 0;
    const char *whole = reinterpret_cast<const char *>(info.name);
    size_t length = textCutLength(whole, info.nameLength, UZ_ENTRY_NAME_CAPACITY - 1);
    // Filled before the checks below, so that the caller can still log a refused entry by name.
    memcpy(name, whole, length);
    name[length] = '\0';
    if (length < info.nameLength) return 0;
    if (!nameIsSafe(name)) return 0;
    // Only bytes from baseLen on are rewritten, so one buffer serves entry after entry.
    char *entryPart = path + state.baseLen;
    if (!layoutEntryName(layout, name, length, entryPart, (size_t)(UZ_DEST_PATH_CAPACITY - state.baseLen))) return 0;
    for (char *c = entryPart; *c; c++) {
        if (*c == '/') *c = '\\';
    }
    return 1;
}

