// Which install folders are accepted (the same rule for installer mode's
// argument and the launcher's choice), and the write probe that decides
// whether the installer copy needs elevation.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

#include "launcher/install_folder.h"
#include "tests/unit/unpack/unpack_support.h"

using namespace unpacktest;

namespace {

struct Verdict {
    int accepted;
    std::string reason;
};

Verdict checkText(const std::string &folder)
{
    char reason[INSTALL_FOLDER_REASON_CAPACITY] = "(none)";
    int accepted = checkInstallFolderText(folder.c_str(), reason, sizeof reason);
    return {accepted, accepted ? "" : reason};
}

const char NOT_ABSOLUTE[] = "it is not an absolute path on a drive (X:\\...)";

}  // namespace

TEST(InstallFolderText, Table)
{
    struct Case {
        std::string folder;
        const char *reason;  // empty: accepted
    } cases[] = {
        {"C:\\Program Files\\Bracken\\", ""},
        {"C:\\Program Files\\Bracken", ""},
        {"d:\\a b\\c  d\\", ""},
        {"C:\\Quill Test\\...x\\a..b\\.hidden\\", ""},
        {"C:\\CONFIG\\COM10\\nul_x\\LPT00\\", ""},
        {"C:\\100%\\%PATH%\\", ""},
        // The drive's root joined with jdir: doubled backslashes name the same folders.
        {"C:\\\\Bracken\\", ""},
        {"C:\\\\", ""},
        {"C:\\", ""},
        {"", NOT_ABSOLUTE},
        {"Bracken\\", NOT_ABSOLUTE},
        {"C:Bracken\\", NOT_ABSOLUTE},
        {"C:", NOT_ABSOLUTE},
        {"\\Bracken\\", NOT_ABSOLUTE},
        {"1:\\Bracken\\", NOT_ABSOLUTE},
        {"C:/Bracken/", NOT_ABSOLUTE},
        {"\\\\server\\share\\Bracken\\", "it is a network (UNC) path"},
        {"//server/share/Bracken/", "it is a network (UNC) path"},
        {"\\\\?\\C:\\Bracken\\", "it has a device prefix (\\\\?\\ or \\\\.\\)"},
        {"\\\\.\\C:\\Bracken\\", "it has a device prefix (\\\\?\\ or \\\\.\\)"},
        {"//?/C:/Bracken/", "it has a device prefix (\\\\?\\ or \\\\.\\)"},
        {"C:\\Quill\\..\\Windows\\", "it has a . or .. component"},
        {"C:\\Quill\\.\\Bracken\\", "it has a . or .. component"},
        {"C:\\..\\", "it has a . or .. component"},
        {"C:\\Quill\\..", "it has a . or .. component"},
        {"C:\\Quill\\NUL\\", "it names a device (NUL)"},
        {"C:\\Quill\\com1.txt\\", "it names a device (com1.txt)"},
        {"C:\\aux", "it names a device (aux)"},
        {"C:\\Quill\\LPT9 .log\\Bracken\\", "it names a device (LPT9 .log)"},
        {"C:\\Quill\\COM0\\", "it names a device (COM0)"},
        {"C:\\Quill\\lpt0.txt\\", "it names a device (lpt0.txt)"},
        {"C:\\Quill\\COM\xc2\xb9\\", "it names a device (COM\xc2\xb9)"},
        {"C:\\Quill\\com\xc2\xb2\\", "it names a device (com\xc2\xb2)"},
        {"C:\\Quill\\LPT\xc2\xb3.log\\", "it names a device (LPT\xc2\xb3.log)"},
        {"C:\\Quill\\CONIN$\\", "it names a device (CONIN$)"},
        {"C:\\conout$", "it names a device (conout$)"},
        {"C:\\Quill\\Bracken:stream\\", "it holds a second colon"},
        {"C:\\Quill\\C:\\", "it holds a second colon"},
        {"C:\\Quill\\Bracken.\\", "it has a name ending in a dot or a blank (\"Bracken.\")"},
        {"C:\\Quill\\Bracken \\", "it has a name ending in a dot or a blank (\"Bracken \")"},
        {"C:\\Quill/Bracken\\", "it holds a forward slash"},
        {"C:\\Quill\\Brack*\\", "it holds the character *, which names cannot hold"},
        {"C:\\Quill\\Brack?\\", "it holds the character ?, which names cannot hold"},
        {"C:\\Quill\\a<b\\", "it holds the character <, which names cannot hold"},
        {"C:\\Quill\\a|b\\", "it holds the character |, which names cannot hold"},
        {"C:\\Quill\\a\"b\\", "it holds the character \", which names cannot hold"},
        {"C:\\Quill\\a\tb\\", "it holds a control character (0x09)"},
    };
    for (const Case &c : cases) {
        Verdict got = checkText(c.folder);
        EXPECT_EQ(c.reason[0] == '\0', got.accepted == 1) << "<" << c.folder << "> gave <" << got.reason << ">";
        EXPECT_EQ(c.reason, got.reason) << "<" << c.folder << ">";
    }
}

TEST(InstallFolderText, LengthLimitCountsTheTrailingBackslash)
{
    struct Case {
        size_t nameLength;  // of the one folder below C:\ (3 characters)
        bool backslash;
        int accepted;
    } cases[] = {
        {196, true, 1},   // C:\ + 196 + \ = 200
        {196, false, 1},  // the same folder without its backslash
        {197, true, 0},
        {197, false, 0},
        {1000, true, 0},
        {40000, true, 0},
    };
    for (const Case &c : cases) {
        std::string folder = "C:\\" + std::string(c.nameLength, 'l') + (c.backslash ? "\\" : "");
        Verdict got = checkText(folder);
        EXPECT_EQ(c.accepted, got.accepted) << c.nameLength << " " << got.reason;
        if (!c.accepted) {
            EXPECT_EQ("it is too long (" + std::to_string(c.nameLength + 4) + " characters, at most 200)", got.reason);
        }
    }
}

TEST(InstallFolderText, NamesInAnyScriptCountTheirCharacters)
{
    // In the launcher's UTF-8 code page: 196 characters of two, three or
    // four bytes below C:\ are 200 characters with the backslashes (a
    // character beyond the BMP counts twice, as in UTF-16), whatever their
    // bytes; a component in any script is accepted.
    ASSERT_EQ(65001u, GetACP()) << "the suite must run in the launcher's code page";
    struct Case {
        const char *character;
        int repeat;
        int accepted;
    } cases[] = {
        {"\xc3\xa9", 196, 1},          // e acute: 392 bytes
        {"\xe6\xb5\x8b", 196, 1},     // a CJK character: 588 bytes
        {"\xe6\xb5\x8b", 197, 0},
        {"\xf0\x9f\x98\x80", 98, 1},  // an emoji, two UTF-16 units each
        {"\xf0\x9f\x98\x80", 99, 0},
    };
    for (const Case &c : cases) {
        std::string folder = "C:\\";
        for (int i = 0; i < c.repeat; i++) folder += c.character;
        folder += "\\";
        Verdict got = checkText(folder);
        EXPECT_EQ(c.accepted, got.accepted) << c.repeat << " of " << strlen(c.character) << "-byte characters: "
                                            << got.reason;
    }
    EXPECT_EQ(1, checkText("C:\\\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82\\\xce\xa9\xce\xbc\\").accepted);
}

TEST(InstallFolder, DriveMustBeALocalFixedOne)
{
    // Wine: C: is a fixed drive (the prefix's drive_c) and Q: does not exist.
    struct Case {
        const char *folder;
        const char *reason;
    } cases[] = {
        {"C:\\Quill Test\\Bracken\\", ""},
        {"c:\\Quill Test\\Bracken\\", ""},
        {"Q:\\Bracken\\", "it is not on a local fixed drive (there is no drive Q:)"},
        // The text rules come first.
        {"Q:\\NUL\\", "it names a device (NUL)"},
    };
    for (const Case &c : cases) {
        char reason[INSTALL_FOLDER_REASON_CAPACITY] = "";
        int accepted = checkInstallFolder(c.folder, reason, sizeof reason);
        EXPECT_EQ(c.reason[0] == '\0', accepted == 1) << c.folder << " " << reason;
        EXPECT_STREQ(c.reason, accepted ? "" : reason) << c.folder;
    }
}

TEST(InstallFolderProbe, WritableFolderIsMadeAndLeftWithoutTheProbe)
{
    std::string root = makeTempFolder("probe");
    const std::string folders[] = {root + "\\Chosen\\Bracken\\", root + "\\Chosen\\Bracken", root + "\\Chosen\\Bracken\\"};
    for (const std::string &folder : folders) {
        LogCapture capture;
        capture.start();
        int probe = probeInstallFolder(folder.c_str());
        std::string log = capture.stop();
        EXPECT_EQ(PROBE_WRITABLE, probe) << folder << " " << log;
        EXPECT_EQ("", log) << folder;
        // The folders stay for the installer; the probe file is gone.
        EXPECT_EQ("Chosen\\;Chosen\\Bracken\\;", treeOf(root)) << folder;
    }
    removeTree(root);
}

TEST(InstallFolderProbe, FolderThatCannotBeWrittenNeedsElevation)
{
    std::string root = makeTempFolder("probe");
    // Under Wine every folder can be written (root, no ACLs), so the probe is
    // made to fail by what stands in its way: a file where a folder must go,
    // and a folder where the probe file must go.
    writeFile(root + "\\file", "x");
    CreateDirectoryA((root + "\\taken").c_str(), nullptr);
    CreateDirectoryA((root + "\\taken\\" + INSTALL_PROBE_NAME).c_str(), nullptr);
    struct Case {
        std::string folder;
        std::string log;
    } cases[] = {
        {root + "\\file\\Bracken\\", "Mkdir failed: " + root + "\\file\n"},
        {root + "\\taken\\", "Cannot write " + root + "\\taken\\" + INSTALL_PROBE_NAME + " without elevation (0x50).\n"},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        capture.start();
        int probe = probeInstallFolder(c.folder.c_str());
        std::string log = capture.stop();
        EXPECT_EQ(PROBE_NEEDS_ELEVATION, probe) << c.folder << " " << log;
        EXPECT_EQ(c.log, log) << c.folder;
    }
    EXPECT_EQ("file;taken\\;taken\\quill_write_probe.tmp\\;", treeOf(root));
    removeTree(root);
}
