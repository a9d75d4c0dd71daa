// Where an installed runtime's programs lie below its install folder: a
// runtime archive holds the runtime below a top-level folder jre, so javaw.exe
// ends up in <folder>\jre\bin.
#pragma once

#include <stddef.h>

// Appends "jre\bin" to the text in folder (capacity bytes), with a backslash
// before it unless the text already ends with one. 0 when it does not fit;
// folder is then unchanged.
int appendRuntimeBinFolder(char *folder, size_t capacity);
