// QUILL_PATH, the per-user list of installed runtimes' bin folders (";"
// between folders) that later runs search: the installer copy's
// registration, and the launcher's own after the installer copy succeeded.
#pragma once

#include <stddef.h>

// Appends folder's jre\bin to the per-user variable QUILL_PATH (built from this
// process's own environment) and announces the change. 1 when the value was
// written, 0 otherwise.
int registerRuntimePath(unsigned int regView, const char *folder);

// Appends to value (a QUILL_PATH text in capacity bytes) a ";" when it is not
// empty, then binFolder. 0 when it does not fit; value is then unchanged.
int appendQuillPathEntry(char *value, size_t capacity, const char *binFolder);

// 1 when one of value's entries is binFolder, compared without regard to
// letter case or backslashes at the end.
int quillPathHolds(const char *value, const char *binFolder);

// For the user at the keyboard, after an installer copy (which may have run
// as another user, an administrator) succeeded: reads this user's QUILL_PATH
// from HKEY_CURRENT_USER\Environment (the registry, not this process's
// environment, which predates the install) and, when binFolder is not in it
// yet, appends it and announces the change; a REG_EXPAND_SZ value keeps its
// type. 1 when the value holds binFolder afterwards, 0 after a logged failure.
int recordRuntimeForUser(unsigned int regView, const char *binFolder);
