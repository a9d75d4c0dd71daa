// Files and folders reached without following links (junctions, symbolic
// links, mount points), for a program that may run with more rights than
// whoever made the folders it writes into.
//
// A path is judged by what an open handle says about it, never by a name
// looked up before: it is opened with FILE_FLAG_OPEN_REPARSE_POINT, so that a
// link at its end is opened itself instead of followed, and it counts as a
// link when the handle is a reparse point that stands for another name (a
// junction, a symbolic link, a mount point) or when the handle's final path
// is not the path itself. The second test catches a link further up the path,
// which the system follows whatever the flag, and a Unix symbolic link under
// Wine, which Wine follows even at the end of the path and reports as a
// reparse point only when it leads to a folder.
#pragma once

#include <windows.h>

enum PathKind {
    PATH_MISSING = 0,  // nothing at the path (error: ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND)
    PATH_FOLDER,       // a folder, reached without a link
    PATH_FILE,         // a file, reached without a link
    PATH_LINK,         // a link at the path or along it
    PATH_UNREADABLE,   // something that cannot be opened or judged; error says why
};

// What is at path (absolute or relative), as a PathKind; *error receives the
// system error code of a failed step (0 otherwise).
int plainPathKind(const char *path, DWORD *error);

// What the handle, opened (with FILE_FLAG_OPEN_REPARSE_POINT) at path, is, as
// a PathKind: the handle itself is judged, so whatever the name led to
// before or after, the verdict is about the object this handle holds.
int plainHandleKind(HANDLE handle, const char *path, DWORD *error);

// Creates a new file at path for writing (and deleting), never over something
// that exists and never through a link. The handle on success (*kind
// PATH_FILE); INVALID_HANDLE_VALUE otherwise, with *kind PATH_LINK (a new
// file that turned out to lie behind a link is removed again at once),
// PATH_FOLDER or PATH_FILE (something is in the way) or PATH_UNREADABLE or
// PATH_MISSING (the folder is missing), and *error the system error code.
HANDLE createPlainFile(const char *path, DWORD share, int *kind, DWORD *error);

// Opens the file at path for writing and empties it, or creates it when
// nothing is there. An existing file is used only when it is a plain file
// with no other name (a hard link shares its contents with a file elsewhere):
// anything else is left untouched, and *kind says what was found, as for
// createPlainFile.
HANDLE rewritePlainFile(const char *path, DWORD share, int *kind, DWORD *error);

// Marks the open file for deletion when its handle is closed (it must have
// been opened with DELETE access, as createPlainFile does). 1 on success.
int deleteOnClose(HANDLE file);
