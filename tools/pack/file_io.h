// Whole-file reading and writing for the packer. An output file is written
// under a temporary name beside it and renamed into place, so a failed run
// never leaves a half-written launcher.
#pragma once

#include <string>

#include "tools/pack/bytes.h"

bool readWholeFile(const std::string &path, Bytes *data, std::string *error);

// Writes data to path through a temporary file in the same folder; on failure
// the temporary file is removed and path is left as it was.
bool writeFileAtomically(const std::string &path, const Bytes &data, std::string *error);

// The folder of the running packer executable, with a trailing separator, or
// an empty text when it cannot be found.
std::string packerFolder(const char *argv0);

// The folder part of path, with a trailing separator ("" for a bare name).
std::string folderOf(const std::string &path);

// The file-name part of path (after the last separator).
std::string fileNameOf(const std::string &path);

// True for a path that does not depend on the current folder.
bool isAbsolutePath(const std::string &path);

// True when path names an existing folder (a trailing separator allowed).
bool isFolder(const std::string &path);
