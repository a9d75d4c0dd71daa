// Quoting one argument for a Windows command line, so that the usual
// splitting (CommandLineToArgvW and the C runtime's argv) gives it back
// exactly: the user's arguments passed on to Java, and the install folder
// handed to the installer copy.
#pragma once

#include <stddef.h>

enum QuoteMode {
    QUOTE_WHEN_NEEDED,  // as it is when not empty and free of blanks, tabs, double quotes and wildcards (* ?)
    QUOTE_ALWAYS,       // always enclosed in double quotes
};

// Number of characters arg takes on a command line in that mode, without a
// terminating NUL.
size_t quotedArgumentLength(const char *arg, QuoteMode mode);

// Appends arg to dest (a NUL-terminated text in capacity bytes). When quoted,
// it is enclosed in double quotes, every run of backslashes that precedes a
// double quote (an inner one or the closing one) is doubled and inner double
// quotes are escaped; other backslashes stay as they are. 0 when it does not
// fit; dest is then left unchanged.
int appendQuotedArgument(char *dest, size_t capacity, const char *arg, QuoteMode mode);
