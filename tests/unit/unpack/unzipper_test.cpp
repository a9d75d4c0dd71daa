// uzStart, uzRun and uzCleanup on archives held in memory, unpacked into
// private folders below the temporary folder. Each test drives a whole
// unpacking as the window does: start, wait for the final event, read the
// counts, clean up.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include "tests/native/zip/zip_builder.h"
#include "tests/unit/unpack/unpack_support.h"
#include "unpack/unzipper.h"

using namespace unpacktest;
using namespace zipbuild;

namespace {

std::string runtimeArchive()
{
    return archiveOf({folder("jre/"), folder("jre/bin/"), file("jre/bin/java.exe", compressible(50000))});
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
    EXPECT_EQ(treeOf(root), "jre\\;jre\\bin\\;jre\\bin\\java.exe;");
    EXPECT_TRUE(readFile(root + "\\jre\\bin\\java.exe") == data);
    std::string expectedLog = "Make directory \"" + root + "\\\"\n" +
                              "Number of files: 3\n"
                              "Make directory " + root + "\\jre\\\n"
                              "Make directory " + root + "\\jre\\bin\\\n"
                              "Extract " + root + "\\jre\\bin\\java.exe\n"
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
    Outcome got = unpack(root, archiveOf({file("jre/bin/a.dll", "aaa"), file("jre/b.txt", "bb", 0), folder("jre/bin/"),
                                          file("jre/bin/c.exe", "c"), folder("jre/")}));
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 10:0 10:0 12:0") << got.log;
    size_t lastFolder = got.log.rfind("Make directory ");
    size_t firstFile = got.log.find("Extract ");
    EXPECT_LT(lastFolder, firstFile) << got.log;
    // Within each phase the central directory's order is kept.
    EXPECT_LT(got.log.find("Make directory " + root + "\\jre\\bin\\"), got.log.find("Make directory " + root + "\\jre\\\n"));
    EXPECT_LT(got.log.find("a.dll"), got.log.find("b.txt"));
    EXPECT_LT(got.log.find("b.txt"), got.log.find("c.exe"));
    EXPECT_EQ(treeOf(root), "jre\\;jre\\b.txt;jre\\bin\\;jre\\bin\\a.dll;jre\\bin\\c.exe;");
    removeTree(root);
}

TEST(Unzipper, FileWhoseFolderHasNoEntryFails)
{
    std::string root = makeTempFolder("uz");
    Outcome got = unpack(root, archiveOf({folder("jre/"), file("jre/release", "r"), file("jre/bin/java.exe", "j")}));
    EXPECT_EQ(eventText(got.events), "10:0 10:0 11:-2") << got.log;
    EXPECT_NE(got.log.find("Extract " + root + "\\jre\\bin\\java.exe\nExtraction failed for " + root +
                           "\\jre\\bin\\java.exe!\n"),
              std::string::npos)
        << got.log;
    EXPECT_NE(got.log.find("Unzipper thread joined: unpacking failed (return code 0).\n"), std::string::npos) << got.log;
    // What was written before the failure stays.
    EXPECT_EQ(treeOf(root), "jre\\;jre\\release;");
    removeTree(root);
}

TEST(Unzipper, ReplacesAnExistingFileAndAcceptsExistingFolders)
{
    std::string root = makeTempFolder("uz");
    CreateDirectoryA((root + "\\jre").c_str(), nullptr);
    CreateDirectoryA((root + "\\jre\\bin").c_str(), nullptr);
    writeFile(root + "\\jre\\bin\\java.exe", std::string(200000, 'o'));
    SetFileAttributesA((root + "\\jre\\bin\\java.exe").c_str(), FILE_ATTRIBUTE_READONLY);
    Outcome got = unpack(root, runtimeArchive());
    // A read-only file cannot be deleted on Windows; that one fails with
    // UZ_ERR_OVERWRITE. A plain file is replaced.
    EXPECT_EQ(eventText(got.events), "10:0 10:0 11:-3") << got.log;
    SetFileAttributesA((root + "\\jre\\bin\\java.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
    got = unpack(root, runtimeArchive());
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 12:0") << got.log;
    std::string content = readFile(root + "\\jre\\bin\\java.exe");
    EXPECT_TRUE(content == compressible(50000)) << "got " << content.size() << " bytes";
    // The same archive once more: everything exists already.
    got = unpack(root, runtimeArchive());
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 12:0") << got.log;
    EXPECT_EQ(treeOf(root), "jre\\;jre\\bin\\;jre\\bin\\java.exe;");
    removeTree(root);
}

TEST(Unzipper, FolderAtAFilesPathFailsWithOverwrite)
{
    std::string root = makeTempFolder("uz");
    CreateDirectoryA((root + "\\jre").c_str(), nullptr);
    CreateDirectoryA((root + "\\jre\\bin").c_str(), nullptr);
    CreateDirectoryA((root + "\\jre\\bin\\java.exe").c_str(), nullptr);
    Outcome got = unpack(root, runtimeArchive());
    EXPECT_EQ(eventText(got.events), "10:0 10:0 11:-3") << got.log;
    std::string path = root + "\\jre\\bin\\java.exe";
    // DeleteFile on a folder: ERROR_ACCESS_DENIED (5) on Windows and Wine.
    EXPECT_NE(got.log.find("The file " + path + " exists but cannot be deleted (0x5)!\n"), std::string::npos) << got.log;
    EXPECT_EQ(got.log.find("Extract "), std::string::npos) << got.log;
    EXPECT_TRUE(isFolder(path));
    removeTree(root);
}

TEST(Unzipper, FolderMarkedOnlyByItsAttributeMakesTheFoldersAboveIt)
{
    std::string root = makeTempFolder("uz");
    Outcome got = unpack(root, archiveOf({folder("jre/lib")}));
    EXPECT_EQ(eventText(got.events), "10:0 12:0") << got.log;
    EXPECT_EQ(treeOf(root), "jre\\;");
    removeTree(root);
}

TEST(Unzipper, EmptyArchiveCompletesWithoutProgress)
{
    std::string root = makeTempFolder("uz");
    Outcome got = unpack(root, archiveOf({}));
    EXPECT_EQ(eventText(got.events), "12:0") << got.log;
    EXPECT_EQ(got.entriesDone, 0);
    EXPECT_EQ(got.entryCount, 0);
    EXPECT_NE(got.log.find("Number of files: 0\nSuccess.\n"), std::string::npos) << got.log;
    EXPECT_EQ(treeOf(root), "");
    removeTree(root);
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
            Outcome got = unpack(dest, archiveOf({folder("jre/"), folder("jre/bin/"), refused}));
            // The two good folders come first in either phase, then the refusal.
            EXPECT_EQ(eventText(got.events), "10:0 10:0 11:-2") << entryName << " " << got.log;
            EXPECT_NE(got.log.find("Extraction failed for " + entryName + "!\n"), std::string::npos)
                << entryName << " " << got.log;
            EXPECT_EQ(got.log.find("Extract " + dest), std::string::npos) << entryName << " " << got.log;
            EXPECT_EQ(treeOf(root), "install\\;install\\jre\\;install\\jre\\bin\\;") << entryName;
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
    Outcome got = unpack(root, archiveOf({folder("jre/"), folder("jre/...dots/"), file("jre/..x", "1"),
                                          file("jre/a..b", "2"), file("jre/...dots/..y", "3")}));
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 10:0 10:0 12:0") << got.log;
    EXPECT_EQ(treeOf(root), "jre\\;jre\\...dots\\;jre\\...dots\\..y;jre\\..x;jre\\a..b;");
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
        a.entries = {folder("jre/"), folder("jre/bin/"), file("jre/bin/java.exe", compressible(100000))};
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
        Outcome got = unpack(root, archiveOf({folder("jre/"), file("jre/a.dll", "keep me"), file(name, "pattern")}));
        EXPECT_EQ(eventText(got.events), "10:0 10:0 11:-3") << name << " " << got.log;
        // ERROR_INVALID_NAME from DeleteFile on Wine (as on Windows).
        EXPECT_NE(got.log.find("exists but cannot be deleted (0x7b)!\n"), std::string::npos) << name << " " << got.log;
        EXPECT_EQ(readFile(root + "\\jre\\a.dll"), "keep me") << name << " " << got.log;
        EXPECT_EQ(treeOf(root), "jre\\;jre\\a.dll;") << name << " " << got.log;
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
        "jre/LPT1", "jre/lpt9.txt", "jre/NUL .txt", "CON/x.txt", "jre/nul/x",
        "jre/bin./java.exe", "jre/bin/java.exe.", "jre/bin/java.exe ", "jre /bin/java.exe", "jre/bin/.",
        "jre/./bin/java.exe", "jre/bin/ ",
    });
}

TEST(Unzipper, AcceptsNamesThatOnlyLookLikeDevices)
{
    std::string root = makeTempFolder("uz");
    Outcome got = unpack(root, archiveOf({folder("jre/"), folder("jre/CONFIG/"), file("jre/COM10", "1"),
                                          file("jre/LPT0.txt", "2"), file("jre/nul_x", "3"), file("jre/CONFIG/AUXI", "4"),
                                          file("jre/.hidden", "5"), file("jre/ lead", "6")}));
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 10:0 10:0 10:0 10:0 10:0 12:0") << got.log;
    EXPECT_EQ(treeOf(root), "jre\\;jre\\ lead;jre\\.hidden;jre\\COM10;jre\\CONFIG\\;jre\\CONFIG\\AUXI;jre\\LPT0.txt;"
                            "jre\\nul_x;")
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
    } cases[] = {{1023, "10:0 11:-1", 0}, {1024, "10:0 11:-2", 1}, {1500, "10:0 11:-2", 1}};
    for (const Case &c : cases) {
        std::string root = makeTempFolder("uz");
        std::string name = nestedFolder(c.length);
        ASSERT_EQ(c.length, name.size());
        Outcome got = unpack(root, archiveOf({folder("jre/"), folder(name)}));
        EXPECT_EQ(eventText(got.events), c.events) << c.length << " " << got.log;
        std::string path = root + "\\" + name;
        for (char &ch : path) {
            if (ch == '/') ch = '\\';
        }
        size_t refusal = got.log.find("Extraction failed for " + name.substr(0, 1023) + "!\n");
        size_t asked = got.log.find("Make directory " + path + "\n");
        EXPECT_EQ(c.refused, refusal != std::string::npos) << c.length << " " << got.log;
        EXPECT_EQ(!c.refused, asked != std::string::npos) << c.length << " " << got.log;
        EXPECT_EQ(treeOf(root), "jre\\;") << c.length;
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
    ASSERT_TRUE(CreateHardLinkA((root + "\\jre\\bin\\java.exe").c_str(), (outside + "\\precious.dll").c_str(), nullptr));
    Outcome got = unpack(root, runtimeArchive());
    EXPECT_EQ(eventText(got.events), "10:0 10:0 10:0 12:0") << got.log;
    EXPECT_TRUE(readFile(root + "\\jre\\bin\\java.exe") == compressible(50000));
    EXPECT_EQ(readFile(outside + "\\precious.dll"), "precious");
    removeTree(root);
    removeTree(outside);
}
