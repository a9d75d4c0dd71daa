#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "launcher/runtime_range.h"

namespace {

LaunchConfig rangeConfig(int jminMajor, int jminMinor, int jmaxMajor, int jmaxMinor)
{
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
    std::vector<JreEntry> entries;
    std::vector<std::string> dirs;
    JreList list;
    TestList(std::vector<JreEntry> versions)
    {
        entries = versions;
        for (size_t i = 0; i < entries.size(); i++) dirs.push_back("C:\\jre" + std::to_string(i) + "\\bin");
        for (size_t i = 0; i < entries.size(); i++) entries[i].javawDir = &dirs[i][0];
        entries.push_back(JreEntry{});
        list.entries = entries.data();
        list.count = (int)versions.size();
        list.capacity = (int)entries.size();
    }
};

}  // namespace

TEST(RuntimeRange, Table)
{
    struct Case {
        int jmin[2];
        int jmax[2];
        int version[2];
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
        EXPECT_EQ(c.adequate, runtimeIsAdequate(c.version[0], c.version[1], &cfg))
            << c.version[0] << "." << c.version[1] << " in [" << c.jmin[0] << "." << c.jmin[1] << ", "
            << c.jmax[0] << "." << c.jmax[1] << "]";
    }
}

TEST(RuntimeRange, FirstAdequateEntryOfTheSortedList)
{
    struct Case {
        std::vector<JreEntry> list;
        int jmin[2];
        int jmax[2];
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

TEST(RuntimeRange, NextAdequateEntryFromAnIndex)
{
    TestList list({{17, 0, {0, 0}, nullptr}, {1, 7, {0, 0}, nullptr}, {11, 0, {0, 0}, nullptr}, {1, 8, {0, 0}, nullptr}});
    LaunchConfig cfg = rangeConfig(1, 8, -1, -1);
    struct Case {
        int start;
        int expected;
    } cases[] = {{-5, 0}, {0, 0}, {1, 2}, {2, 2}, {3, 3}, {4, -1}, {99, -1}};
    for (const Case &c : cases) EXPECT_EQ(c.expected, nextAdequateRuntime(&list.list, &cfg, c.start)) << c.start;
}

TEST(NoJreMessage, TwoOrFourNumbers)
{
    char text[512];
    LaunchConfig open = rangeConfig(1, 8, -1, -1);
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
    EXPECT_STREQ("https://www.java.com/download/", JAVA_DOWNLOAD_ADDRESS);
}

TEST(PassedOver, ReasonForEachRuntimeOutsideTheRange)
{
    struct Case {
        int jmin[2];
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
        char folder[] = "C:\\jre\\bin";
        entry.javawDir = folder;
        char line[256];
        int result = formatPassedOver(line, sizeof line, &entry, &cfg);
        EXPECT_STREQ(c.expected, line) << c.text;
        EXPECT_EQ(c.expected[0] != '\0' ? 1 : 0, result) << c.text;
    }
}
