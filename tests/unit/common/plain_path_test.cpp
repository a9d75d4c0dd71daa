// Paths judged and files made without following links, on real folders below
// the temporary folder. Wine's CreateSymbolicLink reports success and makes
// nothing, so no symbolic link can be made from here: links made the way
// Wine makes them (Unix symbolic links in the prefix) are judged by the
// end-to-end tests (test_links.py, through the link probe). Hard links work
// under Wine and are used here.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

#include "common/plain_path.h"
#include "tests/unit/unpack/unpack_support.h"

using namespace unpacktest;

namespace {

const char *kindName(int kind)
{
    static const char *const names[] = {"missing", "folder", "file", "link", "unreadable"};
    return kind >= 0 && kind <= PATH_UNREADABLE ? names[kind] : "?";
}

std::string kindOf(const std::string &path)
{
    DWORD error = 0;
    return kindName(plainPathKind(path.c_str(), &error));
}

typedef HANDLE (*OpenFile)(const char *path, DWORD share, int *kind, DWORD *error);

// Opens path with open and, when it opened, writes text into it; whether it
// opened, and the kind it reported.
struct Opened {
    bool opened;
    std::string kind;
    DWORD error;
};

Opened openAndWrite(OpenFile open, const std::string &path, const char *text)
{
    int kind = -1;
    DWORD error = 0;
    HANDLE file = open(path.c_str(), FILE_SHARE_READ, &kind, &error);
    Opened got = {file != INVALID_HANDLE_VALUE, kindName(kind), error};
    if (got.opened) {
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, text, (DWORD)strlen(text), &written, nullptr)) << path;
        CloseHandle(file);
    }
    return got;
}

}  // namespace

TEST(PlainPathKind, WhatIsThere)
{
    std::string root = makeTempFolder("pp");
    CreateDirectoryA((root + "\\folder").c_str(), nullptr);
    writeFile(root + "\\folder\\file.txt", "x");
    ASSERT_TRUE(CreateHardLinkA((root + "\\second name.txt").c_str(), (root + "\\folder\\file.txt").c_str(), nullptr));
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
    struct Case {
        std::string path;
        const char *kind;
    } cases[] = {
        {root, "folder"},
        {root + "\\", "folder"},
        {root + "\\folder", "folder"},
        {root + "\\folder\\file.txt", "file"},
        // Another letter case and doubled backslashes name the same things.
        {root + "\\FOLDER\\File.TXT", "file"},
        {root + "\\\\folder\\\\file.txt", "file"},
        // Relative to the current folder.
        {"folder\\file.txt", "file"},
        {"folder", "folder"},
        // A hard link is a plain file with two names.
        {root + "\\second name.txt", "file"},
        {root + "\\nothing", "missing"},
        {root + "\\nothing\\below", "missing"},
        // A file is no folder to look into.
        {root + "\\folder\\file.txt\\x", "missing"},
        {"C:\\", "folder"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.kind, kindOf(c.path)) << c.path;
    SetCurrentDirectoryA(current);
    removeTree(root);
}

TEST(CreatePlainFile, OnlyWhereNothingIs)
{
    std::string root = makeTempFolder("pp");
    CreateDirectoryA((root + "\\folder").c_str(), nullptr);
    writeFile(root + "\\taken.txt", "keep me");
    struct Case {
        std::string path;
        bool opened;
        const char *kind;
    } cases[] = {
        {root + "\\new.txt", 1, "file"},
        {root + "\\taken.txt", 0, "file"},
        {root + "\\folder", 0, "folder"},
        {root + "\\no folder\\new.txt", 0, "missing"},
    };
    for (const Case &c : cases) {
        Opened got = openAndWrite(createPlainFile, c.path, "new");
        EXPECT_EQ(c.opened, got.opened) << c.path << " error " << got.error;
        EXPECT_EQ(c.kind, got.kind) << c.path;
    }
    EXPECT_EQ(readFile(root + "\\new.txt"), "new");
    EXPECT_EQ(readFile(root + "\\taken.txt"), "keep me") << "an existing file is never opened";
    EXPECT_TRUE(isFolder(root + "\\folder"));
    removeTree(root);
}

TEST(CreatePlainFile, DeleteOnCloseRemovesTheNewFile)
{
    std::string root = makeTempFolder("pp");
    std::string path = root + "\\gone.txt";
    int kind = -1;
    DWORD error = 0;
    HANDLE file = createPlainFile(path.c_str(), 0, &kind, &error);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << error;
    EXPECT_EQ(1, deleteOnClose(file));
    EXPECT_TRUE(isFile(path)) << "still there while open";
    CloseHandle(file);
    EXPECT_FALSE(isFile(path)) << "removed when closed";
    removeTree(root);
}

TEST(RewritePlainFile, EmptiesAPlainFileAndLeavesEverythingElse)
{
    std::string root = makeTempFolder("pp");
    CreateDirectoryA((root + "\\folder").c_str(), nullptr);
    writeFile(root + "\\old.txt", "an earlier log");
    // A second name for a file elsewhere: writing through it would change
    // that file too.
    writeFile(root + "\\folder\\elsewhere.txt", "not ours");
    ASSERT_TRUE(CreateHardLinkA((root + "\\hard.txt").c_str(), (root + "\\folder\\elsewhere.txt").c_str(), nullptr));
    struct Case {
        std::string path;
        bool opened;
        const char *kind;
    } cases[] = {
        {root + "\\old.txt", 1, "file"},
        {root + "\\fresh.txt", 1, "file"},
        {root + "\\hard.txt", 0, "link"},
        {root + "\\folder", 0, "folder"},
        {root + "\\no folder\\log.txt", 0, "missing"},
    };
    for (const Case &c : cases) {
        Opened got = openAndWrite(rewritePlainFile, c.path, "log");
        EXPECT_EQ(c.opened, got.opened) << c.path << " error " << got.error;
        EXPECT_EQ(c.kind, got.kind) << c.path;
    }
    EXPECT_EQ(readFile(root + "\\old.txt"), "log") << "emptied, then written";
    EXPECT_EQ(readFile(root + "\\fresh.txt"), "log");
    EXPECT_EQ(readFile(root + "\\folder\\elsewhere.txt"), "not ours");
    EXPECT_EQ(readFile(root + "\\hard.txt"), "not ours");
    removeTree(root);
}
