// Where a runtime archive's entries go below the install folder. Publishers
// may pack the runtime under jre/ themselves, or hand on a vendor's archive
// as it is: one top folder named after the release holding bin/javaw.exe, or
// bin/javaw.exe at the root. The layout is decided from the central directory
// alone, before anything is written; an archive in none of the three forms
// holds no runtime the launcher could start, and is refused.
#pragma once

#include <stddef.h>

#include "unpack/zip_reader.h"

enum ArchiveLayoutKind {
    LAYOUT_NO_RUNTIME = 0,     // no jre/bin/javaw.exe, no T/bin/javaw.exe with T alone at the root, no bin/javaw.exe
    LAYOUT_JRE_AT_ROOT = 1,    // jre/bin/javaw.exe: every entry lands at its own name
    LAYOUT_ONE_TOP_FOLDER = 2, // T/bin/javaw.exe and nothing beside T: T's contents land in jre/
    LAYOUT_BIN_AT_ROOT = 3,    // bin/javaw.exe: every entry lands below jre/
};

struct ArchiveLayout {
    int kind;
    size_t stripLength;  // bytes dropped from the front of every name ("T/" for the second layout)
};

// Decides the layout of an open archive. The first layout wins over the
// others, so an archive packed for the launcher unpacks as it always did.
// Names are compared without regard to case (Windows does so), and a
// backslash counts as a separator as it does when the entry is written.
void decideArchiveLayout(const ZipReader *reader, ArchiveLayout *layout);

// The name an entry lands at, relative to the install folder: "jre/" and the
// name without its stripped front for the vendor layouts, the name itself
// for the first. Writes at most capacity bytes with the NUL; 0 when it does
// not fit.
int layoutEntryName(const ArchiveLayout *layout, const char *name, size_t nameLength, char *out, size_t capacity);
