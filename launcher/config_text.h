// The pure text work of the settings: the settings hash, URL encoding and the
// settings' number reading. No Win32 here.
#pragma once

#include <stdint.h>

// Feeds the bytes of text into the running djb2 hash held by the caller.
void hashText(uint32_t *hash, const char *text);

// Writes the percent-encoded form of text into out (three bytes per input byte
// plus one) and returns the position of the terminating NUL.
char *urlEncode(const char *text, char *out);

// Decimal number with leading white space and an optional sign; no digits give
// 0; values beyond the 32-bit range are clamped to it.
int parseSettingNumber(const char *text);
