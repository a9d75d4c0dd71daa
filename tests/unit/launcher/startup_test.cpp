/*
 * Checks the launcher's start-up helpers: splitting the program's path, reading it from Windows,
 * recognising installer arguments, forming the fallback log path and the start line, and deciding
 * whether the console log is wanted. Tables of inputs drive much of it, with the failing row named
 * in the message. The split tests share two file-level buffers that the next split overwrites, so
 * results are read before another call. Several checks sit right at a buffer's size, where room
 * for the closing NUL decides between 1 and 0.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "launcher/startup.h"

namespace {

// Shared by the split tests and overwritten by the next call; a test that needs an older result
// must copy it first.
char exeDir[EXE_DIR_CAPACITY];
char exeName[EXE_NAME_CAPACITY];

int split(const char *path)
{
    return splitProgramPath(path, exeDir, sizeof exeDir, exeName, sizeof exeName);
}

}  // namespace

TEST(SplitProgramPath, Table)
{
    // The folder keeps its last separator, of either kind, so folder and name join without adding
    // one. A name that is only ".exe" stays whole, "a.exe.exe" loses just the last ending, and an
    // empty path or name still counts as success.
    struct Case {
        const char *path;
        const char *dir;
        const char *name;
    } cases[] = {
        {"C:\\Apps\\Tool.exe", "C:\\Apps\\", "Tool"},
        {"C:/Apps/Tool.exe", "C:/Apps/", "Tool"},
        {"Tool.exe", "", "Tool"},
        // Only ".exe", in any letter case, is dropped.
        {"C:\\Apps\\mytool", "C:\\Apps\\", "mytool"},
        {"C:\\Apps\\ab", "C:\\Apps\\", "ab"},
        {"C:\\Apps\\abcd", "C:\\Apps\\", "abcd"},
        {"C:\\Apps\\Tool.EXE", "C:\\Apps\\", "Tool"},
        {"C:\\Apps\\Tool.Exe", "C:\\Apps\\", "Tool"},
        {"C:\\Apps\\Tool.com", "C:\\Apps\\", "Tool.com"},
        {"C:\\Apps\\Toolexe", "C:\\Apps\\", "Toolexe"},
        {"C:\\Apps\\.exe", "C:\\Apps\\", ".exe"},
        {"C:\\Apps\\a.exe.exe", "C:\\Apps\\", "a.exe"},
        {"C:\\Apps/sub\\x.exe", "C:\\Apps/sub\\", "x"},
        {"", "", ""},
        {"C:\\Apps\\", "C:\\Apps\\", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(1, split(c.path)) << c.path;
        EXPECT_STREQ(c.dir, exeDir) << c.path;
        EXPECT_STREQ(c.name, exeName) << c.path;
    }
}

TEST(SplitProgramPath, OverlongPartsAreRefusedNotCut)
{
    // The folder part alone exceeds its buffer although the name "Tool" would fit, so one overlong
    // part refuses the whole split.
    std::string longDir = "C:\\" + std::string(EXE_DIR_CAPACITY, 'd') + "\\Tool.exe";
    EXPECT_EQ(0, split(longDir.c_str()));
    EXPECT_STREQ("", exeDir);
    std::string longName = "C:\\" + std::string(EXE_NAME_CAPACITY, 'n') + ".exe";
    EXPECT_EQ(0, split(longName.c_str()));
    // One character fewer than the capacity leaves exactly the byte the NUL needs; the name before
    // it, one longer, was refused.
    std::string fits = "C:\\" + std::string(EXE_NAME_CAPACITY - 1, 'n') + ".exe";
    EXPECT_EQ(1, split(fits.c_str()));
    EXPECT_EQ(EXE_NAME_CAPACITY - 1, (int)std::string(exeName).size());
}

TEST(SplitProgramPath, Utf8Names)
{
    const std::string cjk = "\xe6\xb5\x8b";  // three bytes
    std::string longest;
    // 251 characters of three bytes make 753 bytes, so the name buffer needs 754 with the NUL:
    // sizes count bytes, while Windows limits file names by characters.
    for (int i = 0; i < 251; i++) longest += cjk;  // 251 characters and ".exe": a 255-character file name
    const struct {
        std::string path, dir, name;
    } cases[] = {
        {"C:\\\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82\\\xce\xa9.exe", "C:\\\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82\\",
         "\xce\xa9"},
        {"C:\\A\\\xf0\x9f\x98\x80 App.exe", "C:\\A\\", "\xf0\x9f\x98\x80 App"},
        {"C:\\A\\" + longest + ".exe", "C:\\A\\", longest},
        // No extension: the name stays whole.
        {"C:\\A\\" + cjk + cjk + cjk, "C:\\A\\", cjk + cjk + cjk},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(1, split(c.path.c_str())) << c.path;
        EXPECT_EQ(c.dir, std::string(exeDir)) << c.path;
        EXPECT_EQ(c.name, std::string(exeName)) << "got " << testing::PrintToString(std::string(exeName));
    }
}

TEST(ReadProgramPath, IsThePathWindowsReports)
{
    char path[EXE_DIR_CAPACITY];
    ASSERT_EQ(1, readProgramPath(path, sizeof path));
    char expected[EXE_DIR_CAPACITY];
    DWORD length = GetModuleFileNameA(NULL, expected, sizeof expected);
    ASSERT_GT(length, 0u);
    EXPECT_STREQ(expected, path);
    // A full path: a drive and a folder, whatever the current folder.
    EXPECT_EQ(':', path[1]) << path;
    // The path read from Windows goes straight into the split, the two steps working together on a
    // real path.
    EXPECT_EQ(1, split(path));
    EXPECT_NE('\0', exeDir[0]);
}

TEST(ReadProgramPath, TooSmallABufferIsRefused)
{
    // Even the shortest full path of this kind, "C:\a.exe", needs 9 bytes with its NUL. The "x"
    // put in first shows that a refusal empties the buffer.
    char path[8] = "x";
    EXPECT_EQ(0, readProgramPath(path, sizeof path));
    EXPECT_STREQ("", path);
}

TEST(InstallerInvocation, Table)
{
    // The word must be the second argument, matched exactly including case and trailing space, and
    // a third argument must follow; more after that do no harm.
    struct Case {
        std::vector<const char *> args;
        int installer;
    } cases[] = {
        {{"q.exe"}, 0},
        {{"q.exe", "_installJRE_"}, 0},
        {{"q.exe", "_installJRE_", "C:\\x\\"}, 1},
        {{"q.exe", "_installJRE_", "C:\\x\\", "extra"}, 1},
        {{"q.exe", "_INSTALLJRE_", "C:\\x\\"}, 0},
        {{"q.exe", "_installJRE_ ", "C:\\x\\"}, 0},
        {{"q.exe", "other", "_installJRE_", "C:\\x\\"}, 0},
    };
    for (Case &c : cases) {
        // The vectors hold no null pointer after the last argument, so the count alone marks the
        // end.
        EXPECT_EQ(c.installer, isInstallerInvocation((int)c.args.size(), const_cast<char **>(c.args.data())))
            << c.args.size() << " arguments";
    }
}

TEST(ElevatedInstallerInvocation, Table)
{
    // The marker counts only as the fourth argument: in third place it stands where the folder
    // belongs, and the row gives 0.
    struct Case {
        std::vector<const char *> args;
        int elevated;
    } cases[] = {
        {{"q.exe", "_installJRE_", "C:\\x\\", "_elevated_"}, 1},
        {{"q.exe", "_installJRE_", "C:\\x\\", "_elevated_", "more"}, 1},
        {{"q.exe", "_installJRE_", "C:\\x\\"}, 0},
        {{"q.exe", "_installJRE_", "C:\\x\\", "_ELEVATED_"}, 0},
        {{"q.exe", "_installJRE_", "_elevated_"}, 0},
        {{"q.exe", "other", "C:\\x\\", "_elevated_"}, 0},
    };
    for (Case &c : cases) {
        EXPECT_EQ(c.elevated, isElevatedInstallerInvocation((int)c.args.size(), const_cast<char **>(c.args.data())))
            << c.args.size() << " arguments";
    }
}

TEST(FallbackLogPath, Table)
{
    struct Case {
        const char *localAppData;
        const char *folder;
        const char *expected;
        int result;
    } cases[] = {
        {"C:\\Users\\me\\AppData\\Local", "Numo", "C:\\Users\\me\\AppData\\Local\\Numo\\quill_log.txt", 1},
        {"C:\\Users\\me\\AppData\\Local", "", "C:\\Users\\me\\AppData\\Local\\quill_log.txt", 1},
        {"D:\\Data", "My App", "D:\\Data\\My App\\quill_log.txt", 1},
        {"", "Numo", "", 0},
    };
    for (const Case &c : cases) {
        // Starts as "x" so that the row without a local folder proves the path was emptied, not
        // left alone.
        char path[EXE_DIR_CAPACITY] = "x";
        EXPECT_EQ(c.result, formFallbackLogPath(path, sizeof path, c.localAppData, c.folder, "quill_log.txt"))
            << c.localAppData << " " << c.folder;
        EXPECT_STREQ(c.expected, path) << c.localAppData << " " << c.folder;
    }
    // A path that does not fit is no path at all.
    char small[24] = "x";
    // The full path would be 11 + 5 + 14 = 30 characters, 31 bytes with the NUL, against 24.
    EXPECT_EQ(0, formFallbackLogPath(small, sizeof small, "C:\\Users\\me", "Numo", "quill_log.txt"));
    EXPECT_STREQ("", small);
    char exact[24] = "x";  // 23 characters and the NUL
    EXPECT_EQ(1, formFallbackLogPath(exact, sizeof exact, "C:\\U", "Numo", "quill_log.txt"));
    EXPECT_STREQ("C:\\U\\Numo\\quill_log.txt", exact);
}

TEST(StartLine, VersionAndLocalTime)
{
    char line[128];
    EXPECT_EQ(1, formatStartLine(line, sizeof line, "1.0.0", 2024, 3, 5, 14, 7, 9));
    EXPECT_STREQ("Quill launcher 1.0.0, started 2024-03-05 14:07:09 (local time)", line);
    EXPECT_EQ(1, formatStartLine(line, sizeof line, "12.3.4", 1999, 12, 31, 23, 59, 59));
    EXPECT_STREQ("Quill launcher 12.3.4, started 1999-12-31 23:59:59 (local time)", line);
    // "Quill launcher " is 15 characters, so 16 bytes hold just that and the NUL. Unlike a refused
    // path, a start line that does not fit keeps its beginning.
    char small[16];
    EXPECT_EQ(0, formatStartLine(small, sizeof small, "1.0.0", 2024, 3, 5, 14, 7, 9));
    EXPECT_STREQ("Quill launcher ", small);
}

// The console launcher writes its log only when QUILL_LOG is exactly 1: a
// value that merely starts with 1, or is longer than the check reads, is off.
TEST(ConsoleLogWanted, OnlyExactlyOne)
{
    struct Case {
        const char *value;  // null: the variable is not set
        int wanted;
    } cases[] = {
        {nullptr, 0}, {"1", 1}, {"", 0}, {"0", 0}, {"10", 0}, {"11", 0}, {"1x", 0},
        {" 1", 0}, {"1 ", 0}, {"01", 0}, {"yes", 0}, {"true", 0}, {"1111111111", 0},
    };
    for (const Case &c : cases) {
        // A null value deletes the variable, while "" sets it to nothing; both rows expect off.
        ASSERT_TRUE(SetEnvironmentVariableA("QUILL_LOG", c.value)) << GetLastError();
        EXPECT_EQ(consoleLogWanted(), c.wanted) << (c.value ? c.value : "(not set)");
    }
    std::string longValue(32000, '1');
    ASSERT_TRUE(SetEnvironmentVariableA("QUILL_LOG", longValue.c_str()));
    EXPECT_EQ(consoleLogWanted(), 0) << "a value longer than any buffer";
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // run later.
    SetEnvironmentVariableA("QUILL_LOG", NULL);
}
