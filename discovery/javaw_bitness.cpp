/*
 * Finds a program's machine type by reading its PE headers as plain bytes. jreNoteMachine needs
 * javawDir set in the candidate and builds the javaw.exe path from it; peFileMachine opens that
 * file, and readMachine goes from the DOS header to the PE signature. A failure at any step ends
 * as JRE_MACHINE_UNKNOWN.
 */
#include "discovery/javaw_bitness.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "discovery/path_text.h"

namespace {

const uint16_t MACHINE_I386 = 0x14c;
const uint16_t MACHINE_AMD64 = 0x8664;
const uint16_t MACHINE_ARM64 = 0xaa64;
const long PE_OFFSET_FIELD = 0x3c;
const long DOS_HEADER_SIZE = 0x40;

uint32_t littleEndian32(const unsigned char *bytes)
{
    // The top byte is made unsigned before its shift, since 0x80 or more shifted by 24 does not
    // fit a signed int.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

int readMachine(FILE *file, uint16_t *machine)
{
    unsigned char dos[DOS_HEADER_SIZE];
    if (fread(dos, 1, sizeof dos, file) != sizeof dos || dos[0] != 'M' || dos[1] != 'Z') return 0;
    uint32_t offset = littleEndian32(dos + PE_OFFSET_FIELD);
    // fseek takes a long: an offset beyond its range is no header of a file
    // this program could read anyway.
    if (offset > 0x7ffffff0u || fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return 0;
    // Four signature bytes, then the machine field, low byte first: 0x64 0x86 gives 0x8664.
    unsigned char nt[6];
    if (fread(nt, 1, sizeof nt, file) != sizeof nt || memcmp(nt, "PE\0\0", 4) != 0) return 0;
    *machine = static_cast<uint16_t>(nt[4] | (nt[5] << 8));
    return 1;
}

}  // namespace

int jreMachineOfPe(unsigned int peMachine)
{
    switch (peMachine) {
    case MACHINE_I386: return JRE_MACHINE_X86;
    case MACHINE_AMD64: return JRE_MACHINE_X64;
    case MACHINE_ARM64: return JRE_MACHINE_ARM64;
    default: return JRE_MACHINE_UNKNOWN;
    }
}

int peFileMachine(const char *path)
{
    FILE *file = fopen(path, "rb");
    if (!file) return JRE_MACHINE_UNKNOWN;
    uint16_t machine = 0;
    int known = readMachine(file, &machine);
    fclose(file);
    return known ? jreMachineOfPe(machine) : JRE_MACHINE_UNKNOWN;
}

void jreNoteMachine(JreEntry *candidate)
{
    // Set first, so that a failed path allocation cannot leave an earlier value in the slot.
    candidate->machine = JRE_MACHINE_UNKNOWN;
    char *javaw = joinPath(candidate->javawDir, strlen(candidate->javawDir), "\\javaw.exe");
    if (javaw) {
        candidate->machine = peFileMachine(javaw);
        free(javaw);
    } else {
        printf("    Failed to allocate the javaw.exe path, so the bitness is not read\n");
    }
    printf("    %s\n", jreMachineText(candidate->machine));
}
