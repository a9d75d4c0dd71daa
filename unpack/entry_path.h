// The path below the install folder that an archive entry is written to.
#pragma once

#include "unpack/archive_layout.h"
#include "unpack/zip_reader.h"

// A name that could lead outside the destination folder, or that Windows
// would not take as written, is refused: a leading slash or backslash (the
// drive's root), a colon (a drive, or a stream of a file), a ".." component
// between separators of either kind or at either end, a reserved device name
// (CON, NUL, COM1, ... with or without an extension: it would open the
// device), and a component ending in a dot or a blank (Windows drops them, so
// "jre." would write into "jre").
int nameIsSafe(const char *name);

// Puts the entry's path, where the layout puts it, into path after the
// destination folder (path holds unzipState's folder already, baseLen bytes,
// in a buffer of UZ_DEST_PATH_CAPACITY), with backslashes for slashes; name
// (UZ_ENTRY_NAME_CAPACITY bytes) receives the entry's name, for a name
// longer than that buffer its first 1023 bytes or less, cut at a character
// boundary, for the log. 0 when the name is refused or the path would not
// fit. A name longer than the name buffer is refused, never used cut.
int buildEntryPath(const ZipReader *reader, const ArchiveLayout *layout, int index, char *path, char *name);
