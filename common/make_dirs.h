#pragma once

#include <stddef.h>

// Creates every missing folder along a backslash-separated path up to its last
// backslash; folders that exist are accepted. 1 on success; 0 after a failure,
// with "Mkdir failed: <prefix>" logged and path left cut at that prefix.
int makeDirs(char *path);

enum MakeDirsStatus {
    MAKE_DIRS_FAILED = 0,  // a folder cannot be made, or a file is in the way
    MAKE_DIRS_OK = 1,
    MAKE_DIRS_LINK = 2,    // a link is on the path
};

// makeDirs for a program that must not be led elsewhere. The deepest folder
// of the path that exists is judged by plainPathKind (common/plain_path.h),
// whose look at the final path covers every folder above it too; then each
// missing folder below it is made and judged in turn. A link, whether it
// existed already or appeared in the place of a folder just made, ends the
// walk: MAKE_DIRS_LINK with "<prefix> is a link (reparse point) and is not
// followed!" logged for the first folder from the top that is one;
// MAKE_DIRS_FAILED with "Mkdir failed: <prefix>" for anything else in the way.
// The path is left cut at that prefix in both cases.
int makeDirsWithoutLinks(char *path);

// The length of the longest prefix of path that ends with a backslash and
// names an existing folder (0 when none does): what makeDirs would not make.
size_t existingFolderLength(const char *path);

// Undoes what a makeDirs of path made when the work it was made for failed:
// removes the folders of path below its first keepLength characters, the
// deepest first, each only when it is empty ("Removed the empty folder ..."
// logged). Stops at the first that cannot be removed: not empty, not there,
// or not ours to remove.
void removeEmptyFoldersBelow(const char *path, size_t keepLength);
