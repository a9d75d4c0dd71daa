// What a runtime's javaw.exe was built for, read from the machine field of its
// PE file header (no process is started): 0x14c is 32-bit x86, 0x8664 64-bit
// x86-64; anything else, or a file without a readable header, is unknown.
#pragma once

#include "discovery/inventory.h"

// 64, 32 or JRE_BITS_UNKNOWN for the program file at path: the MZ header, the
// offset of the PE header at 0x3c, the "PE\0\0" signature there and the
// machine field after it must all be in the file.
int peFileBitness(const char *path);

// Reads the bitness of candidate's javawDir\javaw.exe into its bits and logs
// it as a detail line of the find ("    64-bit").
void jreNoteBitness(JreEntry *candidate);
