// What a runtime's javaw.exe was built for, read from the machine field of its
// PE file header (no process is started): 0x14c is 32-bit x86, 0x8664 64-bit
// x86-64, 0xaa64 ARM64; anything else, or a file without a readable header,
// is unknown.
#pragma once

#include "discovery/inventory.h"

// The JreMachine of a PE file header's machine field.
int jreMachineOfPe(unsigned int peMachine);

// The JreMachine of the program file at path: the MZ header, the offset of
// the PE header at 0x3c, the "PE\0\0" signature there and the machine field
// after it must all be in the file (JRE_MACHINE_UNKNOWN otherwise).
int peFileMachine(const char *path);

// Reads the machine of candidate's javawDir\javaw.exe into its machine and
// logs it as a detail line of the find ("    64-bit", "    ARM64").
void jreNoteMachine(JreEntry *candidate);
