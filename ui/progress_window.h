#pragma once

// Runs the installer's progress window: download, verify against
// archiveSha256 (64 lower-case hex digits), unpack, record, Launch. 1 when the
// user pressed Launch (installFolder then holds the runtime's bin folder), 0
// otherwise.
int runProgressWindow(const char *name, char *installFolder, const char *host, const char *path,
                      unsigned int regView, const char *archiveSha256);
