#pragma once

// Appends folder's jre\bin to the per-user variable QUILL_PATH (built from this
// process's own environment) and announces the change. 1 when the value was
// written, 0 otherwise.
int registerRuntimePath(unsigned int regView, const char *folder);
