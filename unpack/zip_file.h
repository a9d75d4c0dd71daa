// The ZIP reader's one platform-specific operation: an entry written to a
// file. Implemented by zip_file_win.cpp on Windows (and by a POSIX version in
// the native tests).
#pragma once

#include <stddef.h>

#include "unpack/zip_reader.h"

// Extracts the entry into the file at path: created new (nothing may be at
// the path, and no link is followed), written in full, then given the entry's
// modification time. On failure the incomplete file is removed.
int zipExtractToFile(ZipReader *reader, size_t index, const char *path);
