#pragma once

// Creates every missing folder along a backslash-separated path up to its last
// backslash; folders that exist are accepted. 1 on success; 0 after a failure,
// with "Mkdir failed: <prefix>" logged and path left cut at that prefix.
int makeDirs(char *path);
