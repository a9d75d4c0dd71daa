// The text of an option file, without Win32: the check of the file as a
// whole, its lines one by one, and which options a line may give. One JVM
// option per line; blank lines and lines starting with # say nothing. And
// who may own the machine's file.
#pragma once

#include <stddef.h>

// A longer file is not read at all: an option file is a few lines by hand.
enum { OPTION_FILE_MAX_BYTES = 64 * 1024 };

// 1 when the size bytes are UTF-8 text with no NUL in them; else 0, with the
// number of the line (from 1) that holds the first byte that is not in
// *badLine.
int isOptionFileText(const char *bytes, size_t size, int *badLine);

// A walk over the lines of a file's bytes: LF or CR LF ends a line, a UTF-8
// byte-order mark at the start is skipped.
struct OptionLines {
    const char *bytes;
    size_t size;
    size_t offset;
    int number;  // of the line last given, from 1
};

void startOptionLines(OptionLines *lines, const char *bytes, size_t size);

// The next line, without the blanks, tabs and carriage returns at either of
// its ends, in *text (not NUL-terminated) and *length. 0 after the last.
int nextOptionLine(OptionLines *lines, const char **text, size_t *length);

// 1 for a line that says nothing: empty (once trimmed) or a comment (#).
int isQuietOptionLine(const char *text, size_t length);

enum OptionVerdict {
    OPTION_TAKEN = 0,
    OPTION_NO_DASH,                  // does not start with -
    OPTION_REPLACES_APPLICATION,     // -jar, -cp, -classpath, --class-path, -m, --module
};

// What becomes of one option (a line with its variables expanded). An option
// is named by what comes before its first =, blank or tab, so that
// "--class-path=x" is refused as well as "--class-path".
int judgeOption(const char *option);

// 1 when a file owned by the SID owner (text form) may give options to every
// user of the machine: Administrators, SYSTEM, TrustedInstaller, or self (the
// user of this run, to whom the file can do nothing the user's own could
// not). Any user may make folders in %ProgramData%, so a file there that
// another user made is that user's word, not the administrator's.
int isTrustedOwner(const char *owner, const char *self);
