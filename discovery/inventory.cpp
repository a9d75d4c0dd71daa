// The runtime list: setting it up, the version parser, the order, merging of
// runtimes found twice and the doubling growth that keeps a candidate slot.
#include "discovery/inventory.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/decimal.h"
#include "common/text.h"

JreList jreList;

const char *jreMachineText(int machine)
{
    switch (machine) {
    case JRE_MACHINE_X64: return "64-bit";
    case JRE_MACHINE_X86: return "32-bit";
    case JRE_MACHINE_ARM64: return "ARM64";
    default: return "bitness unknown";
    }
}

int jreListInit()
{
    jreList.count = 0;
    jreList.capacity = 0;
    jreList.entries = static_cast<JreEntry *>(calloc(1, sizeof(JreEntry)));
    if (!jreList.entries) return 0;
    jreList.capacity = 1;
    return 1;
}

JreEntry *jreCandidate()
{
    if (!jreList.entries || jreList.count >= jreList.capacity) return nullptr;
    return &jreList.entries[jreList.count];
}

namespace {

// A whole field read as a base-10 integer (leading blanks and a sign
// accepted); 0 when anything follows the number or there is none.
int readWholeInteger(const char *field, int *value)
{
    size_t length = strlen(field);
    DecimalNumber number;
    parseDecimal(field, length, DECIMAL_SKIP_SPACE | DECIMAL_SIGN, INT_MIN, INT_MAX, &number);
    if (number.digits == 0 || number.end != length) return 0;
    *value = static_cast<int>(number.value);
    return 1;
}

// The third field: its leading number (blanks before it skipped; a sign is
// read and a negative number counts as 0), then, when an underscore follows
// at once, the number after it. Whatever else follows ("+10", "-b08") is
// ignored; no number gives 0.
JrePatch readPatchField(const char *field)
{
    JrePatch patch = {0, 0};
    size_t length = strlen(field);
    DecimalNumber micro;
    parseDecimal(field, length, DECIMAL_SKIP_SPACE | DECIMAL_SIGN, 0, INT_MAX, &micro);
    patch.micro = static_cast<int>(micro.value);
    // Without digits the end is 0: "_251" is update 251 of micro 0.
    size_t at = micro.digits ? micro.end : 0;
    if (at < length && field[at] == '_') {
        DecimalNumber update;
        parseDecimal(field + at + 1, length - at - 1, 0, 0, INT_MAX, &update);
        patch.update = static_cast<int>(update.value);
    }
    return patch;
}

// The version text for the log: up to the first line break, without the
// blanks around it, cut to the capacity.
void keepVersionText(char *dest, const char *text)
{
    size_t begin = 0;
    while (text[begin] == ' ' || text[begin] == '\t') begin++;
    size_t end = begin;
    while (text[end] != '\0' && text[end] != '\r' && text[end] != '\n') end++;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) end--;
    size_t length = end - begin;
    if (length > JRE_VERSION_TEXT_CAPACITY - 1) length = JRE_VERSION_TEXT_CAPACITY - 1;
    memcpy(dest, text + begin, length);
    dest[length] = '\0';
}

int compareNumbers(long long higherFirstA, long long higherFirstB)
{
    // The difference is formed in 64 bits so that extreme components (a
    // registry key may be named anything) cannot overflow and flip the order.
    long long difference = higherFirstB - higherFirstA;
    if (difference > INT_MAX) return INT_MAX;
    if (difference < -INT_MAX) return -INT_MAX;
    return static_cast<int>(difference);
}

}  // namespace

int jreParseVersion(char *text)
{
    JreEntry *slot = jreCandidate();
    if (!slot || !text) return 0;
    // Kept before the tokenizer cuts the text into fields.
    keepVersionText(slot->version, text);
    char *cursor = nullptr;
    char *field = nextToken(text, ".", &cursor);
    int taken = 0;
    if (field && readWholeInteger(field, &slot->major)) {
        taken = 1;
        field = nextToken(nullptr, ".", &cursor);
        if (field && readWholeInteger(field, &slot->minor)) {
            taken = 2;
            field = nextToken(nullptr, ".", &cursor);
            if (field) {
                slot->patch = readPatchField(field);
                taken = 3;
            }
        } else if (!field) {
            // Exactly one integer field: "17" is version 17.0.0.
            slot->minor = 0;
            taken = 2;
        }
    }
    if (taken < 3) slot->patch = JrePatch{0, 0};
    return taken >= 2;
}

int jreCompare(const JreEntry &a, const JreEntry &b)
{
    if (a.major != b.major) return compareNumbers(a.major, b.major);
    if (a.minor != b.minor) return compareNumbers(a.minor, b.minor);
    if (a.patch.micro != b.patch.micro) return compareNumbers(a.patch.micro, b.patch.micro);
    return compareNumbers(a.patch.update, b.patch.update);
}

int jreCheckDuplicate()
{
    JreEntry *candidate = jreCandidate();
    if (!candidate) return 0;
    for (int i = 0; i < jreList.count; i++) {
        JreEntry &entry = jreList.entries[i];
        if (strcmp(entry.javawDir, candidate->javawDir) != 0) continue;
        if (jreCompare(*candidate, entry) < 0) {
            entry.major = candidate->major;
            entry.minor = candidate->minor;
            entry.patch = candidate->patch;
            memcpy(entry.version, candidate->version, sizeof entry.version);
        }
        return 0;
    }
    return 1;
}

int jreCommit()
{
    JreEntry *candidate = jreCandidate();
    if (!candidate) return 0;
    if (jreList.count + 1 == jreList.capacity) {
        // The slot after this one must exist before the count moves on.
        size_t grown = static_cast<size_t>(jreList.capacity) * 2;
        void *entries = nullptr;
        if (jreList.capacity <= INT_MAX / 2 && grown <= SIZE_MAX / sizeof(JreEntry))
            entries = realloc(jreList.entries, grown * sizeof(JreEntry));
        if (!entries) {
            printf("  Failed to grow the JRE list to %lu entries, skipping %s\n",
                   static_cast<unsigned long>(grown), candidate->javawDir);
            return 0;
        }
        jreList.entries = static_cast<JreEntry *>(entries);
        jreList.capacity = static_cast<int>(grown);
        memset(&jreList.entries[jreList.count + 1], 0,
               (grown - static_cast<size_t>(jreList.count) - 1) * sizeof(JreEntry));
    }
    jreList.count++;
    return 1;
}

namespace {

int compareForSort(const void *a, const void *b)
{
    return jreCompare(*static_cast<const JreEntry *>(a), *static_cast<const JreEntry *>(b));
}

}  // namespace

void jreSort()
{
    if (jreList.entries && jreList.count > 1)
        qsort(jreList.entries, static_cast<size_t>(jreList.count), sizeof(JreEntry), compareForSort);
}
