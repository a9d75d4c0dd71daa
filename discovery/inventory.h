// The list of installed Java runtimes found by discovery: the version model,
// the candidate slot in which a runtime under examination is assembled, the
// merging of runtimes found twice, and the order (highest version first).
#pragma once

struct JreEntry {
    int major;
    int minor;
    double patch;
    char *javawDir;  // folder holding javaw.exe; owned by the list once committed
};

struct JreList {
    JreEntry *entries;
    int count;     // entries 0 .. count - 1 belong to the list
    int capacity;  // always greater than count: entries[count] is the candidate slot
};

extern JreList jreList;
