// uzStart, uzRun and uzCleanup on archives held in memory, unpacked into
// private folders below the temporary folder. Each test drives a whole
// unpacking as the window does: start, wait for the final event, read the
// counts, clean up.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include "tests/native/zip/zip_builder.h"
#include "tests/unit/unpack/unpack_support.h"
#include "unpack/file_pool.h"
#include "unpack/unzipper.h"

using namespace unpacktest;
using namespace zipbuild;

namespace {

std::string runtimeArchive()
{
    return archiveOf({folder("jre/"), folder("jre/bin/"), file("jre/bin/javaw.exe", compressible(50000))});
}

// The entries with the runtime's javaw.exe after them: an archive without one
// is refused before anything is written.
std::vector<Entry> withJavaw(std::vector<Entry> entries)
{
    entries.push_back(file("jre/bin/javaw.exe", "MZ"));
    return entries;
}

void expectIdle(const char *when)
{
    EXPECT_EQ(unzipState.destPath, nullptr) << when;
    EXPECT_EQ(unzipState.entriesDone, 0) << when;
    EXPECT_EQ(unzipState.entryCount, -1) << when;
    EXPECT_EQ(threadIsHeld(&unzipState.thread), 0) << when;
}

}  // namespace

TEST(Unzipper, UnpacksFoldersThenTheFileWithOneProgressEventEach)
{
    std::string root = makeTempFolder("uz");
    std::string data = compressible(50000);
    Outcome got = unpack(root, runtimeArchive());
    ASSERT_EQ(got.started, 1) << got.log;
    ASSERT_EQ(got.gotFinal, 1) << got.log;
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 12:0") << got.log;
    // Every progress event comes after its count is visible under the mutex.
    for (size_t i = 0; i + 1 < got.events.size(); i++) EXPECT_EQ(got.events[i].entriesDone, (int)i + 1) << i;
    EXPECT_EQ(got.entriesDone, 3);
    EXPECT_EQ(got.entryCount, 3);
    EXPECT_EQ(got.cleanedUp, 1);
    EXPECT_EQ(treeOf(root), "jre\\;jre\\bin\\;jre\\bin\\javaw.exe;");
    EXPECT_TRUE(readFile(root + "\\jre\\bin\\javaw.exe") == data);
    std::string expectedLog = "Make directory \"" + root + "\\\"\n" +
                              "Number of files: 3\n"
                              "Make directory " + root + "\\jre\\\n"
                              "Make directory " + root + "\\jre\\bin\\\n"
                              "Extract " + root + "\\jre\\bin\\javaw.exe\n"
                              "Success.\n"
                              "Unzipper thread joined: the archive was unpacked.\n"
                              "Unzipper cleaned up successfully.\n";
    EXPECT_EQ(got.log, expectedLog);
    expectIdle("after uzCleanup");
    removeTree(root);
}

TEST(Unzipper, FolderWithOrWithoutTrailingBackslashGivesTheSameDestination)
{
    std::string root = makeTempFolder("uz");
    const std::string folders[] = {root, root + "\\"};
    for (const std::string &folder : folders) {
        clearEvents();
        LogCapture capture;
        capture.start();
        std::string archive = archiveOf({});
        int started = uzStart(collectEvent, folder.c_str(), (const unsigned char *)archive.data(), (int)archive.size());
        // The worker owns destPath while it runs (makeDirs cuts it in place):
        // it is read once the final event has come. The archive has no
        // entries, so it still holds the destination folder alone.
        waitForFinalEvent();
        std::string destPath = unzipState.destPath ? unzipState.destPath : "(none)";
        int baseLen = unzipState.baseLen;
        uzCleanup();
        std::string log = capture.stop();
        EXPECT_EQ(started, 1) << folder;
        EXPECT_EQ(destPath, root + "\\") << folder;
        EXPECT_EQ(baseLen, (int)root.size() + 1) << folder;
        EXPECT_EQ(log.find("Make directory \"" + root + "\\\"\n"), 0u) << log;
    }
    removeTree(root);
}

TEST(Unzipper, CreatesFolderEntriesBeforeAnyFileWhateverTheirOrder)
{
    std::string root = makeTempFolder("uz");
    Outcome got = unpack(root, archiveOf(withJavaw({file("jre/bin/a.dll", "aaa"), file("jre/b.txt", "bb", 0),
                                                    folder("jre/bin/"), file("jre/bin/c.exe", "c"), folder("jre/")})));
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 10:0 10:0 10:0 12:0") << got.log;
    size_t lastFolder = got.log.rfind("Make directory ");
    size_t firstFile = got.log.find("Extract ");
    EXPECT_LT(lastFolder, firstFile) << got.log;
    // The folder phase keeps the central directory's order; the files are
    // shared out among the threads, each written once.
    EXPECT_LT(got.log.find("Make directory " + root + "\\jre\\bin\\"), got.log.find("Make directory " + root + "\\jre\\\n"));
    for (const char *name : {"a.dll", "b.txt", "c.exe", "javaw.exe"}) {
        size_t at = got.log.find(name);
        EXPECT_NE(at, std::string::npos) << name;
        EXPECT_EQ(got.log.find(name, at + 1), std::string::npos) << name << " " << got.log;
    }
    EXPECT_EQ(treeOf(root), "jre\\;jre\\b.txt;jre\\bin\\;jre\\bin\\a.dll;jre\\bin\\c.exe;jre\\bin\\javaw.exe;");
    removeTree(root);
}

TEST(Unzipper, FileWhoseFolderHasNoEntryGetsItsFoldersMade)
{
    // As Python's zipfile, zip -D and many build tools write archives: some
    // or all folders have no entry of their own. Only entries count.
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        const char *events;
    } cases[] = {
        {"one folder entry", {folder("jre/"), file("jre/release", "r"), file("jre/bin/javaw.exe", "j"),
                              file("jre/lib/a/b/deep.txt", "d")}, "10:0 10:0 10:0 10:0 12:0"},
        {"no folder entries", {file("jre/bin/javaw.exe", "j"), file("jre/release", "r"),
                               file("jre/lib/a/b/deep.txt", "d")}, "10:0 10:0 10:0 12:0"},
    };
    for (const Case &c : cases) {
        std::string root = makeTempFolder("uz");
        Outcome got = unpack(root, archiveOf(c.entries));
        EXPECT_EQ(eventText(got.events), c.events) << c.what << " " << got.log;
        EXPECT_NE(got.log.find("Make directory " + root + "\\jre\\bin\\\n"), std::string::npos) << got.log;
        EXPECT_NE(got.log.find("Make directory " + root + "\\jre\\lib\\a\\b\\\n"), std::string::npos) << got.log;
        EXPECT_NE(got.log.find("Unzipper thread joined: the archive was unpacked.\n"), std::string::npos) << got.log;
        EXPECT_EQ(treeOf(root), "jre\\;jre\\bin\\;jre\\bin\\javaw.exe;jre\\lib\\;jre\\lib\\a\\;jre\\lib\\a\\b\\;"
                                "jre\\lib\\a\\b\\deep.txt;jre\\release;")
            << c.what;
        EXPECT_EQ(readFile(root + "\\jre\\lib\\a\\b\\deep.txt"), "d");
        removeTree(root);
    }
}

TEST(Unzipper, FolderOfAFileWithoutEntryIsNotMadeThroughAFile)
{
    std::string root = makeTempFolder("uz");
    CreateDirectoryA((root + "\\jre").c_str(), nullptr);
    writeFile(root + "\\jre\\bin", "a file where the folder should go");
    Outcome got = unpack(root, archiveOf({file("jre/release", "r"), file("jre/bin/javaw.exe", "j")}));
    EXPECT_EQ(eventText(got.events), "11:-1") << got.log;
    EXPECT_NE(got.log.find("mkdirs failed for " + root + "\\jre\\bin!\n"), std::string::npos) << got.log;
    // Nothing is written before every folder stands.
    EXPECT_EQ(treeOf(root), "jre\\;jre\\bin;");
    removeTree(root);
}

TEST(Unzipper, ReplacesAnExistingFileAndAcceptsExistingFolders)
{
    std::string root = makeTempFolder("uz");
    CreateDirectoryA((root + "\\jre").c_str(), nullptr);
    CreateDirectoryA((root + "\\jre\\bin").c_str(), nullptr);
    writeFile(root + "\\jre\\bin\\javaw.exe", std::string(200000, 'o'));
    SetFileAttributesA((root + "\\jre\\bin\\javaw.exe").c_str(), FILE_ATTRIBUTE_READONLY);
    Outcome got = unpack(root, runtimeArchive());
    // A read-only file cannot be deleted on Windows; that one fails with
    // UZ_ERR_OVERWRITE. A plain file is replaced.
    EXPECT_EQ(eventText(got.events), "10:0 10:0 11:-3") << got.log;
    SetFileAttributesA((root + "\\jre\\bin\\javaw.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
    got = unpack(root, runtimeArchive());
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 12:0") << got.log;
    std::string content = readFile(root + "\\jre\\bin\\javaw.exe");
    EXPECT_TRUE(content == compressible(50000)) << "got " << content.size() << " bytes";
    // The same archive once more: everything exists already.
    got = unpack(root, runtimeArchive());
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 12:0") << got.log;
    EXPECT_EQ(treeOf(root), "jre\\;jre\\bin\\;jre\\bin\\javaw.exe;");
    removeTree(root);
}

TEST(Unzipper, FolderAtAFilesPathFailsWithOverwrite)
{
    std::string root = makeTempFolder("uz");
    CreateDirectoryA((root + "\\jre").c_str(), nullptr);
    CreateDirectoryA((root + "\\jre\\bin").c_str(), nullptr);
    CreateDirectoryA((root + "\\jre\\bin\\javaw.exe").c_str(), nullptr);
    Outcome got = unpack(root, runtimeArchive());
    EXPECT_EQ(eventText(got.events), "10:0 10:0 11:-3") << got.log;
    std::string path = root + "\\jre\\bin\\javaw.exe";
    // DeleteFile on a folder: ERROR_ACCESS_DENIED (5) on Windows and Wine.
    EXPECT_NE(got.log.find("The file " + path + " exists but cannot be deleted (0x5)!\n"), std::string::npos) << got.log;
    EXPECT_EQ(got.log.find("Extract "), std::string::npos) << got.log;
    EXPECT_TRUE(isFolder(path));
    removeTree(root);
}

TEST(Unzipper, FolderMarkedOnlyByItsAttributeMakesTheFoldersAboveIt)
{
    std::string root = makeTempFolder("uz");
    Outcome got = unpack(root, archiveOf(withJavaw({folder("jre/lib")})));
    EXPECT_EQ(eventText(got.events), "10:0 10:0 12:0") << got.log;
    EXPECT_EQ(treeOf(root), "jre\\;jre\\bin\\;jre\\bin\\javaw.exe;");
    removeTree(root);
}

TEST(Unzipper, ArchiveWithoutARuntimeIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char *what;
        std::vector<Entry> entries;
    } cases[] = {
        {"empty", {}},
        {"java.exe only", {folder("jre/"), folder("jre/bin/"), file("jre/bin/java.exe", "MZ")}},
        {"javaw.exe in the wrong folder", {file("jre/javaw.exe", "MZ"), file("jre/lib/bin/javaw.exe", "MZ")}},
        {"top folder two deep", {file("a/b/bin/javaw.exe", "MZ")}},
        {"a file beside the top folder", {file("jdk-21/bin/javaw.exe", "MZ"), file("README", "r")}},
        {"two top folders", {file("jdk-21/bin/javaw.exe", "MZ"), file("other/x", "x")}},
    };
    for (const Case &c : cases) {
        std::string root = makeTempFolder("uz");
        Outcome got = unpack(root, archiveOf(c.entries));
        EXPECT_EQ(eventText(got.events), "11:-4") << c.what << " " << got.log;
        EXPECT_EQ(got.entriesDone, 0) << c.what;
        EXPECT_NE(got.log.find("The archive holds no Java runtime (no bin/javaw.exe).\n"), std::string::npos)
            << c.what << " " << got.log;
        EXPECT_EQ(treeOf(root), "") << c.what;
        removeTree(root);
    }
}

TEST(Unzipper, VendorLayoutsLandInTheRuntimeFolder)
{
    const std::string runtimeTree = "jre\\;jre\\bin\\;jre\\bin\\javaw.exe;jre\\lib\\;jre\\lib\\modules;jre\\release;";
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        std::string tree;
        const char *line;  // "" for none
    } cases[] = {
        {"jre at the root", {folder("jre/"), file("jre/bin/javaw.exe", "MZ"), file("jre/lib/modules", "m"),
                             file("jre/release", "r")}, runtimeTree, ""},
        {"jre at the root beside other files", {file("jre/bin/javaw.exe", "MZ"), file("README.txt", "x")},
         "README.txt;jre\\;jre\\bin\\;jre\\bin\\javaw.exe;", ""},
        {"one top folder with its entries", {folder("jdk-21.0.5+11-jre/"), folder("jdk-21.0.5+11-jre/bin/"),
                                             file("jdk-21.0.5+11-jre/bin/javaw.exe", "MZ"),
                                             file("jdk-21.0.5+11-jre/lib/modules", "m"),
                                             file("jdk-21.0.5+11-jre/release", "r")}, runtimeTree,
         "The runtime is in the archive's top folder jdk-21.0.5+11-jre; it goes into jre.\n"},
        {"one top folder without entries", {file("zulu21.38.21-ca-jre21.0.5-win_x64/release", "r"),
                                            file("zulu21.38.21-ca-jre21.0.5-win_x64/BIN/JAVAW.EXE", "MZ"),
                                            file("zulu21.38.21-ca-jre21.0.5-win_x64/lib/modules", "m")},
         "jre\\;jre\\BIN\\;jre\\BIN\\JAVAW.EXE;jre\\lib\\;jre\\lib\\modules;jre\\release;", ""},
        {"bin at the root", {folder("bin/"), file("bin/javaw.exe", "MZ"), file("lib/modules", "m"),
                             file("release", "r")}, runtimeTree,
         "The runtime is at the archive's root; it goes into jre.\n"},
        {"bin at the root, backslashes", {file("bin\\javaw.exe", "MZ"), file("lib\\modules", "m"), file("release", "r")},
         runtimeTree, ""},
    };
    for (const Case &c : cases) {
        std::string root = makeTempFolder("uz");
        Outcome got = unpack(root, archiveOf(c.entries));
        EXPECT_EQ(got.events.back().event, UZ_COMPLETE) << c.what << " " << got.log;
        EXPECT_EQ(got.entriesDone, (int)c.entries.size()) << c.what;
        EXPECT_EQ(treeOf(root), c.tree) << c.what << " " << got.log;
        if (c.line[0]) {
            EXPECT_NE(got.log.find(c.line), std::string::npos) << c.what << " " << got.log;
        }
        removeTree(root);
    }
}

TEST(Unzipper, BytesThatAreNoArchiveFailToOpenAfterOnlyTheDestinationIsMade)
{
    std::string good = runtimeArchive();
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"zero bytes", ""},
        {"a download cut short", good.substr(0, good.size() - 30)},
        {"an HTML error page", "<html><body>404 Not Found</body></html>"},
    };
    for (const Case &c : cases) {
        std::string root = makeTempFolder("uz");
        std::string dest = root + "\\install";
        Outcome got = unpack(dest, c.bytes);
        EXPECT_EQ(eventText(got.events), "11:-2") << c.what << " " << got.log;
        EXPECT_EQ(got.entryCount, -1) << c.what;
        EXPECT_EQ(got.log, "Make directory \"" + dest + "\\\"\nFailed to initialize zip archive!\n"
                           "Unzipper thread joined: unpacking failed (return code 0).\nUnzipper cleaned up successfully.\n")
            << c.what;
        EXPECT_EQ(treeOf(root), "install\\;") << c.what;
        removeTree(root);
    }
}

TEST(Unzipper, DestinationThatCannotBeMadeFailsWithMkdirs)
{
    std::string root = makeTempFolder("uz");
    writeFile(root + "\\taken", "a file where the install folder should go");
    Outcome got = unpack(root + "\\taken\\jre-home", runtimeArchive());
    EXPECT_EQ(eventText(got.events), "11:-1") << got.log;
    EXPECT_NE(got.log.find("Mkdir failed: " + root + "\\taken\nmkdirs failed for " + root + "\\taken!\n"),
              std::string::npos)
        << got.log;
    removeTree(root);
}

TEST(Unzipper, FolderEntryThatCannotBeMadeFailsWithMkdirs)
{
    std::string root = makeTempFolder("uz");
    writeFile(root + "\\jre", "a file where a folder should go");
    Outcome got = unpack(root, runtimeArchive());
    EXPECT_EQ(eventText(got.events), "11:-1") << got.log;
    EXPECT_NE(got.log.find("Make directory " + root + "\\jre\\\nMkdir failed: " + root + "\\jre\nmkdirs failed for " +
                           root + "\\jre!\n"),
              std::string::npos)
        << got.log;
    removeTree(root);
}

// Each name, as a file entry and as a folder entry after the two good folders
// jre/ and jre/bin/, is refused before anything is written for it.
static void expectRefusedBeforeWriting(const std::vector<const char *> &names)
{
    for (const char *name : names) {
        for (int asFolder = 0; asFolder < 2; asFolder++) {
            std::string root = makeTempFolder("uz");
            std::string dest = root + "\\install";
            std::string entryName = asFolder ? std::string(name) + "/" : std::string(name);
            Entry refused = asFolder ? folder(entryName) : file(entryName, "refused");
            Outcome got = unpack(dest, archiveOf(withJavaw({folder("jre/"), folder("jre/bin/"), refused})));
            // Every name is judged before the first folder is made.
            EXPECT_EQ(eventText(got.events), "11:-2") << entryName << " " << got.log;
            EXPECT_NE(got.log.find("Extraction failed for " + entryName + "!\n"), std::string::npos)
                << entryName << " " << got.log;
            EXPECT_EQ(got.log.find("Extract " + dest), std::string::npos) << entryName << " " << got.log;
            EXPECT_EQ(treeOf(root), "install\\;") << entryName;
            removeTree(root);
        }
    }
}

TEST(Unzipper, RefusesNamesThatLeadOutOfTheFolderBeforeWritingThem)
{
    expectRefusedBeforeWriting({
        "/evil.txt", "\\evil.txt", "C:evil.txt", "jre/C:/evil.txt", "jre/bin/evil.txt:stream",
        "../evil.txt", "..\\evil.txt", "jre/../../evil.txt", "jre\\..\\..\\evil.txt", "jre/bin/..",
        "jre\\bin\\..", "..", "jre/../jre/bin/evil.txt", "jre/..\\evil.txt",
    });
    // Nothing reached the drive's root either.
    EXPECT_FALSE(isFile("C:\\evil.txt"));
}

TEST(Unzipper, AcceptsNamesThatOnlyLookLikeParentFolders)
{
    // Names that merely contain two dots. (Windows drops trailing dots from a
    // path's last part, so names ending in dots are left out here.)
    std::string root = makeTempFolder("uz");
    Outcome got = unpack(root, archiveOf(withJavaw({folder("jre/"), folder("jre/...dots/"), file("jre/..x", "1"),
                                                    file("jre/a..b", "2"), file("jre/...dots/..y", "3")})));
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 10:0 10:0 10:0 12:0") << got.log;
    EXPECT_EQ(treeOf(root), "jre\\;jre\\...dots\\;jre\\...dots\\..y;jre\\..x;jre\\a..b;jre\\bin\\;jre\\bin\\javaw.exe;");
    removeTree(root);
}

TEST(Unzipper, HostileArchivesFailCleanlyInsideTheFolder)
{
    std::string big(8 * 1024 * 1024, 'A');
    struct Case {
        const char *what;
        Archive archive;
        std::string tree;  // what may exist below the install folder afterwards
    };
    std::vector<Case> cases;
    auto base = [] {
        Archive a;
        a.entries = {folder("jre/"), folder("jre/bin/"), file("jre/bin/javaw.exe", compressible(100000))};
        return a;
    };
    {
        Case c = {"corrupt CRC", base(), "install\\;install\\jre\\;install\\jre\\bin\\;"};
        c.archive.entries[2].overrideCrc = true;
        c.archive.entries[2].crc = 0xdeadbeef;
        cases.push_back(c);
    }
    {
        Case c = {"bomb", base(), "install\\;install\\jre\\;install\\jre\\bin\\;"};
        c.archive.entries[2].data = big;
        c.archive.entries[2].overrideUncompressedSize = true;
        c.archive.entries[2].uncompressedSize = 4096;
        cases.push_back(c);
    }
    {
        Case c = {"compressed size beyond the buffer", base(), "install\\;install\\jre\\;install\\jre\\bin\\;"};
        c.archive.entries[2].overrideCompressedSize = true;
        c.archive.entries[2].compressedSize = 0x7fff0000;
        cases.push_back(c);
    }
    {
        Case c = {"local header offset beyond the buffer", base(), "install\\;"};
        c.archive.entries[2].overrideLocalOffset = true;
        c.archive.entries[2].localOffset = 0x40000000;
        cases.push_back(c);
    }
    {
        Case c = {"directory offset beyond the buffer", base(), "install\\;"};
        c.archive.overrideDirectoryOffset = true;
        c.archive.directoryOffset = 0x7ffffff0;
        cases.push_back(c);
    }
    {
        Case c = {"entry count too high", base(), "install\\;"};
        c.archive.overrideEntryCount = true;
        c.archive.entryCount = 4;
        cases.push_back(c);
    }
    {
        Case c = {"entry count too low", base(), "install\\;"};
        c.archive.overrideEntryCount = true;
        c.archive.entryCount = 2;
        cases.push_back(c);
    }
    {
        Case c = {"encrypted entry", base(), "install\\;install\\jre\\;install\\jre\\bin\\;"};
        c.archive.entries[2].flags = 1;
        cases.push_back(c);
    }
    for (const Case &c : cases) {
        std::string root = makeTempFolder("uz");
        std::string dest = root + "\\install";
        Outcome got = unpack(dest, build(c.archive));
        std::string events = eventText(got.events);
        EXPECT_EQ(events.substr(events.size() < 5 ? 0 : events.size() - 5), "11:-2") << c.what << " " << got.log;
        EXPECT_EQ(got.cleanedUp, 1) << c.what;
        EXPECT_EQ(treeOf(root), c.tree) << c.what << " " << got.log;
        removeTree(root);
    }
}

TEST(Unzipper, SecondStartIsRefusedUntilCleanup)
{
    std::string root = makeTempFolder("uz");
    std::string archive = runtimeArchive();
    clearEvents();
    LogCapture capture;
    capture.start();
    int first = uzStart(collectEvent, root.c_str(), (const unsigned char *)archive.data(), (int)archive.size());
    int whileRunning = uzStart(collectEvent, root.c_str(), (const unsigned char *)archive.data(), (int)archive.size());
    waitForFinalEvent();
    int afterFinal = uzStart(collectEvent, root.c_str(), (const unsigned char *)archive.data(), (int)archive.size());
    int cleaned = uzCleanup();
    std::string log = capture.stop();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(whileRunning, 0);
    EXPECT_EQ(afterFinal, 0);
    EXPECT_EQ(cleaned, 1);
    EXPECT_EQ(countOf(log, "Multiple simultaneous unzippers not implemented!\n"), 2) << log;
    EXPECT_EQ(eventText(events()), "10:0 10:0 10:0 12:0") << log;
    expectIdle("after uzCleanup");

    // A Retry: the same bytes once more after the clean-up.
    Outcome again = unpack(root, archive);
    EXPECT_EQ(again.started, 1) << again.log;
    EXPECT_EQ(eventText(again.events), "10:0 10:0 10:0 12:0") << again.log;
    expectIdle("after the second uzCleanup");
    removeTree(root);
}

TEST(Unzipper, CleanupWithoutAStartResetsTheRecord)
{
    LogCapture capture;
    capture.start();
    int result = uzCleanup();
    std::string log = capture.stop();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(log, "Unzipper cleaned up successfully.\n");
    expectIdle("after a lone uzCleanup");
}

TEST(Unzipper, FolderTooLongForThePathBufferIsRefused)
{
    std::string folder(32767, 'a');  // with its backslash, 32768 characters: no room for the NUL
    LogCapture capture;
    capture.start();
    int started = uzStart(collectEvent, folder.c_str(), nullptr, 0);
    std::string log = capture.stop();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(log, "The install folder is too long for the unzipper (32767 characters)!\n");
    expectIdle("after a refused start");
}

TEST(Unzipper, WildcardInANameNeverTouchesOtherFiles)
{
    // The overwrite rule looks the path up with FindFirstFile, which expands
    // wildcards; the deletion that follows does not, so a name with * or ?
    // fails instead of removing whatever the pattern matched.
    const char *names[] = {"jre/*.dll", "jre/?.dll", "jre/*"};
    for (const char *name : names) {
        std::string root = makeTempFolder("uz");
        CreateDirectoryA((root + "\\jre").c_str(), nullptr);
        writeFile(root + "\\jre\\a.dll", "keep me");
        Outcome got = unpack(root, archiveOf(withJavaw({folder("jre/"), file(name, "pattern")})));
        // javaw.exe is written by another thread, before the failure or
        // stopped by it.
        std::string events = eventText(got.events);
        EXPECT_TRUE(events == "10:0 10:0 11:-3" || events == "10:0 11:-3") << name << " " << got.log;
        // ERROR_INVALID_NAME from DeleteFile on Wine (as on Windows).
        EXPECT_NE(got.log.find("exists but cannot be deleted (0x7b)!\n"), std::string::npos) << name << " " << got.log;
        EXPECT_EQ(readFile(root + "\\jre\\a.dll"), "keep me") << name << " " << got.log;
        std::string tree = treeOf(root);
        EXPECT_TRUE(tree == "jre\\;jre\\a.dll;jre\\bin\\;" || tree == "jre\\;jre\\a.dll;jre\\bin\\;jre\\bin\\javaw.exe;")
            << name << " " << tree;
        removeTree(root);
    }
}

TEST(Unzipper, RefusesNamesWindowsWouldNotTakeAsWritten)
{
    // Device names would open the device instead of a file; Windows drops a
    // trailing dot or blank, so "jre." would write into "jre" and "java.exe "
    // over "java.exe".
    expectRefusedBeforeWriting({
        "jre/CON", "jre/con.txt", "jre/bin/aux", "jre/NUL.dll", "jre/Prn.tar.gz", "jre/COM1", "jre/com9.log",
        "jre/LPT1", "jre/lpt9.txt", "jre/NUL .txt", "CON/x.txt", "jre/nul/x", "jre/COM0", "jre/lpt0.dll",
        "jre/COM\xc2\xb9", "jre/com\xc2\xb2.txt", "jre/LPT\xc2\xb3", "jre/lpt\xc2\xb9/x", "jre/CONIN$",
        "jre/conout$.log",
        "jre/bin./java.exe", "jre/bin/javaw.exe.", "jre/bin/javaw.exe ", "jre /bin/java.exe", "jre/bin/.",
        "jre/./bin/java.exe", "jre/bin/ ",
    });
}

TEST(Unzipper, AcceptsNamesThatOnlyLookLikeDevices)
{
    std::string root = makeTempFolder("uz");
    // LPT10 and COM10 are no devices (LPT0 and COM0 are).
    Outcome got = unpack(root, archiveOf(withJavaw({folder("jre/"), folder("jre/CONFIG/"), file("jre/COM10", "1"),
                                                    file("jre/LPT10.txt", "2"), file("jre/nul_x", "3"),
                                                    file("jre/CONFIG/AUXI", "4"), file("jre/.hidden", "5"),
                                                    file("jre/ lead", "6")})));
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 10:0 10:0 10:0 10:0 10:0 10:0 12:0") << got.log;
    EXPECT_EQ(treeOf(root), "jre\\;jre\\ lead;jre\\.hidden;jre\\COM10;jre\\CONFIG\\;jre\\CONFIG\\AUXI;jre\\LPT10.txt;"
                            "jre\\bin\\;jre\\bin\\javaw.exe;jre\\nul_x;")
        << got.log;
    removeTree(root);
}

TEST(Unzipper, NameLongerThanTheNameBufferIsRefusedNotCut)
{
    // Folder entries of nested folders of 200 characters each. A name of
    // 1023 characters fits the name buffer and is used whole: its folders
    // are asked for (and then cannot be made: the file functions take at
    // most 259 characters, under Wine as on Windows, so the mkdirs step
    // fails). A longer one would have to be cut to 1023 and would then name
    // another folder: it is refused before anything is asked for it.
    auto nestedFolder = [](size_t length) {
        std::string name = "jre/";
        while (name.size() < length - 1) {
            name += std::string(std::min<size_t>(200, length - 1 - name.size()), 'n');
            if (name.size() < length - 1) name += "/";
        }
        return name + "/";
    };
    struct Case {
        size_t length;
        const char *events;
        int refused;
    } cases[] = {{1023, "10:0 11:-1", 0}, {1024, "11:-2", 1}, {1500, "11:-2", 1}};
    for (const Case &c : cases) {
        std::string root = makeTempFolder("uz");
        std::string name = nestedFolder(c.length);
        ASSERT_EQ(c.length, name.size());
        Outcome got = unpack(root, archiveOf(withJavaw({folder("jre/"), folder(name)})));
        EXPECT_EQ(eventText(got.events), c.events) << c.length << " " << got.log;
        std::string path = root + "\\" + name;
        for (char &ch : path) {
            if (ch == '/') ch = '\\';
        }
        size_t refusal = got.log.find("Extraction failed for " + name.substr(0, 1023) + "!\n");
        size_t asked = got.log.find("Make directory " + path + "\n");
        EXPECT_EQ(c.refused, refusal != std::string::npos) << c.length << " " << got.log;
        EXPECT_EQ(!c.refused, asked != std::string::npos) << c.length << " " << got.log;
        EXPECT_EQ(treeOf(root), c.refused ? "" : "jre\\;") << c.length;
        removeTree(root);
    }
}

TEST(Unzipper, HardLinkAtAFilesPathIsReplacedWithoutTouchingItsOtherName)
{
    // A second name of a file outside the install folder, where the archive
    // puts a file: the name is removed and a new file written, so the file
    // outside keeps its contents (writing into the existing file would have
    // changed it).
    std::string root = makeTempFolder("uz");
    std::string outside = makeTempFolder("uz-outside");
    writeFile(outside + "\\precious.dll", "precious");
    CreateDirectoryA((root + "\\jre").c_str(), nullptr);
    CreateDirectoryA((root + "\\jre\\bin").c_str(), nullptr);
    ASSERT_TRUE(CreateHardLinkA((root + "\\jre\\bin\\javaw.exe").c_str(), (outside + "\\precious.dll").c_str(), nullptr));
    Outcome got = unpack(root, runtimeArchive());
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 12:0") << got.log;
    EXPECT_TRUE(readFile(root + "\\jre\\bin\\javaw.exe") == compressible(50000));
    EXPECT_EQ(readFile(outside + "\\precious.dll"), "precious");
    removeTree(root);
    removeTree(outside);
}

TEST(Unzipper, FailureInOneThreadStopsTheOthersAndLeavesNoHalfWrittenFile)
{
    if (filePoolSize(8) < 2) GTEST_SKIP() << "one processor: no second thread to stop";
    // Large entries that take a while to inflate, and a stored one whose CRC
    // is wrong (found before its first byte is written). It is the largest,
    // so it is taken first (the pool takes the largest entries first) and
    // fails while the other threads are in the middle of theirs, whatever
    // the number of processors.
    std::string big = compressible(48 * 1024 * 1024);
    std::vector<Entry> entries = {folder("jre/"), folder("jre/bin/"), file("jre/bin/javaw.exe", "MZ")};
    for (int i = 0; i < 6; i++) entries.push_back(file("jre/lib/big" + std::to_string(i) + ".bin", big));
    Entry bad = file("jre/lib/bad.bin", compressible(49 * 1024 * 1024), 0);
    bad.overrideCrc = true;
    bad.crc = 0x12345678;
    entries.push_back(bad);
    std::string root = makeTempFolder("uz");
    Outcome got = unpack(root, archiveOf(entries));
    EXPECT_EQ(got.events.back().event, UZ_FAILED) << got.log;
    EXPECT_EQ(got.events.back().value, UZ_ERR_UNZIP) << got.log;
    EXPECT_NE(got.log.find("Extraction failed for " + root + "\\jre\\lib\\bad.bin!\n"), std::string::npos) << got.log;
    // At least one big file was stopped part way; whatever stays is whole.
    EXPECT_NE(got.log.find("stopped; its file is removed.\n"), std::string::npos) << got.log;
    int stopped = 0;
    for (int i = 0; i < 6; i++) {
        std::string path = root + "\\jre\\lib\\big" + std::to_string(i) + ".bin";
        if (!isFile(path)) {
            stopped++;
            continue;
        }
        EXPECT_TRUE(readFile(path) == big) << path;
    }
    EXPECT_GE(stopped, 1);
    EXPECT_FALSE(isFile(root + "\\jre\\lib\\bad.bin"));
    EXPECT_NE(got.log.find("Unzipper thread joined: unpacking failed (return code 0).\n"), std::string::npos) << got.log;
    removeTree(root);
}

TEST(Unzipper, ManyFilesOnManyThreadsEachCountedOnce)
{
    std::vector<Entry> entries = {file("jre/bin/javaw.exe", "MZ")};
    for (int i = 0; i < 200; i++)
        entries.push_back(file("jre/lib/f" + std::to_string(i % 7) + "/" + std::to_string(i) + ".txt",
                               compressible(1000 + i * 37)));
    std::string root = makeTempFolder("uz");
    Outcome got = unpack(root, archiveOf(entries));
    ASSERT_EQ(got.events.size(), 202u) << got.log;
    EXPECT_EQ(got.events.back().event, UZ_COMPLETE);
    EXPECT_EQ(got.entriesDone, 201);
    for (int i = 0; i < 200; i++) {
        std::string path = root + "\\jre\\lib\\f" + std::to_string(i % 7) + "\\" + std::to_string(i) + ".txt";
        EXPECT_TRUE(readFile(path) == compressible(1000 + i * 37)) << path;
    }
    removeTree(root);
}
