// Heap strings for the folders and file paths that discovery forms.
#pragma once

#include <stddef.h>

// A new heap string of the first headLength characters of head followed by
// tail; null when the size overflows or the allocation fails.
char *joinPath(const char *head, size_t headLength, const char *tail);
