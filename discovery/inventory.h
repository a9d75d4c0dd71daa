// The list of installed Java runtimes found by discovery: the version model,
// the candidate slot in which a runtime under examination is assembled, the
// merging of runtimes found twice, and the order (highest version first).
#pragma once

enum { JRE_VERSION_TEXT_CAPACITY = 64 };

// What a runtime's javaw.exe was built for, and what this Windows itself runs
// on. x86 and x64 carry their bit counts, which the log and the messages have
// always printed ("32-bit", "64-bit"); ARM64 carries its PE machine number.
enum JreMachine {
    JRE_MACHINE_UNKNOWN = 0,
    JRE_MACHINE_X86 = 32,
    JRE_MACHINE_X64 = 64,
    JRE_MACHINE_ARM64 = 0xaa64,
};

// The third field of a version, as Java numbers it: the number before an
// underscore and the update after it. 1.8.0_251 has micro 0 and update 251,
// 11.0.20 micro 20 and update 0. Both order as numbers.
struct JrePatch {
    int micro;
    int update;
};

struct JreEntry {
    int major;
    int minor;
    JrePatch patch;
    char *javawDir;  // folder holding javaw.exe; owned by the list once committed
    // The version as it was found (1.8.0_392), for the log: the parsed text up
    // to its first line break, without surrounding blanks, cut to fit.
    char version[JRE_VERSION_TEXT_CAPACITY];
    // What javaw.exe was built for (a JreMachine), read from its PE header
    // when the runtime was found (javaw_bitness.h).
    int machine;
    // 1 for the runtime shipped beside the program (the bundled source).
    int bundled;
};

struct JreList {
    JreEntry *entries;
    int count;     // entries 0 .. count - 1 belong to the list
    int capacity;  // always greater than count: entries[count] is the candidate slot
};

extern JreList jreList;

// The machine as the log and the messages name it: "64-bit", "32-bit",
// "ARM64" or "bitness unknown".
const char *jreMachineText(int machine);

// Sets the list up empty: count 0, capacity 1, the candidate slot allocated.
// An earlier list is not released (its strings may still be in use). 0 when
// the slot cannot be allocated; the list is then left with no slots at all
// (entries null, capacity 0) and no source may add to it.
int jreListInit();

// The candidate slot, entries[count]; null when the list has no slots.
JreEntry *jreCandidate();

// Parses a version text (changed in place) into the candidate slot: fields at
// dots, runs of dots counting as one; field one and two are whole integers;
// field three is its leading number (micro) and, after an underscore right
// behind it, the number that follows (update): "0_251" gives 0 and 251, "2"
// gives 2 and 0, "1+10" 1 and 0. 1 when at least two fields were read, or
// when the text is exactly one integer field, which stands for that major
// with minor 0 and patch 0 (Java 9 and later print "17" and "21" for the
// first release of a line). 0 otherwise; the slot may then hold a major.
// The slot's version text is the text as given (see JreEntry).
int jreParseVersion(char *text);

// Negative when a ranks before b (a has the higher version), positive when
// after, 0 for equal versions: major, minor, micro, then update, each as a
// number, so 1.8.0_45 < 1.8.0_251 and 11.0.2 < 11.0.20.
int jreCompare(const JreEntry &a, const JreEntry &b);

// 1 when no entry has the candidate's javawDir (byte for byte). Otherwise 0,
// after raising that entry's version to the candidate's when that is higher.
int jreCheckDuplicate();

// Adds the candidate slot to the list, growing the array by doubling so that
// a candidate slot exists again. 1 when added (the list owns javawDir now);
// 0 when the array could not grow: the candidate is skipped with a log line,
// the list is unchanged and the caller still owns javawDir.
int jreCommit();

// Sorts entries 0 .. count - 1 in jreCompare order, highest version first.
void jreSort();
