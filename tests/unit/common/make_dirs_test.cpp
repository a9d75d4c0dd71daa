// makeDirs on real folders below the temporary folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include "common/make_dirs.h"
#include "tests/unit/unpack/unpack_support.h"

using namespace unpacktest;

namespace {

struct MakeDirsResult {
    int result;
    std::string text;  // the path text afterwards
    std::string log;
};

// makeDirs or makeDirsWithoutLinks on a copy of path, with its log.
MakeDirsResult runMakeDirs(const std::string &path, int (*make)(char *) = makeDirs)
{
    char text[32768];
    strcpy(text, path.c_str());
    LogCapture capture;
    capture.start();
    int result = make(text);
    MakeDirsResult out = {result, text, capture.stop()};
    return out;
}

}  // namespace

TEST(MakeDirs, CreatesTheFoldersAlongAPath)
{
    std::string root = makeTempFolder("md");
    struct Case {
        const char *relative;  // below root
        const char *tree;      // root's tree afterwards
    } cases[] = {
        {"\\a\\b\\file.jar", "a\\;a\\b\\;"},         // the file itself is never made
        {"\\c\\d\\", "c\\;c\\d\\;"},                 // a trailing backslash: both folders
        {"\\a\\b\\again.jar", "a\\;a\\b\\;"},        // folders that exist are accepted
        {"\\e\\\\f\\g", "e\\;e\\f\\;"},              // a doubled backslash names the same folder twice
    };
    std::string expectedTree;
    for (const Case &c : cases) {
        std::string path = root + c.relative;
        MakeDirsResult got = runMakeDirs(path);
        EXPECT_EQ(got.result, 1) << path << " log: " << got.log;
        EXPECT_EQ(got.text, path) << "the text must come back whole";
        EXPECT_EQ(got.log, "") << path;
        std::string tree = treeOf(root);
        EXPECT_NE(tree.find(c.tree), std::string::npos) << path << " tree: " << tree;
        EXPECT_FALSE(isFile(path)) << path;
    }
    EXPECT_EQ(treeOf(root), "a\\;a\\b\\;c\\;c\\d\\;e\\;e\\f\\;");
    removeTree(root);
}

TEST(MakeDirs, NameWithoutBackslashMakesNothing)
{
    std::string root = makeTempFolder("md");
    char saved[MAX_PATH];
    GetCurrentDirectoryA(sizeof saved, saved);
    ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
    MakeDirsResult got = runMakeDirs("file.jar");
    SetCurrentDirectoryA(saved);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(treeOf(root), "");
    removeTree(root);
}

TEST(MakeDirs, LeadingBackslashMeansTheCurrentDrivesRoot)
{
    // The current folder is on the temporary folder's drive (C: under Wine),
    // so \name\a\f lands in that drive's root; the test removes it again.
    std::string root = makeTempFolder("md");
    char saved[MAX_PATH];
    GetCurrentDirectoryA(sizeof saved, saved);
    ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
    std::string top = "quill_md_root_" + std::to_string(GetCurrentProcessId());
    MakeDirsResult got = runMakeDirs("\\" + top + "\\a\\f");
    SetCurrentDirectoryA(saved);
    std::string onDrive = root.substr(0, 2) + "\\" + top;
    EXPECT_EQ(got.result, 1) << got.log;
    EXPECT_TRUE(isFolder(onDrive)) << onDrive;
    EXPECT_TRUE(isFolder(onDrive + "\\a")) << onDrive;
    EXPECT_FALSE(isFolder(onDrive + "\\a\\f"));
    EXPECT_EQ(treeOf(root), "") << "nothing below the current folder";
    removeTree(onDrive);
    removeTree(root);
}

// Both walks fail the same way where a file is in the way or the drive is
// missing (MAKE_DIRS_FAILED is makeDirs' 0).
TEST(MakeDirs, FailsAtAPrefixThatIsAFileAndLeavesTheTextCutThere)
{
    std::string root = makeTempFolder("md");
    CreateDirectoryA((root + "\\a").c_str(), nullptr);
    writeFile(root + "\\a\\blocker", "x");
    struct Case {
        std::string path, cutAt;
    } cases[] = {
        {root + "\\a\\blocker\\b\\file", root + "\\a\\blocker"},
        {root + "\\a\\blocker\\", root + "\\a\\blocker"},
        // A drive that does not exist: the drive is skipped, its first folder fails.
        {"Q:\\quill\\x\\", "Q:\\quill"},
    };
    for (int (*make)(char *) : {makeDirs, makeDirsWithoutLinks}) {
        const char *which = make == makeDirs ? "makeDirs" : "makeDirsWithoutLinks";
        for (const Case &c : cases) {
            MakeDirsResult got = runMakeDirs(c.path, make);
            EXPECT_EQ(got.result, MAKE_DIRS_FAILED) << which << " " << c.path;
            EXPECT_EQ(got.text, c.cutAt) << which << " " << c.path;
            EXPECT_EQ(got.log, "Mkdir failed: " + c.cutAt + "\n") << which << " " << c.path;
        }
    }
    EXPECT_EQ(treeOf(root), "a\\;a\\blocker;");
    removeTree(root);
}

// Links (which make the walk stop with MAKE_DIRS_LINK) are made by the
// end-to-end tests (test_links.py): Wine's CreateSymbolicLink makes nothing.
TEST(MakeDirsWithoutLinks, MakesAndAcceptsPlainFolders)
{
    std::string root = makeTempFolder("mdl");
    struct Case {
        std::string path;
        std::string tree;  // root's tree afterwards
    } cases[] = {
        {root + "\\a\\b\\file.jar", "a\\;a\\b\\;"},
        {root + "\\c\\d\\", "a\\;a\\b\\;c\\;c\\d\\;"},
        {root + "\\a\\b\\again\\", "a\\;a\\b\\;a\\b\\again\\;c\\;c\\d\\;"},
        // Doubled backslashes, as the drive's root joined with jdir gives.
        {root + "\\\\e\\\\f\\", "a\\;a\\b\\;a\\b\\again\\;c\\;c\\d\\;e\\;e\\f\\;"},
    };
    for (const Case &c : cases) {
        MakeDirsResult got = runMakeDirs(c.path, makeDirsWithoutLinks);
        EXPECT_EQ(got.result, MAKE_DIRS_OK) << c.path << " log: " << got.log;
        EXPECT_EQ(got.text, c.path) << "the text must come back whole";
        EXPECT_EQ(got.log, "") << c.path;
        EXPECT_EQ(treeOf(root), c.tree) << c.path;
    }
    removeTree(root);
}

// A failed install undoes what its makeDirs made: the folders below what
// existed before, deepest first, and only while they are empty.
TEST(MakeDirs, RemovesOnlyTheEmptyFoldersItMade)
{
    struct Case {
        const char *before;   // folders made first, below root ("" for none)
        const char *file;     // a file put in after makeDirs ("" for none)
        const char *tree;     // root's tree after the removal
        const char *removed;  // the folders logged, below root
    } cases[] = {
        {"", "", "", "a\\b\\c;a\\b;a;"},
        {"\\a", "", "a\\;", "a\\b\\c;a\\b;"},                     // a folder that was there stays
        {"\\a\\b\\c", "", "a\\;a\\b\\;a\\b\\c\\;", ""},           // all there before: nothing is removed
        {"", "\\a\\b\\kept.txt", "a\\;a\\b\\;a\\b\\kept.txt;", "a\\b\\c;"},  // not empty: stops there
    };
    for (const Case &c : cases) {
        std::string root = makeTempFolder("rm");
        if (*c.before) ASSERT_EQ(runMakeDirs(root + c.before + "\\").result, 1);
        std::string path = root + "\\a\\b\\c\\";
        size_t existing = existingFolderLength(path.c_str());
        EXPECT_EQ(existing, root.size() + 1 + (*c.before ? strlen(c.before) : 0)) << c.before;
        ASSERT_EQ(runMakeDirs(path).result, 1);
        if (*c.file) {
            FILE *f = fopen((root + c.file).c_str(), "wb");
            ASSERT_TRUE(f);
            fclose(f);
        }
        LogCapture capture;
        capture.start();
        removeEmptyFoldersBelow(path.c_str(), existing);
        std::string log = capture.stop();
        std::string expected;
        for (const char *p = c.removed; *p;) {
            const char *end = strchr(p, ';');
            expected += "Removed the empty folder " + root + "\\" + std::string(p, end) + "\n";
            p = end + 1;
        }
        EXPECT_EQ(log, expected) << c.before << " " << c.file;
        EXPECT_EQ(treeOf(root), c.tree) << c.before << " " << c.file;
        removeTree(root);
    }
}
