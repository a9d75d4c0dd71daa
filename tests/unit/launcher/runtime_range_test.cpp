/*
 * Drives the launcher's runtime selection and the texts that explain it through tables of cases,
 * with lists and settings built in memory, so no Java needs to be installed. A case becomes a
 * LaunchConfig and, where a list is needed, a JreList from TestList; the function under test then
 * yields an index, a machine or a text to compare. Selection gives an index into the list or -1,
 * and that index picks the entry handed to formatPassedOver as the one taken. The tests share just
 * the small builders and constants in the two unnamed namespaces, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "common/setting_checks.h"
#include "launcher/runtime_range.h"

namespace {

// Builds the settings that most tables start from: a version range and the product name the
// messages open with. Callers add the preference, the Windows machine, the publisher's text or the
// address afterwards.
LaunchConfig rangeConfig(int jminMajor, int jminMinor, int jmaxMajor, int jmaxMinor)
{
    // Zeroing matters because callers rely on the fields not set here: nojre and nojreurl start as
    // empty strings, which selects the launcher's own text and the default download address, and
    // rtpref and windowsMachine start at 0.
    LaunchConfig cfg = {};
    strcpy(cfg.name, "Numo");
    cfg.jminMajor = jminMajor;
    cfg.jminMinor = jminMinor;
    cfg.jmaxMajor = jmaxMajor;
    cfg.jmaxMinor = jmaxMinor;
    return cfg;
}

// A list as discovery leaves it: highest version first, with the candidate
// slot after the last entry.
struct TestList {
    // Owns the array that list points into. A copied TestList would have a list that still points
    // at the source's array, so build one in place and keep it alive as long as list is used.
    std::vector<JreEntry> entries;
    // Owns the folder texts that the javawDir pointers refer to, one for each entry, so it must
    // live as long as the entries and must not change after the constructor.
    std::vector<std::string> dirs;
    JreList list;
    // Takes the versions in the order given and does not sort them, so a test that needs the order
    // of discovery has to write its list that way. A javawDir in the input is overwritten with a
    // folder numbered by index, which lets a log line show which entry it is about.
    TestList(std::vector<JreEntry> versions)
    {
        entries = versions;
        for (size_t i = 0; i < entries.size(); i++) dirs.push_back("C:\\jre" + std::to_string(i) + "\\bin");
        // Runs as a second loop because adding to dirs may move the strings, and a pointer taken
        // in the first loop could then dangle. By now dirs has its final size.
        for (size_t i = 0; i < entries.size(); i++) entries[i].javawDir = &dirs[i][0];
        // Adds the zeroed candidate slot. It counts towards capacity but not towards count: three
        // versions give count 3 and capacity 4, and an empty list still has one slot, so entries
        // is never null.
        entries.push_back(JreEntry{});
        // Taken after the last push_back, since growing the vector may move its storage.
        list.entries = entries.data();
        list.count = (int)versions.size();
        list.capacity = (int)entries.size();
    }
};

}  // namespace

// Pins both ends of the range as inclusive and major before minor. With a maximum of 11.-1,
// version 10.99 passes because 10 is below 11, whatever its minor, while 11.0 fails because 0 is
// above -1. A major of -1 in jmax lifts the upper bound altogether, so 99.99 passes even with a
// minor bound of 5.
TEST(RuntimeRange, Table)
{
    struct Case {
        int jmin[2];
        int jmax[2];
        int version[2];
        // Compared with the return value exactly, so the function has to give 1 and 0, not just
        // zero and nonzero.
        int adequate;
    } cases[] = {
        {{1, 8}, {-1, -1}, {1, 8}, 1},
        {{1, 8}, {-1, -1}, {1, 7}, 0},
        {{1, 8}, {-1, -1}, {11, 0}, 1},
        {{1, 8}, {-1, -1}, {1, 10}, 1},  // numbers, not texts
        {{1, 8}, {-1, 5}, {99, 99}, 1},  // jmax major -1: no upper bound whatever the minor
        {{1, 8}, {1, 8}, {1, 8}, 1},
        {{1, 8}, {1, 8}, {1, 9}, 0},
        {{1, 8}, {1, 8}, {2, 0}, 0},
        {{1, 8}, {11, -1}, {10, 99}, 1},
        {{1, 8}, {11, -1}, {11, 0}, 0},  // minor bound -1 excludes every 11.x
        {{1, 8}, {11, 0}, {11, 0}, 1},
        {{1, 8}, {11, 0}, {11, 1}, 0},
        {{11, 0}, {-1, -1}, {10, 9}, 0},
        {{0, 0}, {-1, -1}, {0, 0}, 1},
    };
    for (const Case &c : cases) {
        LaunchConfig cfg = rangeConfig(c.jmin[0], c.jmin[1], c.jmax[0], c.jmax[1]);
        // EXPECT lets the loop go on after a mismatch, so one run reports every failing row. The
        // text after it names the version and range, because the rows have no names.
        EXPECT_EQ(c.adequate, runtimeIsAdequate(c.version[0], c.version[1], &cfg))
            << c.version[0] << "." << c.version[1] << " in [" << c.jmin[0] << "." << c.jmin[1] << ", "
            << c.jmax[0] << "." << c.jmax[1] << "]";
    }
}

// Selection by range alone: the first entry that fits is the answer, so the highest version wins
// only because the list is sorted. With 11.0, 1.8 (251) and 1.8 (0) and a range of exactly 1.8,
// index 0 is above the maximum and index 1 comes before its equal at index 2.
TEST(RuntimeRange, FirstAdequateEntryOfTheSortedList)
{
    struct Case {
        // The rows fill JreEntry by position: major, minor, a pair of further numbers, then
        // javawDir. Members after those are zeroed. A new member placed among the first four would
        // shift these values.
        std::vector<JreEntry> list;
        int jmin[2];
        int jmax[2];
        // Index into the list, or -1 when no entry fits, which is also the answer for an empty
        // list.
        int expected;
    } cases[] = {
        {{{11, 0, {2, 0}, nullptr}, {1, 8, {0, 251}, nullptr}, {1, 7, {0, 0}, nullptr}}, {1, 8}, {-1, -1}, 0},
        {{{11, 0, {2, 0}, nullptr}, {1, 8, {0, 251}, nullptr}, {1, 8, {0, 0}, nullptr}}, {1, 8}, {1, 8}, 1},
        {{{11, 0, {0, 0}, nullptr}, {10, 0, {1, 0}, nullptr}}, {1, 8}, {11, -1}, 1},
        {{{1, 10, {0, 0}, nullptr}, {1, 7, {0, 0}, nullptr}}, {1, 8}, {-1, -1}, 0},
        {{{1, 7, {0, 0}, nullptr}, {1, 6, {0, 0}, nullptr}}, {1, 8}, {-1, -1}, -1},
        {{}, {1, 8}, {-1, -1}, -1},
    };
    for (Case &c : cases) {
        TestList list(c.list);
        LaunchConfig cfg = rangeConfig(c.jmin[0], c.jmin[1], c.jmax[0], c.jmax[1]);
        EXPECT_EQ(c.expected, firstAdequateRuntime(&list.list, &cfg))
            << list.list.count << " entries, jmin " << c.jmin[0] << "." << c.jmin[1] << " jmax " << c.jmax[0]
            << "." << c.jmax[1];
    }
}

// The search starts at the given index, that index included, and looks at the range in list order.
TEST(RuntimeRange, NextAdequateEntryFromAnIndex)
{
    // Deliberately out of order, with 1.7 at index 1 between two entries that fit, so that a start
    // of 1 has something to skip and must give 2.
    TestList list({{17, 0, {0, 0}, nullptr}, {1, 7, {0, 0}, nullptr}, {11, 0, {0, 0}, nullptr}, {1, 8, {0, 0}, nullptr}});
    LaunchConfig cfg = rangeConfig(1, 8, -1, -1);
    struct Case {
        // A negative start counts as 0. A start at or beyond count gives -1: 4 is the index of the
        // spare slot after the four entries, which is not part of the list.
        int start;
        int expected;
    } cases[] = {{-5, 0}, {0, 0}, {1, 2}, {2, 2}, {3, 3}, {4, -1}, {99, -1}};
    for (const Case &c : cases) EXPECT_EQ(c.expected, nextAdequateRuntime(&list.list, &cfg, c.start)) << c.start;
}

// Without an upper bound the message names two numbers, with one it names four. Neither config has
// a publisher's text or address, so the launcher's own wording and the default address appear.
TEST(NoJreMessage, TwoOrFourNumbers)
{
    char text[512];
    LaunchConfig open = rangeConfig(1, 8, -1, -1);
    // ASSERT ends the test when the message did not fit, so a text that was cut is not compared
    // below.
    ASSERT_EQ(1, formatNoJreMessage(text, sizeof text, &open));
    EXPECT_EQ(std::string("Numo requires a JRE version of at least 1.8,\r\n"
                          "but this was not found on your system.\r\n"
                          "Please download it here: \r\n") +
                  JAVA_DOWNLOAD_ADDRESS,
              text);
    LaunchConfig bounded = rangeConfig(1, 8, 11, 0);
    ASSERT_EQ(1, formatNoJreMessage(text, sizeof text, &bounded));
    EXPECT_EQ(std::string("Numo requires a JRE version between 1.8 and 11.0,\r\n"
                          "but this was not found on your system.\r\n"
                          "Please download it here: \r\n") +
                  JAVA_DOWNLOAD_ADDRESS,
              text);
    // The comparisons above use the macro on both sides and would pass with any address, so its
    // value is pinned here on its own.
    EXPECT_STREQ("https://www.java.com/download/", JAVA_DOWNLOAD_ADDRESS);
}

// Checks the log line for a runtime outside the range, and that one inside it gives an empty line.
// The decision comes from the two version numbers, the printed version from the text as found:
// 1.8.0_392 is judged as 1.8 but shown in full.
TEST(PassedOver, ReasonForEachRuntimeOutsideTheRange)
{
    struct Case {
        int jmin[2];
        // A bound is printed as it is stored, so a maximum of 11 with minor -1 appears as 11.-1.
        int jmax[2];
        int version[2];
        const char *text;  // the version as found
        const char *expected;
    } cases[] = {
        {{11, 0}, {-1, -1}, {1, 8}, "1.8.0_392", "Passed over JRE 1.8.0_392 at C:\\jre\\bin: below the minimum 11.0"},
        {{11, 0}, {-1, -1}, {10, 9}, "10.9", "Passed over JRE 10.9 at C:\\jre\\bin: below the minimum 11.0"},
        {{1, 8}, {17, 0}, {21, 0}, "21", "Passed over JRE 21 at C:\\jre\\bin: above the maximum 17.0"},
        {{1, 8}, {17, 0}, {17, 1}, "17.1.2", "Passed over JRE 17.1.2 at C:\\jre\\bin: above the maximum 17.0"},
        {{1, 8}, {11, -1}, {11, 0}, "11.0.2", "Passed over JRE 11.0.2 at C:\\jre\\bin: above the maximum 11.-1"},
        // Below the minimum wins when a range is empty.
        {{17, 0}, {11, 0}, {12, 0}, "12", "Passed over JRE 12 at C:\\jre\\bin: below the minimum 17.0"},
        {{1, 8}, {17, 0}, {17, 0}, "17.0.9", ""},
        {{1, 8}, {-1, -1}, {1, 8}, "1.8", ""},
    };
    for (const Case &c : cases) {
        LaunchConfig cfg = rangeConfig(c.jmin[0], c.jmin[1], c.jmax[0], c.jmax[1]);
        JreEntry entry = {};
        entry.major = c.version[0];
        entry.minor = c.version[1];
        strcpy(entry.version, c.text);
        // The entry stores a pointer to this array, so the array has to outlive the calls that
        // read the entry.
        char folder[] = "C:\\jre\\bin";
        entry.javawDir = folder;
        char line[256];
        int result = formatPassedOver(line, sizeof line, &entry, &cfg);
        EXPECT_STREQ(c.expected, line) << c.text;
        // The return value tells whether there is a reason at all: 1 with a line, 0 with an empty
        // one. It is derived from the expected text, so the rows need no column for it.
        EXPECT_EQ(c.expected[0] != '\0' ? 1 : 0, result) << c.text;
    }
}

namespace {

// One runtime of a selection case: version, bitness, and whether it is the
// bundled one.
struct Runtime {
    int major, minor;
    // 32, 64, or one of the two constants U and A below.
    int machine;
    int bundled;
};

// Turns the short rows into full entries in the same order. Fields without a column stay zero, and
// javawDir stays null until TestList or the test sets it, which has to happen before a line with
// the folder is formatted.
std::vector<JreEntry> entriesOf(const std::vector<Runtime> &runtimes)
{
    std::vector<JreEntry> entries;
    for (const Runtime &r : runtimes) {
        JreEntry e = {};
        e.major = r.major;
        e.minor = r.minor;
        // The log lines print this text, not the numbers, so it has to be filled too. A row of 17,
        // 0 reads 17.0 in the expected lines.
        snprintf(e.version, sizeof e.version, "%d.%d", r.major, r.minor);
        e.machine = r.machine;
        e.bundled = r.bundled;
        entries.push_back(e);
    }
    return entries;
}

// The range 11.0 to 17.0 on Windows of that machine (32 and 64 are the x86
// and x64 machines).
LaunchConfig choiceConfig(int rtpref, int windowsMachine)
{
    // The tables below count on these bounds: 1.8 stands for a runtime below the range, 21.0 for
    // one above it, and 11.0 and 17.0 lie exactly on its ends.
    LaunchConfig cfg = rangeConfig(11, 0, 17, 0);
    cfg.rtpref = rtpref;
    cfg.windowsMachine = windowsMachine;
    return cfg;
}

const int U = JRE_MACHINE_UNKNOWN;
// The same value describes the machine of a runtime and that of Windows, so A appears in both
// kinds of column, and a runtime is native on ARM64 Windows when the two are equal.
const int A = JRE_MACHINE_ARM64;
// ARM64 Windows, as the config's machine of this Windows (the launcher fills
// it from IsWow64Process2; no ARM64 Windows runs the tests).
const int ARM64_WINDOWS = JRE_MACHINE_ARM64;

}  // namespace

// Which entry is taken: the preference, the bitness of each runtime and of
// this Windows, the bundled mark and the range together. The lists are sorted
// highest version first, as discovery leaves them.
TEST(RuntimeChoice, PreferenceBitnessAndWindowsTable)
{
    // The rows show three stages. First, entries drop out that are outside the range, cannot run
    // on this Windows or are ruled out by the preference. Then a bundled entry that is left wins,
    // even over a higher installed version. Otherwise the preference's machine order decides, and
    // the highest version within it. Under 64/32 on x64, a 32-bit 17.0 loses to a 64-bit 11.0, but
    // a 64-bit 1.8 has already dropped out and the 32-bit 11.0 is taken.
    struct Case {
        const char *name;
        // arch becomes the config's windowsMachine. It limits the preference and never widens it:
        // requiring 64-bit on 32-bit Windows leaves nothing to take, even with a 32-bit runtime in
        // the list.
        int rtpref, arch;
        std::vector<Runtime> list;
        // Index into the row's list, or -1 for none. Under the any preference, machine matters
        // only among equal versions on ARM64 Windows: x64, x86 and ARM64 runtimes of 17.0 give
        // index 2 there, while on x64 Windows a 32-bit 17.0 listed before a 64-bit one stays the
        // pick at index 0.
        int expected;
    } cases[] = {
        // any: the highest within the range, whatever its bitness.
        {"any takes the highest 32-bit", RUNTIME_PREF_ANY, 64, {{17, 0, 32, 0}, {11, 0, 64, 0}}, 0},
        {"any takes the highest unknown", RUNTIME_PREF_ANY, 64, {{17, 0, U, 0}, {11, 0, 64, 0}}, 0},
        {"any skips one below the range", RUNTIME_PREF_ANY, 64, {{1, 8, 64, 0}}, -1},
        // 64/32: within the range 64-bit first, then 32-bit, then unknown.
        {"64/32 prefers a lower 64-bit", RUNTIME_PREF_64_FIRST, 64, {{17, 0, 32, 0}, {11, 0, 64, 0}}, 1},
        {"64/32 equal versions", RUNTIME_PREF_64_FIRST, 64, {{17, 0, 32, 0}, {17, 0, 64, 0}}, 1},
        {"64/32 highest of the 64-bit", RUNTIME_PREF_64_FIRST, 64,
         {{21, 0, 32, 0}, {17, 0, 64, 0}, {11, 0, 64, 0}}, 1},
        {"64/32 falls back to 32-bit", RUNTIME_PREF_64_FIRST, 64, {{17, 0, U, 0}, {11, 0, 32, 0}}, 1},
        {"64/32 unknown last", RUNTIME_PREF_64_FIRST, 64, {{17, 0, U, 0}, {11, 0, U, 0}}, 0},
        {"64/32 a 64-bit below the range is no pick", RUNTIME_PREF_64_FIRST, 64, {{11, 0, 32, 0}, {1, 8, 64, 0}}, 0},
        {"64/32 a 64-bit above the range is no pick", RUNTIME_PREF_64_FIRST, 64, {{21, 0, 64, 0}, {11, 0, 32, 0}}, 1},
        // 64 and 32: only that bitness; unknown never.
        {"64 only", RUNTIME_PREF_64_ONLY, 64, {{17, 0, 32, 0}, {11, 0, 64, 0}}, 1},
        {"64 only, none", RUNTIME_PREF_64_ONLY, 64, {{17, 0, 32, 0}, {11, 0, U, 0}}, -1},
        {"32 only", RUNTIME_PREF_32_ONLY, 64, {{17, 0, 64, 0}, {11, 0, 32, 0}}, 1},
        {"32 only, none", RUNTIME_PREF_32_ONLY, 64, {{17, 0, 64, 0}, {11, 0, U, 0}}, -1},
        // bundled: only the bundled one, and only within the range.
        {"bundled only", RUNTIME_PREF_BUNDLED, 64, {{17, 0, 64, 0}, {11, 0, 32, 1}}, 1},
        {"bundled below the range", RUNTIME_PREF_BUNDLED, 64, {{17, 0, 64, 0}, {1, 8, 32, 1}}, -1},
        {"bundled missing", RUNTIME_PREF_BUNDLED, 64, {{17, 0, 64, 0}}, -1},
        // The bundled one, when it may be taken, goes before higher installed ones.
        {"bundled before a higher installed one", RUNTIME_PREF_ANY, 64, {{17, 0, 64, 0}, {11, 0, 64, 1}}, 1},
        {"bundled when it is the highest", RUNTIME_PREF_ANY, 64, {{17, 0, 64, 1}, {11, 0, 64, 0}}, 0},
        {"bundled below the range: the installed one", RUNTIME_PREF_ANY, 64, {{17, 0, 64, 0}, {1, 8, 64, 1}}, 0},
        {"bundled above the range: the installed one", RUNTIME_PREF_ANY, 64, {{21, 0, 64, 1}, {11, 0, 32, 0}}, 1},
        {"bundled 32-bit before an installed 64-bit under 64/32", RUNTIME_PREF_64_FIRST, 64,
         {{17, 0, 64, 0}, {11, 0, 32, 1}}, 1},
        {"bundled 32-bit left out under 64", RUNTIME_PREF_64_ONLY, 64, {{17, 0, 64, 0}, {11, 0, 32, 1}}, 0},
        {"bundled unknown left out under 32", RUNTIME_PREF_32_ONLY, 64, {{11, 0, U, 1}, {11, 0, 32, 0}}, 1},
        {"bundled 64-bit left out on 32-bit Windows", RUNTIME_PREF_ANY, 32, {{17, 0, 64, 1}, {11, 0, 32, 0}}, 1},
        // On 32-bit Windows a 64-bit runtime cannot start, whatever is preferred.
        {"32-bit Windows, any", RUNTIME_PREF_ANY, 32, {{17, 0, 64, 0}, {11, 0, 32, 0}}, 1},
        {"32-bit Windows, 64/32", RUNTIME_PREF_64_FIRST, 32, {{17, 0, 64, 0}, {11, 0, 32, 0}}, 1},
        {"32-bit Windows, 64", RUNTIME_PREF_64_ONLY, 32, {{17, 0, 64, 0}, {11, 0, 32, 0}}, -1},
        {"32-bit Windows, 32", RUNTIME_PREF_32_ONLY, 32, {{17, 0, 64, 0}, {11, 0, 32, 0}}, 1},
        {"32-bit Windows, unknown may run", RUNTIME_PREF_ANY, 32, {{17, 0, 64, 0}, {11, 0, U, 0}}, 1},
        {"32-bit Windows, bundled 64-bit", RUNTIME_PREF_BUNDLED, 32, {{17, 0, 64, 1}, {11, 0, 32, 0}}, -1},
        // ARM64 runtimes among the finds, on ARM64, x64 and x86 Windows.
        // any: the highest version; the native one among equal versions.
        {"ARM64 Windows, any: highest x64 over a lower ARM64", RUNTIME_PREF_ANY, ARM64_WINDOWS, {{17, 0, 64, 0}, {11, 0, A, 0}}, 0},
        {"ARM64 Windows, any: ARM64 among equals", RUNTIME_PREF_ANY, ARM64_WINDOWS, {{17, 0, 64, 0}, {17, 0, 32, 0}, {17, 0, A, 0}}, 2},
        {"ARM64 Windows, any: ARM64 first already", RUNTIME_PREF_ANY, ARM64_WINDOWS, {{17, 0, A, 0}, {17, 0, 64, 0}}, 0},
        {"ARM64 Windows, any: equal ARM64 above the range stays out", RUNTIME_PREF_ANY, ARM64_WINDOWS,
         {{21, 0, A, 0}, {17, 0, 64, 0}}, 1},
        {"ARM64 Windows, any: unknown over a lower ARM64", RUNTIME_PREF_ANY, ARM64_WINDOWS, {{17, 0, U, 0}, {11, 0, A, 0}}, 0},
        // 64/32: ARM64, then x64, then x86, then unknown.
        {"ARM64 Windows, 64/32: lower ARM64 first", RUNTIME_PREF_64_FIRST, ARM64_WINDOWS,
         {{17, 0, 64, 0}, {16, 0, 32, 0}, {11, 0, A, 0}}, 2},
        {"ARM64 Windows, 64/32: x64 before x86", RUNTIME_PREF_64_FIRST, ARM64_WINDOWS, {{17, 0, 32, 0}, {11, 0, 64, 0}}, 1},
        {"ARM64 Windows, 64/32: x86 before unknown", RUNTIME_PREF_64_FIRST, ARM64_WINDOWS, {{17, 0, U, 0}, {11, 0, 32, 0}}, 1},
        {"ARM64 Windows, 64/32: unknown last", RUNTIME_PREF_64_FIRST, ARM64_WINDOWS, {{17, 0, U, 0}}, 0},
        // 64: ARM64 or x64, ARM64 first.
        {"ARM64 Windows, 64: ARM64 before a higher x64", RUNTIME_PREF_64_ONLY, ARM64_WINDOWS, {{17, 0, 64, 0}, {11, 0, A, 0}}, 1},
        {"ARM64 Windows, 64: x64 when no ARM64", RUNTIME_PREF_64_ONLY, ARM64_WINDOWS, {{17, 0, 32, 0}, {11, 0, 64, 0}}, 1},
        {"ARM64 Windows, 64: never x86", RUNTIME_PREF_64_ONLY, ARM64_WINDOWS, {{17, 0, 32, 0}, {11, 0, U, 0}}, -1},
        // 32: x86 only.
        {"ARM64 Windows, 32", RUNTIME_PREF_32_ONLY, ARM64_WINDOWS, {{17, 0, A, 0}, {16, 0, 64, 0}, {11, 0, 32, 0}}, 2},
        // arm64: native only.
        {"ARM64 Windows, arm64", RUNTIME_PREF_ARM64_ONLY, ARM64_WINDOWS, {{17, 0, 64, 0}, {11, 0, A, 0}}, 1},
        {"ARM64 Windows, arm64: none", RUNTIME_PREF_ARM64_ONLY, ARM64_WINDOWS, {{17, 0, 64, 0}, {11, 0, 32, 0}}, -1},
        {"ARM64 Windows, bundled ARM64", RUNTIME_PREF_BUNDLED, ARM64_WINDOWS, {{17, 0, 64, 0}, {11, 0, A, 1}}, 1},
        {"ARM64 Windows, a bundled x64 before an installed ARM64", RUNTIME_PREF_ANY, ARM64_WINDOWS,
         {{17, 0, A, 0}, {11, 0, 64, 1}}, 1},
        // Elsewhere an ARM64 runtime never runs.
        {"x64 Windows, any", RUNTIME_PREF_ANY, 64, {{17, 0, A, 0}, {11, 0, 32, 0}}, 1},
        {"x64 Windows, 64/32", RUNTIME_PREF_64_FIRST, 64, {{17, 0, A, 0}, {11, 0, 32, 0}}, 1},
        {"x64 Windows, 64", RUNTIME_PREF_64_ONLY, 64, {{17, 0, A, 0}, {11, 0, 64, 0}}, 1},
        {"x64 Windows, 64: ARM64 alone", RUNTIME_PREF_64_ONLY, 64, {{17, 0, A, 0}}, -1},
        {"x64 Windows, any: equal versions as before", RUNTIME_PREF_ANY, 64, {{17, 0, 32, 0}, {17, 0, 64, 0}}, 0},
        {"x64 Windows, arm64", RUNTIME_PREF_ARM64_ONLY, 64, {{17, 0, A, 0}, {11, 0, 64, 0}}, -1},
        {"x64 Windows, bundled ARM64", RUNTIME_PREF_BUNDLED, 64, {{17, 0, A, 1}}, -1},
        {"x86 Windows, any", RUNTIME_PREF_ANY, 32, {{17, 0, A, 0}, {16, 0, 64, 0}, {11, 0, 32, 0}}, 2},
        {"x86 Windows, arm64", RUNTIME_PREF_ARM64_ONLY, 32, {{17, 0, A, 0}}, -1},
    };
    for (const Case &c : cases) {
        TestList list(entriesOf(c.list));
        LaunchConfig cfg = choiceConfig(c.rtpref, c.arch);
        // Called without marks, so no entry is passed over beforehand; the table further down
        // covers the marks.
        int got = firstAdequateRuntime(&list.list, &cfg);
        EXPECT_EQ(c.expected, got) << c.name << ": got " << got;
    }
}

// The log's reason for each runtime not taken where ARM64 takes part; taken
// is the index of the runtime selection took (or -1).
TEST(RuntimeChoice, Arm64ReasonsForEachRuntimePassedOver)
{
    const int ARM = ARM64_WINDOWS;
    struct Case {
        int rtpref, windows;
        std::vector<Runtime> list;
        // A row needs one text for each of its runtimes, and at most three. Texts left out become
        // null pointers, and the loop below reads the first character of the text for every entry
        // in the list.
        const char *reasons[3];  // after "Passed over JRE <version> at C:\jre<i>\bin: "; empty for the one taken
    } cases[] = {
        {RUNTIME_PREF_ANY, 64, {{17, 0, A, 0}}, {"ARM64, but this Windows is x64"}},
        {RUNTIME_PREF_ANY, 32, {{17, 0, A, 0}}, {"ARM64, but this Windows is 32-bit"}},
        {RUNTIME_PREF_ANY, 32, {{17, 0, 64, 0}}, {"64-bit, but this Windows is 32-bit"}},
        {RUNTIME_PREF_ARM64_ONLY, 64, {{17, 0, 64, 0}}, {"64-bit, but ARM64 is required"}},
        {RUNTIME_PREF_ARM64_ONLY, ARM, {{17, 0, U, 0}}, {"bitness unknown, but ARM64 is required"}},
        {RUNTIME_PREF_64_ONLY, ARM, {{17, 0, 32, 0}}, {"32-bit, but ARM64 or 64-bit is required"}},
        {RUNTIME_PREF_64_ONLY, ARM, {{17, 0, 64, 0}, {11, 0, A, 0}}, {"64-bit, and ARM64 ones come first", ""}},
        {RUNTIME_PREF_64_FIRST, ARM, {{17, 0, 64, 0}, {16, 0, 32, 0}, {15, 0, A, 0}},
         {"64-bit, and ARM64 ones come first", "32-bit, and ARM64 and 64-bit ones come first", ""}},
        {RUNTIME_PREF_64_FIRST, ARM, {{17, 0, U, 0}, {11, 0, A, 0}},
         {"bitness unknown, and ARM64, 64-bit and 32-bit ones come first", ""}},
        {RUNTIME_PREF_ANY, ARM, {{17, 0, 64, 0}, {17, 0, A, 0}},
         {"64-bit, and an ARM64 one of the same version comes first", ""}},
        {RUNTIME_PREF_ANY, ARM, {{17, 0, A, 0}, {11, 0, 64, 0}}, {"", ""}},
        // The texts of x64 Windows stay as they were.
        {RUNTIME_PREF_64_FIRST, 64, {{17, 0, 32, 0}, {11, 0, 64, 0}}, {"32-bit, and 64-bit ones come first", ""}},
        {RUNTIME_PREF_64_FIRST, 64, {{17, 0, U, 0}, {11, 0, 32, 0}},
         {"bitness unknown, and 64-bit and 32-bit ones come first", ""}},
    };
    for (const Case &c : cases) {
        TestList list(entriesOf(c.list));
        LaunchConfig cfg = choiceConfig(c.rtpref, c.windows);
        // The pick comes from the real selection, not from the table, so selection and log reasons
        // are checked against each other: a changed order in one without the other shows up here.
        int taken = firstAdequateRuntime(&list.list, &cfg);
        for (int i = 0; i < list.list.count; i++) {
            const JreEntry *entry = &list.list.entries[i];
            // The one taken is not passed over: its reason is left empty.
            if (i == taken) {
                // Checks the table itself. If selection takes a runtime for which the row gives a
                // reason, the row and the selection disagree, and this reports it.
                EXPECT_STREQ("", c.reasons[i]) << "rtpref " << c.rtpref << " Windows " << c.windows << " took " << i;
                continue;
            }
            char line[256];
            // The pick is passed because some reasons depend on it: a 64-bit 17.0 under the any
            // preference is passed over only because the ARM64 runtime taken has the same version.
            // With nothing taken the pointer is null.
            formatPassedOver(line, sizeof line, entry, &cfg, taken < 0 ? nullptr : &list.list.entries[taken]);
            // An empty reason may also belong to a runtime that was not taken. With an ARM64 17.0
            // and a 64-bit 11.0 under the any preference, the second is merely the lower version,
            // and that gives no line.
            std::string expected = c.reasons[i][0] ? std::string("Passed over JRE ") + entry->version + " at " +
                                                         entry->javawDir + ": " + c.reasons[i]
                                                   : "";
            EXPECT_EQ(expected, line) << "rtpref " << c.rtpref << " Windows " << c.windows << " entry " << i;
        }
    }
}

// Judges a single runtime with no pick passed, so the reason comes from the entry and the settings
// alone. A lone 32-bit runtime under 64/32 is therefore still told that 64-bit ones come first.
TEST(RuntimeChoice, ReasonForEachRuntimePassedOver)
{
    struct Case {
        int rtpref, arch;
        Runtime runtime;
        // When several reasons apply, the first in a fixed order is given: not bundled, then the
        // range, then this Windows, then the preference. An installed 1.8 under the bundled
        // preference reads as not bundled, and a 64-bit 1.8 on 32-bit Windows as below the
        // minimum.
        const char *reason;  // after "Passed over JRE <version> at C:\jre\bin: "; empty when it would be taken
    } cases[] = {
        {RUNTIME_PREF_ANY, 64, {1, 8, 64, 0}, "below the minimum 11.0"},
        {RUNTIME_PREF_ANY, 64, {17, 0, 32, 0}, ""},
        {RUNTIME_PREF_ANY, 64, {17, 0, U, 0}, ""},
        {RUNTIME_PREF_ANY, 32, {17, 0, 64, 0}, "64-bit, but this Windows is 32-bit"},
        {RUNTIME_PREF_ANY, 32, {1, 8, 64, 0}, "below the minimum 11.0"},
        {RUNTIME_PREF_64_FIRST, 64, {17, 0, 64, 0}, ""},
        {RUNTIME_PREF_64_FIRST, 64, {17, 0, 32, 0}, "32-bit, and 64-bit ones come first"},
        {RUNTIME_PREF_64_FIRST, 64, {17, 0, U, 0}, "bitness unknown, and 64-bit and 32-bit ones come first"},
        {RUNTIME_PREF_64_FIRST, 64, {1, 8, 32, 0}, "below the minimum 11.0"},
        {RUNTIME_PREF_64_FIRST, 32, {17, 0, 64, 0}, "64-bit, but this Windows is 32-bit"},
        {RUNTIME_PREF_64_ONLY, 64, {17, 0, 32, 0}, "32-bit, but 64-bit is required"},
        {RUNTIME_PREF_64_ONLY, 64, {17, 0, U, 0}, "bitness unknown, but 64-bit is required"},
        {RUNTIME_PREF_64_ONLY, 64, {17, 0, 64, 0}, ""},
        {RUNTIME_PREF_32_ONLY, 64, {17, 0, 64, 0}, "64-bit, but 32-bit is required"},
        {RUNTIME_PREF_32_ONLY, 64, {17, 0, U, 0}, "bitness unknown, but 32-bit is required"},
        {RUNTIME_PREF_32_ONLY, 64, {17, 0, 32, 0}, ""},
        {RUNTIME_PREF_BUNDLED, 64, {17, 0, 64, 0}, "not the bundled runtime"},
        {RUNTIME_PREF_BUNDLED, 64, {1, 8, 64, 0}, "not the bundled runtime"},
        {RUNTIME_PREF_BUNDLED, 64, {1, 8, 64, 1}, "below the minimum 11.0"},
        {RUNTIME_PREF_BUNDLED, 64, {17, 0, 64, 1}, ""},
        {RUNTIME_PREF_BUNDLED, 32, {17, 0, 64, 1}, "64-bit, but this Windows is 32-bit"},
    };
    for (const Case &c : cases) {
        std::vector<JreEntry> entries = entriesOf({c.runtime});
        char folder[] = "C:\\jre\\bin";
        // There is no TestList here to supply a folder, so it is set by hand before the line is
        // formatted.
        entries[0].javawDir = folder;
        LaunchConfig cfg = choiceConfig(c.rtpref, c.arch);
        char line[256];
        int result = formatPassedOver(line, sizeof line, &entries[0], &cfg);
        std::string expected =
            c.reason[0] ? std::string("Passed over JRE ") + entries[0].version + " at C:\\jre\\bin: " + c.reason : "";
        EXPECT_EQ(expected, line) << "rtpref " << c.rtpref << " arch " << c.arch << " " << entries[0].version;
        EXPECT_EQ(c.reason[0] ? 1 : 0, result) << line;
    }
}

TEST(RuntimeChoice, RangeHadOnlyTheOtherBitness)
{
    struct Case {
        const char *name;
        int rtpref, arch;
        std::vector<Runtime> list;
        // The common machine, or 0 when there is no single answer: nothing within the range,
        // different machines mixed, or a runtime that could be taken. An unknown one counts as a
        // machine of its own, so 32-bit plus unknown gives 0. The values match the foundBits
        // column of the message table below.
        int found;
    } cases[] = {
        {"64 with 32-bit ones only", RUNTIME_PREF_64_ONLY, 64, {{17, 0, 32, 0}, {11, 0, 32, 0}}, 32},
        {"64, the 64-bit one below the range", RUNTIME_PREF_64_ONLY, 64, {{17, 0, 32, 0}, {1, 8, 64, 0}}, 32},
        {"64 with an unknown one too", RUNTIME_PREF_64_ONLY, 64, {{17, 0, 32, 0}, {11, 0, U, 0}}, 0},
        {"32 with 64-bit ones only", RUNTIME_PREF_32_ONLY, 64, {{17, 0, 64, 0}}, 64},
        {"32-bit Windows with 64-bit ones only", RUNTIME_PREF_ANY, 32, {{17, 0, 64, 0}, {1, 8, 32, 0}}, 64},
        {"32-bit Windows, 64: mixed", RUNTIME_PREF_64_ONLY, 32, {{17, 0, 64, 0}, {11, 0, 32, 0}}, 0},
        {"nothing within the range", RUNTIME_PREF_64_ONLY, 64, {{1, 8, 32, 0}}, 0},
        {"empty list", RUNTIME_PREF_64_ONLY, 64, {}, 0},
        {"any on 64-bit Windows", RUNTIME_PREF_ANY, 64, {{1, 8, 32, 0}}, 0},
        // Installed ones do not count under bundled; the bundled one's range does.
        {"bundled, installed 32-bit", RUNTIME_PREF_BUNDLED, 64, {{17, 0, 32, 0}}, 0},
        {"bundled 64-bit on 32-bit Windows", RUNTIME_PREF_BUNDLED, 32, {{17, 0, 32, 0}, {11, 0, 64, 1}}, 64},
        // ARM64 runtimes among the finds.
        {"x64 Windows with ARM64 ones only", RUNTIME_PREF_ANY, 64, {{17, 0, A, 0}, {11, 0, A, 0}}, A},
        {"x64 Windows, ARM64 and 32-bit left out under 64", RUNTIME_PREF_64_ONLY, 64, {{17, 0, A, 0}, {11, 0, 32, 0}}, 0},
        {"ARM64 Windows, arm64 with x64 ones only", RUNTIME_PREF_ARM64_ONLY, ARM64_WINDOWS, {{17, 0, 64, 0}}, 64},
        {"ARM64 Windows, 64 with x86 ones only", RUNTIME_PREF_64_ONLY, ARM64_WINDOWS, {{17, 0, 32, 0}}, 32},
        {"ARM64 Windows, 32 with ARM64 ones only", RUNTIME_PREF_32_ONLY, ARM64_WINDOWS, {{17, 0, A, 0}}, A},
        {"ARM64 Windows, any: one could run", RUNTIME_PREF_ANY, ARM64_WINDOWS, {{17, 0, A, 0}}, 0},
    };
    for (const Case &c : cases) {
        TestList list(entriesOf(c.list));
        LaunchConfig cfg = choiceConfig(c.rtpref, c.arch);
        int got = rangeHadOnlyMachine(&list.list, &cfg);
        EXPECT_EQ(c.found, got) << c.name << ": got " << got;
    }
}

// Joins the program's folder, the configured runtime folder and the bin folder. exeDir brings its
// own trailing backslash, and an empty one leaves a relative path. At most one trailing slash of
// either kind is dropped from rtdir, so of two backslashes one stays, and slashes inside it are
// kept as written.
TEST(RuntimeChoice, BundledFolderBesideTheProgram)
{
    struct Case {
        const char *exeDir, *rtdir;
        // Counts the terminator. The full path here is 13 + 7 + 4 = 24 characters, so 25 is the
        // smallest capacity that holds it. At 24 the result is 0 and an empty string, never a path
        // cut short.
        size_t capacity;
        int fit;
        const char *expected;
    } cases[] = {
        {"C:\\apps\\Numo\\", "runtime", 64, 1, "C:\\apps\\Numo\\runtime\\bin"},
        {"C:\\apps\\Numo\\", "runtime\\", 64, 1, "C:\\apps\\Numo\\runtime\\bin"},
        {"C:\\apps\\Numo\\", "lib/jre/", 64, 1, "C:\\apps\\Numo\\lib/jre\\bin"},
        {"C:\\apps\\Numo\\", "runtime\\\\", 64, 1, "C:\\apps\\Numo\\runtime\\\\bin"},
        {"", "runtime", 64, 1, "runtime\\bin"},
        {"C:\\apps\\Numo\\", "runtime", 25, 1, "C:\\apps\\Numo\\runtime\\bin"},
        {"C:\\apps\\Numo\\", "runtime", 24, 0, ""},
        {"C:\\apps\\Numo\\", "runtime", 5, 0, ""},
    };
    for (const Case &c : cases) {
        // The capacity passed on comes from the table, so no row may name more than these 64
        // bytes.
        char folder[64];
        int fit = formBundledFolder(folder, c.capacity, c.exeDir, c.rtdir);
        EXPECT_EQ(c.fit, fit) << c.exeDir << c.rtdir << " in " << c.capacity;
        EXPECT_STREQ(c.expected, folder) << c.exeDir << c.rtdir << " in " << c.capacity;
    }
}

// A publisher's text replaces the launcher's own. In it, %s becomes the version range each time it
// occurs and %% becomes a single percent sign; other bytes are copied unchanged, including a lone
// percent sign at the end and bytes above 127.
TEST(NoJreMessage, PublishersTextTakesTheRangeForPercentS)
{
    struct Case {
        const char *text;
        int jmax[2];
        const char *expected;
    } cases[] = {
        {"Numo needs Java %s.", {-1, -1}, "Numo needs Java at least 11.0."},
        {"Numo needs Java %s.", {17, 0}, "Numo needs Java between 11.0 and 17.0."},
        {"%s%s", {-1, -1}, "at least 11.0at least 11.0"},
        {"100%% free, %s", {-1, -1}, "100% free, at least 11.0"},
        {"%%s is no range", {-1, -1}, "%s is no range"},
        // Any other conversion is text, never a print format.
        {"%d %n %x %1$s %", {-1, -1}, "%d %n %x %1$s %"},
        {"% s", {-1, -1}, "% s"},
        {"%S", {-1, -1}, "%S"},
        {"Line one\r\nLine two", {-1, -1}, "Line one\r\nLine two"},
        {"Caf\xe9 %s", {-1, -1}, "Caf\xe9 at least 11.0"},
    };
    for (const Case &c : cases) {
        LaunchConfig cfg = rangeConfig(11, 0, c.jmax[0], c.jmax[1]);
        strcpy(cfg.nojre, c.text);
        strcpy(cfg.nojreurl, "https://example.com/java");
        char text[256];
        // Passes a found machine of 32 and, through the config, an address, to show that neither
        // is added to a publisher's text in this form of the call.
        EXPECT_EQ(1, formatNoJreMessage(text, sizeof text, &cfg, 32)) << c.text;
        // The bitness note and the address belong to the launcher's own text.
        EXPECT_STREQ(c.expected, text) << c.text;
    }
}

TEST(NoJreMessage, PublishersTextAlwaysFitsItsRoom)
{
    // The widest range, in every pair of bytes of the longest text.
    LaunchConfig cfg = rangeConfig(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1);
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so it
    // cannot simply be negated. A major of that value is not -1, so it still counts as an upper
    // bound and the longer wording with four numbers is used.
    char range[64];
    ASSERT_EQ(1, formatVersionRange(range, sizeof range, &cfg));
    // Four numbers of 11 characters make 44, and "between ", " and " and the two dots add 8 + 5 +
    // 2 = 15. The growth of one %s is therefore at most from 2 bytes to 59, which the message
    // capacity has to allow for.
    EXPECT_EQ(59u, strlen(range)) << range;
    std::string text;
    while (text.size() + 2 < sizeof cfg.nojre) text += "%s";
    // With an even array size the loop stops two bytes short of it, so this character and the
    // terminator fill nojre exactly. For a size of 8 that is three pairs, the mark and the
    // terminator.
    text += "!";
    strcpy(cfg.nojre, text.c_str());
    // Static storage keeps this large buffer off the stack.
    static char message[NO_JRE_MESSAGE_CAPACITY];
    ASSERT_EQ(1, formatNoJreMessage(message, sizeof message, &cfg));
    std::string expected;
    // The integer division drops the final mark and leaves the number of %s pairs: 7 characters
    // give 3. The mark is added again in the comparison below.
    for (size_t i = 0; i < text.size() / 2; i++) expected += range;
    EXPECT_EQ(expected + "!", message);
}

// When the filled-in text does not fit, the result is 0 and the text as the publisher wrote it,
// placeholders included, cut to the room if need be. The filled text is 2 + 12 + 2 + 1 = 17
// characters, so 18 is the smallest capacity that takes it.
TEST(NoJreMessage, PublishersTextAsWrittenWhenTheRoomIsShort)
{
    struct Case {
        size_t capacity;
        int fit;
        // At capacity 17 the 8 raw characters still fit whole, at 5 they are cut to 4, and at 1
        // there is room for the terminator alone.
        const char *expected;
    } cases[] = {
        {20, 1, "abat least 1.8cd%"},
        {18, 1, "abat least 1.8cd%"},
        {17, 0, "ab%scd%%"},
        {5, 0, "ab%s"},
        {1, 0, ""},
    };
    for (const Case &c : cases) {
        LaunchConfig cfg = rangeConfig(1, 8, -1, -1);
        strcpy(cfg.nojre, "ab%scd%%");
        char text[32];
        // The fill gives the byte just past the stated capacity a known value, so the last check
        // in the loop can tell whether it was written. Capacities therefore have to stay below the
        // size of text.
        memset(text, 'X', sizeof text);
        EXPECT_EQ(c.fit, formatNoJreMessage(text, c.capacity, &cfg)) << c.capacity;
        EXPECT_STREQ(c.expected, text) << c.capacity;
        EXPECT_EQ('X', text[c.capacity]) << "wrote past " << c.capacity;
    }
}

// Covers the launcher's own message, in which the second line changes with the machine found and
// the last part with the address. The machines named as needed are those the preference allows and
// this Windows can run: 64/32 on 32-bit Windows asks for a 32-bit one only, while any on x64
// Windows asks for a 64-bit or 32-bit one.
TEST(NoJreMessage, OwnTextWithBitnessNoteAndAddress)
{
    const std::string bothFound = "Numo requires a JRE version of at least 11.0,\r\n";
    // The runtimes found were all left out for their machine: by the
    // preference (64 on x64 Windows, 32, arm64) or by this Windows (a 64-bit
    // one on 32-bit Windows, an ARM64 one on x64 Windows).
    struct Case {
        // 0 gives the plain wording that nothing was found; 32, 64 or the ARM64 value names the
        // one machine that was.
        int foundBits;
        int rtpref, windowsMachine;
        // Empty selects the default download address without a question. An address given here
        // takes its place and adds the question whether to open the page.
        const char *nojreurl;
        std::string expected;
    } cases[] = {
        {0, RUNTIME_PREF_ANY, 64, "", bothFound + "but this was not found on your system.\r\nPlease download it here: \r\n"
                            "https://www.java.com/download/"},
        {32, RUNTIME_PREF_64_ONLY, 64, "", bothFound + "but only a 32-bit one was found on your system, and a 64-bit one is needed.\r\n"
                             "Please download it here: \r\nhttps://www.java.com/download/"},
        {64, RUNTIME_PREF_ANY, 32, "", bothFound + "but only a 64-bit one was found on your system, and a 32-bit one is needed.\r\n"
                             "Please download it here: \r\nhttps://www.java.com/download/"},
        {64, RUNTIME_PREF_32_ONLY, 64, "", bothFound + "but only a 64-bit one was found on your system, and a 32-bit one is needed.\r\n"
                                                   "Please download it here: \r\nhttps://www.java.com/download/"},
        {A, RUNTIME_PREF_ANY, 64, "", bothFound + "but only an ARM64 one was found on your system, and a 64-bit or 32-bit one is needed.\r\n"
                                            "Please download it here: \r\nhttps://www.java.com/download/"},
        {A, RUNTIME_PREF_64_FIRST, 32, "", bothFound + "but only an ARM64 one was found on your system, and a 32-bit one is needed.\r\n"
                                                 "Please download it here: \r\nhttps://www.java.com/download/"},
        {64, RUNTIME_PREF_ARM64_ONLY, A, "", bothFound + "but only a 64-bit one was found on your system, and an ARM64 one is needed.\r\n"
                                                   "Please download it here: \r\nhttps://www.java.com/download/"},
        {32, RUNTIME_PREF_64_ONLY, A, "", bothFound + "but only a 32-bit one was found on your system, and an ARM64 or 64-bit one is needed.\r\n"
                                                "Please download it here: \r\nhttps://www.java.com/download/"},
        {0, RUNTIME_PREF_ANY, 64, "https://example.com/java?app=numo",
         bothFound + "but this was not found on your system.\r\nPlease download it here: \r\n"
                     "https://example.com/java?app=numo\r\n\r\nOpen this page now?"},
    };
    for (const Case &c : cases) {
        LaunchConfig cfg = rangeConfig(11, 0, -1, -1);
        // Set by hand instead of through choiceConfig, whose maximum of 17.0 would turn "at least"
        // into the "between" wording.
        cfg.rtpref = c.rtpref;
        cfg.windowsMachine = c.windowsMachine;
        strcpy(cfg.nojreurl, c.nojreurl);
        char text[512];
        EXPECT_EQ(1, formatNoJreMessage(text, sizeof text, &cfg, c.foundBits));
        EXPECT_EQ(c.expected, text) << c.foundBits << " " << c.nojreurl;
    }
}

// The range wording used inside both kinds of message. Only the major number of jmax decides
// whether there is an upper bound: -1 drops it even with a minor of 7, whereas 11 with minor -1 is
// a bound and is printed as stored.
TEST(NoJreMessage, VersionRangeText)
{
    struct Case {
        int jmin[2], jmax[2];
        const char *range;
    } cases[] = {
        {{1, 8}, {-1, -1}, "at least 1.8"},
        {{1, 8}, {-1, 7}, "at least 1.8"},
        {{11, 0}, {17, 0}, "between 11.0 and 17.0"},
        {{1, 8}, {11, -1}, "between 1.8 and 11.-1"},
    };
    for (const Case &c : cases) {
        LaunchConfig cfg = rangeConfig(c.jmin[0], c.jmin[1], c.jmax[0], c.jmax[1]);
        char range[64];
        EXPECT_EQ(1, formatVersionRange(range, sizeof range, &cfg));
        EXPECT_STREQ(c.range, range);
    }
}

TEST(RuntimeChoice, InstalledOnesBeforeTheBundledPick)
{
    // A fitting installed runtime ahead of the bundled pick is passed over
    // for it; without a bundled pick its reason stays the preference's.
    std::vector<JreEntry> entries = entriesOf({{17, 0, 64, 0}, {11, 0, 32, 1}, {12, 0, 32, 0}});
    // One folder serves all three entries, so the expected lines differ by version and reason
    // alone.
    char folder[] = "C:\\jre\\bin";
    for (JreEntry &e : entries) e.javawDir = folder;
    struct Case {
        int rtpref;
        // Both point into entries, so that vector must not grow or be reassigned while the cases
        // are in use. A null taken means that nothing was picked.
        const JreEntry *entry, *taken;
        // The bundled reason needs a bundled pick: 17.0 gets it when the 11.0 at index 1 was
        // taken, but an empty line when the pick is the installed 12.0 or null. An entry that is
        // itself the pick gets no line either.
        const char *expected;
    } cases[] = {
        {RUNTIME_PREF_ANY, &entries[0], &entries[1], "Passed over JRE 17.0 at C:\\jre\\bin: the bundled runtime comes first"},
        {RUNTIME_PREF_64_FIRST, &entries[0], &entries[1],
         "Passed over JRE 17.0 at C:\\jre\\bin: the bundled runtime comes first"},
        {RUNTIME_PREF_64_FIRST, &entries[2], &entries[0],
         "Passed over JRE 12.0 at C:\\jre\\bin: 32-bit, and 64-bit ones come first"},
        {RUNTIME_PREF_ANY, &entries[1], &entries[1], ""},
        {RUNTIME_PREF_ANY, &entries[0], nullptr, ""},
        {RUNTIME_PREF_ANY, &entries[0], &entries[2], ""},
    };
    for (const Case &c : cases) {
        LaunchConfig cfg = choiceConfig(c.rtpref, 64);
        char line[256];
        formatPassedOver(line, sizeof line, c.entry, &cfg, c.taken);
        EXPECT_STREQ(c.expected, line) << "rtpref " << c.rtpref;
    }
    // TestList copies the entries and gives the copies folders of their own, so the originals the
    // cases point at are untouched.
    TestList list(entries);
    LaunchConfig cfg = choiceConfig(RUNTIME_PREF_ANY, 64);
    // Confirms with the selection itself that the bundled 11.0 goes before the installed 17.0,
    // which is the situation the first reason above describes.
    EXPECT_EQ(1, firstAdequateRuntime(&list.list, &cfg));
}

// The console launcher passes over a runtime without java.exe: selection then
// takes the next one the preference allows, in the preference's own order.
TEST(RuntimeChoice, EntriesPassedOverAreNotTaken)
{
    struct Case {
        const char *name;
        int rtpref;
        std::vector<Runtime> list;
        // A marked entry is treated as if it were not in the list, and the preference's order
        // applies to the rest. Under 64/32 with a 32-bit 17.0 and 64-bit 12.0 and 11.0, marking
        // index 1 gives index 2, because the remaining 64-bit one still goes before the higher
        // 32-bit one.
        std::vector<int> passed;  // indexes marked as passed over
        // Marks do not loosen the preference: when the one runtime that is required is marked, the
        // answer is -1 and no other kind is offered instead.
        int expected;
    } cases[] = {
        {"any: the next highest", RUNTIME_PREF_ANY, {{17, 0, 64, 0}, {11, 0, 64, 0}}, {0}, 1},
        {"any: no mark is no change", RUNTIME_PREF_ANY, {{17, 0, 64, 0}, {11, 0, 64, 0}}, {}, 0},
        {"any: every one passed over", RUNTIME_PREF_ANY, {{17, 0, 64, 0}, {11, 0, 64, 0}}, {0, 1}, -1},
        {"a mark outside the range changes nothing", RUNTIME_PREF_ANY, {{21, 0, 64, 0}, {17, 0, 64, 0}}, {0}, 1},
        {"the bundled one passed over: the highest installed", RUNTIME_PREF_ANY,
         {{17, 0, 64, 0}, {12, 0, 64, 0}, {11, 0, 64, 1}}, {2}, 0},
        {"bundled only, passed over: none", RUNTIME_PREF_BUNDLED, {{17, 0, 64, 0}, {11, 0, 64, 1}}, {1}, -1},
        {"64/32: the next 64-bit before a higher 32-bit", RUNTIME_PREF_64_FIRST,
         {{17, 0, 32, 0}, {12, 0, 64, 0}, {11, 0, 64, 0}}, {1}, 2},
        {"64/32: then the 32-bit one", RUNTIME_PREF_64_FIRST, {{17, 0, 32, 0}, {11, 0, 64, 0}}, {1}, 0},
        {"64/32: unknown last", RUNTIME_PREF_64_FIRST, {{17, 0, U, 0}, {12, 0, 32, 0}, {11, 0, 64, 0}}, {1, 2}, 0},
        {"64 only: no 32-bit instead", RUNTIME_PREF_64_ONLY, {{17, 0, 64, 0}, {11, 0, 32, 0}}, {0}, -1},
        {"32 only: the next 32-bit", RUNTIME_PREF_32_ONLY, {{17, 0, 32, 0}, {12, 0, 64, 0}, {11, 0, 32, 0}}, {0}, 2},
    };
    for (const Case &c : cases) {
        TestList list(entriesOf(c.list));
        // One byte for each entry, with the same index as in the list, and one more for the slot
        // after the last. All start at zero, meaning not passed over.
        std::vector<unsigned char> marks(c.list.size() + 1, 0);
        for (int i : c.passed) marks[i] = 1;
        LaunchConfig cfg = choiceConfig(c.rtpref, 64);
        int got = firstAdequateRuntime(&list.list, &cfg, marks.data());
        EXPECT_EQ(c.expected, got) << c.name << ": got " << got;
    }
}

TEST(RuntimeChoice, ReasonForARuntimeWithoutJavaExe)
{
    // Whatever else would be said of it: it was a pick, so only this reason holds.
    std::vector<JreEntry> entries = entriesOf({{17, 0, 64, 0}, {11, 0, 32, 1}});
    char folder[] = "C:\\jre\\bin";
    for (JreEntry &e : entries) e.javawDir = folder;
    // The rows would give different results without the flag: the first an empty line, since 17.0
    // fits, and the third that the bundled runtime comes first. The reason about java.exe has to
    // replace both.
    struct Case {
        int rtpref;
        const JreEntry *entry, *taken;
    } cases[] = {
        {RUNTIME_PREF_ANY, &entries[0], nullptr},
        {RUNTIME_PREF_ANY, &entries[1], &entries[0]},
        {RUNTIME_PREF_64_FIRST, &entries[0], &entries[1]},
        {RUNTIME_PREF_BUNDLED, &entries[1], nullptr},
    };
    for (const Case &c : cases) {
        LaunchConfig cfg = choiceConfig(c.rtpref, 64);
        char line[256];
        // The last argument says that the entry was passed over for want of java.exe. It is given
        // apart from the entry and the config, as neither records it here.
        int result = formatPassedOver(line, sizeof line, c.entry, &cfg, c.taken, 1);
        EXPECT_EQ(1, result) << line;
        EXPECT_EQ(std::string("Passed over JRE ") + c.entry->version + " at C:\\jre\\bin: it has no java.exe", line)
            << "rtpref " << c.rtpref;
    }
}

// The console launcher's line: no question to answer, the address named.
TEST(NoJreMessage, WithoutTheQuestionTheAddressIsNamed)
{
    const std::string own = "Numo requires a JRE version of at least 11.0,\r\nbut this was not found on your system.\r\n"
                            "Please download it here: \r\n";
    const char *address = "https://example.com/java?app=numo";
    struct Case {
        const char *nojre;
        const char *nojreurl;
        // With 0 the question is left out of the launcher's own text. A publisher's text may ask a
        // question of its own, so with 0 the address is put on a new line after it, unless the
        // text already contains it or there is none. With 1 a publisher's text gets nothing added.
        int askToOpen;
        std::string expected;
    } cases[] = {
        {"", address, 0, own + address},
        {"", address, 1, own + address + "\r\n\r\nOpen this page now?"},
        {"", "", 0, own + "https://www.java.com/download/"},
        {"Numo needs Java %s. Open the support page?", address, 0,
         std::string("Numo needs Java at least 11.0. Open the support page?\r\n") + address},
        {"Numo needs Java %s. Open the support page?", address, 1, "Numo needs Java at least 11.0. Open the support page?"},
        {"Numo needs Java %s: see https://example.com/java?app=numo", address, 0,
         "Numo needs Java at least 11.0: see https://example.com/java?app=numo"},
        {"Numo needs Java %s.", "", 0, "Numo needs Java at least 11.0."},
    };
    for (const Case &c : cases) {
        LaunchConfig cfg = rangeConfig(11, 0, -1, -1);
        strcpy(cfg.nojre, c.nojre);
        strcpy(cfg.nojreurl, c.nojreurl);
        char text[512];
        EXPECT_EQ(1, formatNoJreMessage(text, sizeof text, &cfg, 0, c.askToOpen)) << c.nojre;
        EXPECT_EQ(c.expected, text) << c.nojre << " | " << c.nojreurl << " | " << c.askToOpen;
    }
    // An address that does not fit after the text: cut, and said so.
    LaunchConfig cfg = rangeConfig(11, 0, -1, -1);
    strcpy(cfg.nojre, "Numo needs Java %s.");
    strcpy(cfg.nojreurl, address);
    // The filled text is 30 characters and the line break 2, so 7 characters of the address fit
    // before the terminator.
    char text[40];
    EXPECT_EQ(0, formatNoJreMessage(text, sizeof text, &cfg, 0, 0));
    // Unlike a filled text that is itself too long, this one is kept with the range filled in, and
    // only the address is cut. The 0 returned above is what tells the caller that the address is
    // incomplete.
    EXPECT_EQ((std::string("Numo needs Java at least 11.0.\r\n") + address).substr(0, sizeof text - 1), text);
}
