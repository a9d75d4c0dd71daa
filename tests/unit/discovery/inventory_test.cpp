// The runtime list: version parsing, the order, merging by path and growth.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "discovery/inventory.h"

namespace {

// In rows with ok 0 the minor is not compared, and a major other than 0 is one the parser had
// stored before it gave up: "1.x.5" still leaves 1.
struct VersionCase {
    const char *text;
    int ok;
    int major, minor;
    int micro, update;
    const char *shown;  // the version text the log shows
};

// Parses text into a fresh list's candidate slot.
int parse(const char *text, JreEntry *out)
{
    // A new list for each text, so that no number left by the text before can pass for a result of
    // this one.
    EXPECT_TRUE(jreListInit());
    // The parser gets a writable copy and never the literal itself; the + 1 takes the closing NUL
    // along.
    std::vector<char> buffer(text, text + strlen(text) + 1);
    int ok = jreParseVersion(buffer.data());
    *out = *jreCandidate();
    return ok;
}

// The add sequence of every source, with a version text and a folder.
int add(const char *version, const char *folder)
{
    // Returns 1 when the find became an entry of its own, and 0 when it was merged into an entry
    // with the same folder or the list could not grow.
    std::vector<char> text(version, version + strlen(version) + 1);
    EXPECT_TRUE(jreParseVersion(text.data())) << "version " << version;
    // The folder is a heap copy because a committed entry keeps the pointer; the literals the
    // tests pass could not be freed below.
    jreCandidate()->javawDir = strdup(folder);
    // The order matters: the duplicate check looks at the candidate before it counts as an entry,
    // and && leaves the commit out when the folder is already listed.
    if (jreCheckDuplicate() && jreCommit()) return 1;
    // The candidate was not added, so nothing else holds its copy of the folder.
    free(jreCandidate()->javawDir);
    return 0;
}

// Only the four numbers are set; the version text stays empty and the folder null, which is enough
// for a comparison of versions.
JreEntry entry(int major, int minor, int micro = 0, int update = 0)
{
    JreEntry e = {};
    e.major = major;
    e.minor = minor;
    e.patch.micro = micro;
    e.patch.update = update;
    return e;
}

// The numbers as parsed, not the version text: an entry read from "17" shows as 17.0.0_0, so a
// failure message tells which field went wrong.
std::string shown(const JreEntry &e)
{
    return std::to_string(e.major) + "." + std::to_string(e.minor) + "." + std::to_string(e.patch.micro) + "_" +
           std::to_string(e.patch.update);
}

}  // namespace

TEST(JreParseVersion, Table)
{
    const VersionCase cases[] = {
        {"1.8.0_251", 1, 1, 8, 0, 251, "1.8.0_251"},
        {"11.0.2", 1, 11, 0, 2, 0, "11.0.2"},
        {"11.0.20", 1, 11, 0, 20, 0, "11.0.20"},
        {"1.8", 1, 1, 8, 0, 0, "1.8"},
        // One integer field stands for that major, minor 0, patch 0.
        {"17", 1, 17, 0, 0, 0, "17"},
        {"21", 1, 21, 0, 0, 0, "21"},
        {".17.", 1, 17, 0, 0, 0, ".17."},
        {"10.0.1+10", 1, 10, 0, 1, 0, "10.0.1+10"},
        {"17.0.9.9", 1, 17, 0, 9, 0, "17.0.9.9"},
        {"1.8.0_45", 1, 1, 8, 0, 45, "1.8.0_45"},
        {"1.8.0_392", 1, 1, 8, 0, 392, "1.8.0_392"},
        {"1.8.0_45_3", 1, 1, 8, 0, 45, "1.8.0_45_3"},
        {"1.8.0_251-b08", 1, 1, 8, 0, 251, "1.8.0_251-b08"},
        {"1.8.0_", 1, 1, 8, 0, 0, "1.8.0_"},
        {"1.8._7", 1, 1, 8, 0, 7, "1.8._7"},
        {"1.8.0 _7", 1, 1, 8, 0, 0, "1.8.0 _7"},
        {"..1...8..0_45.", 1, 1, 8, 0, 45, "..1...8..0_45."},
        {"1.8.0.0_1", 1, 1, 8, 0, 0, "1.8.0.0_1"},
        {"1.8.x", 1, 1, 8, 0, 0, "1.8.x"},
        {"1.8.-3_5", 1, 1, 8, 0, 5, "1.8.-3_5"},
        {"1.8.0_99999999999", 1, 1, 8, 0, 2147483647, "1.8.0_99999999999"},
        {" 1. +8", 1, 1, 8, 0, 0, "1. +8"},
        // The log shows the text up to a line break, without blanks around it.
        {"1.8.0_251\n", 1, 1, 8, 0, 251, "1.8.0_251"},
        {"11.0.2        ", 1, 11, 0, 2, 0, "11.0.2"},
        {"1.8\n", 0, 1, 0, 0, 0, "1.8"},
        {"1.8a", 0, 1, 0, 0, 0, "1.8a"},
        {"1.x.5", 0, 1, 0, 0, 0, "1.x.5"},
        {"17\n", 0, 0, 0, 0, 0, "17"},
        {"21-ea", 0, 0, 0, 0, 0, "21-ea"},
        {"MSI", 0, 0, 0, 0, 0, "MSI"},
        {"", 0, 0, 0, 0, 0, ""},
        {"...", 0, 0, 0, 0, 0, "..."},
    };
    for (const VersionCase &c : cases) {
        JreEntry got;
        int ok = parse(c.text, &got);
        EXPECT_EQ(c.ok, ok) << "text \"" << c.text << "\" got " << shown(got);
        // Checked for failed parses too: the log can then show a text that gave no version, such
        // as "MSI".
        EXPECT_STREQ(c.shown, got.version) << "text \"" << c.text << "\"";
        if (c.ok) {
            EXPECT_EQ(c.major, got.major) << "text \"" << c.text << "\"";
            EXPECT_EQ(c.minor, got.minor) << "text \"" << c.text << "\"";
            EXPECT_EQ(c.micro, got.patch.micro) << "text \"" << c.text << "\"";
            EXPECT_EQ(c.update, got.patch.update) << "text \"" << c.text << "\"";
        } else {
            // A failed parse may still have stored the major; the patch is 0.
            if (c.major) {
                // A 0 in the table means that the major of this failed parse is left open, not
                // that it must be 0.
                EXPECT_EQ(c.major, got.major) << "text \"" << c.text << "\"";
            }
            EXPECT_EQ(0, got.patch.micro) << "text \"" << c.text << "\"";
            EXPECT_EQ(0, got.patch.update) << "text \"" << c.text << "\"";
        }
    }
}

// The text has 107 characters, 7 of "11.0.2+" and 100 nines. Cutting it for the log must not turn
// a readable version into a failed parse.
TEST(JreParseVersion, LongTextIsCutForTheLog)
{
    std::string text = "11.0.2+" + std::string(100, '9');
    JreEntry got;
    ASSERT_EQ(1, parse(text.c_str(), &got));
    // One less than the capacity, as the last byte holds the NUL.
    EXPECT_EQ(text.substr(0, JRE_VERSION_TEXT_CAPACITY - 1), got.version);
    EXPECT_EQ(2, got.patch.micro);
}

// A negative result puts the first version ahead, so sorting by it gives the highest first. The
// rows with the smallest and largest int rule out a comparison by subtraction: 2147483647 minus
// -2147483648 does not fit an int and could come out with the wrong sign.
TEST(JreCompare, HigherVersionRanksFirst)
{
    struct {
        JreEntry a, b;
        int sign;  // -1: a before b, 1: after, 0: equal
    } cases[] = {
        {entry(11, 0, 2), entry(1, 8, 0, 251), -1},
        {entry(1, 8, 0, 251), entry(11, 0, 2), 1},
        // The update is a number: 1.8.0_45 < 1.8.0_251 < 1.8.0_392.
        {entry(1, 8, 0, 45), entry(1, 8, 0, 251), 1},
        {entry(1, 8, 0, 251), entry(1, 8, 0, 45), -1},
        {entry(1, 8, 0, 392), entry(1, 8, 0, 251), -1},
        {entry(1, 8, 0, 0), entry(1, 8, 0, 251), 1},
        // 11.0.2 < 11.0.20; 17 < 17.0.1.
        {entry(11, 0, 2), entry(11, 0, 20), 1},
        {entry(17, 0, 0), entry(17, 0, 1), 1},
        // The micro counts before the update.
        {entry(1, 8, 1, 0), entry(1, 8, 0, 999), -1},
        {entry(1, 7, 9), entry(1, 8, 0), 1},
        {entry(17, 0, 0), entry(17, 0, 0), 0},
        {entry(1, 8, 0, 392), entry(1, 8, 0, 392), 0},
        {entry(2147483647, 0), entry(-2147483647 - 1, 0), -1},
        {entry(-2147483647 - 1, 0), entry(2147483647, 0), 1},
        {entry(1, -2147483647 - 1), entry(1, 2147483647), 1},
        {entry(1, 8, 0, 2147483647), entry(1, 8, 0, 0), -1},
        {entry(1, 8, 0, 0), entry(1, 8, 0, 2147483647), 1},
    };
    for (const auto &c : cases) {
        // Only the sign is part of the contract, so the result is brought down to -1, 0 or 1
        // before it is compared.
        int got = jreCompare(c.a, c.b);
        int sign = got < 0 ? -1 : got > 0 ? 1 : 0;
        EXPECT_EQ(c.sign, sign) << shown(c.a) << " vs " << shown(c.b) << " got " << got;
    }
}

// Each version text doubles as its folder. That keeps the entries apart, since equal folders would
// be merged, and lets the sorted list be read back as a line of versions.
TEST(JreSort, HighestFirst)
{
    ASSERT_TRUE(jreListInit());
    const char *versions[] = {"1.8", "1.8.0_251", "11.0.20", "1.8.0_45", "17", "1.6.0_45", "1.8.0_392",
                              "11.0.2", "17.0.1"};
    for (const char *v : versions) ASSERT_TRUE(add(v, v));
    jreSort();
    std::string order;
    for (int i = 0; i < jreList.count; i++) order += std::string(jreList.entries[i].javawDir) + " ";
    // "17" counts as 17.0.0 and so comes after 17.0.1; "1.8" counts as 1.8.0_0 and comes after
    // 1.8.0_45.
    EXPECT_EQ("17.0.1 17 11.0.20 11.0.2 1.8.0_392 1.8.0_251 1.8.0_45 1.8 1.6.0_45 ", order);
}

// The three orders have the highest version come last, first and in the middle, so the entry must
// both take over a higher version and hold out against a lower one.
TEST(JreCheckDuplicate, SameFolderMergesToHighestInEitherOrder)
{
    // The merge uses the same order: 1.8.0_251 is above 1.8.0_45 and 1.8.
    const char *orders[][3] = {{"1.8", "1.8.0_45", "1.8.0_251"},
                               {"1.8.0_251", "1.8.0_45", "1.8"},
                               {"1.8.0_45", "1.8.0_251", "1.8"}};
    for (const auto &order : orders) {
        ASSERT_TRUE(jreListInit());
        EXPECT_EQ(1, add(order[0], "C:\\jre\\bin"));
        // 0 whether or not this find raises the version: a merge changes the entry in place and
        // never adds one.
        EXPECT_EQ(0, add(order[1], "C:\\jre\\bin")) << "second find " << order[1];
        EXPECT_EQ(0, add(order[2], "C:\\jre\\bin")) << "third find " << order[2];
        ASSERT_EQ(1, jreList.count) << "order " << order[0] << ", " << order[1];
        EXPECT_EQ(1, jreList.entries[0].major);
        EXPECT_EQ(8, jreList.entries[0].minor);
        EXPECT_EQ(0, jreList.entries[0].patch.micro) << "order " << order[0] << ", " << order[1];
        EXPECT_EQ(251, jreList.entries[0].patch.update) << "order " << order[0] << ", " << order[1];
        // The log shows the version of the find that gave the entry its version.
        EXPECT_STREQ("1.8.0_251", jreList.entries[0].version) << "order " << order[0] << ", " << order[1];
        // add has freed the second and third copies of the folder by now, so the entry must still
        // hold the first one.
        EXPECT_STREQ("C:\\jre\\bin", jreList.entries[0].javawDir);
    }
}

// Folders are compared as plain text: another letter case or a doubled backslash makes a new
// entry, even where Windows would open the same folder.
TEST(JreCheckDuplicate, OtherSpellingsAreOtherEntries)
{
    ASSERT_TRUE(jreListInit());
    EXPECT_EQ(1, add("1.8", "C:\\jre\\bin"));
    EXPECT_EQ(1, add("1.8", "c:\\JRE\\bin"));
    EXPECT_EQ(1, add("1.8", "C:\\jre\\\\bin"));
    // The first spelling again, so it is merged into entry 0.
    EXPECT_EQ(0, add("1.7", "C:\\jre\\bin"));
    EXPECT_EQ(3, jreList.count);
    // A lower version never replaces a higher one.
    EXPECT_EQ(8, jreList.entries[0].minor);
}

TEST(JreCommit, CapacityDoublesAndCandidateSlotAlwaysExists)
{
    ASSERT_TRUE(jreListInit());
    EXPECT_EQ(1, jreList.capacity);
    EXPECT_EQ(0, jreList.count);
    // The capacity after each commit: it doubles as soon as the count reaches it, so the second
    // commit turns 2 into 4 and the fourth turns 4 into 8.
    const int expected[] = {2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 8; i++) {
        char folder[32];
        snprintf(folder, sizeof folder, "C:\\jre%d\\bin", i);
        ASSERT_EQ(1, add("1.8", folder));
        EXPECT_EQ(i + 1, jreList.count);
        EXPECT_EQ(expected[i], jreList.capacity) << "after commit " << i + 1;
        // At least one slot stays free beyond the entries, which is where the next candidate is
        // filled in.
        EXPECT_GT(jreList.capacity, jreList.count);
    }
    // Read back only after all the growth, to show that the entries survived each move to a larger
    // array.
    for (int i = 0; i < 8; i++) {
        char folder[32];
        snprintf(folder, sizeof folder, "C:\\jre%d\\bin", i);
        EXPECT_STREQ(folder, jreList.entries[i].javawDir) << "entry " << i;
    }
}

namespace {

// Takes the process's free heap in ever smaller blocks until not even a
// small block is left, so that the next allocation fails as it would on a
// machine out of memory.
std::vector<void *> exhaustHeap()
{
    std::vector<void *> blocks;
    // The room for the pointers is taken first: with the heap used up, push_back could not grow
    // the vector. It also bounds the loop below to 65,536 blocks in all.
    blocks.reserve(1 << 16);
    // From 64 MiB down to 16 bytes in twelve sizes; the large blocks take most of the memory
    // quickly and the small ones fill the gaps left between them.
    for (size_t size = 64u << 20; size >= 16; size /= 4) {
        while (blocks.size() < blocks.capacity()) {
            void *block = malloc(size);
            if (!block) break;
            blocks.push_back(block);
        }
    }
    return blocks;
}

}  // namespace

// The candidate is filled in and checked before the heap is used up, so that the growth inside
// jreCommit is what fails.
TEST(JreCommit, FailedGrowthSkipsTheCandidateAndKeepsTheList)
{
    ASSERT_TRUE(jreListInit());
    ASSERT_EQ(1, add("1.8", "C:\\first\\bin"));
    ASSERT_EQ(1, add("1.8", "C:\\second\\bin"));
    ASSERT_EQ(1, add("1.8", "C:\\third\\bin"));
    ASSERT_EQ(4, jreList.capacity);
    // The fourth commit must grow the array from 4 to 8 slots.
    char version[] = "11.0.2";
    ASSERT_TRUE(jreParseVersion(version));
    char folder[] = "C:\\fourth\\bin";
    jreCandidate()->javawDir = folder;
    ASSERT_EQ(1, jreCheckDuplicate());
    std::vector<void *> blocks = exhaustHeap();
    JreEntry *before = jreList.entries;
    int committed = jreCommit();
    // Memory is given back before the first EXPECT, because a failure message needs the heap
    // itself; until then the results wait in plain variables.
    for (void *block : blocks) free(block);
    EXPECT_EQ(0, committed) << "after taking " << blocks.size() << " blocks";
    EXPECT_EQ(3, jreList.count);
    EXPECT_EQ(4, jreList.capacity);
    // The same pointer as before: a failed growth must leave the old array in place, not lose it.
    EXPECT_EQ(before, jreList.entries);
    EXPECT_STREQ("C:\\third\\bin", jreList.entries[2].javawDir);
    // With memory back the same candidate is added.
    EXPECT_EQ(1, jreCommit());
    EXPECT_EQ(4, jreList.count);
    EXPECT_EQ(8, jreList.capacity);
    EXPECT_STREQ("C:\\fourth\\bin", jreList.entries[3].javawDir);
}
