// QUILL_PATH: the entries' text rules, and the launcher's own registration
// after an installer copy, against the unit prefix's registry (its value is
// saved before and put back after each test).
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

#include "launcher/path_registration.h"
#include "tests/unit/unpack/unpack_support.h"

using namespace unpacktest;

namespace {

// Checks how a folder gets into the semicolon-separated QUILL_PATH value under the user's
// Environment key. The text rules are tested on plain buffers. The registration itself is tested
// through the real registry: writeStored sets the starting value, recordWithLog registers BIN and
// catches the log, and readStored shows what was left. Those tests share one registry value, so
// they use the UserQuillPath fixture, which restores it, and they must not run side by side.
const char BIN[] = "C:\\Program Files\\Bracken\\jre\\bin";

// The registry's QUILL_PATH, with its type; "(absent)" when there is none.
struct Stored {
    std::string value;
    // REG_NONE means there is no value; writeStored decides by this, not by the "(absent)" text.
    DWORD type;
};

// A missing key and a missing value give the same result. The data is read as text up to its first
// NUL, so for a number only the type is meaningful.
Stored readStored()
{
    HKEY key;
    Stored stored = {"(absent)", REG_NONE};
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Environment", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return stored;
    static char data[65536];
    // One byte is kept back for the terminator added below, since registry text may be stored
    // without one.
    DWORD size = sizeof data - 1;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, "QUILL_PATH", nullptr, &type, (BYTE *)data, &size) == ERROR_SUCCESS) {
        data[size] = '\0';
        stored.value = data;
        stored.type = type;
    }
    RegCloseKey(key);
    return stored;
}

// Returns void because ASSERT_EQ leaves the function with a plain return. The key is created if
// missing, so a test can start from nothing.
void writeStored(const Stored &stored)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Environment", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                             &key, nullptr));
    if (stored.type == REG_NONE) {
        // The result is ignored: deleting a value that is already gone is fine here.
        RegDeleteValueA(key, "QUILL_PATH");
    } else {
        // The size of a registry text includes its terminator, hence the + 1.
        RegSetValueExA(key, "QUILL_PATH", 0, stored.type, (const BYTE *)stored.value.c_str(),
                       (DWORD)stored.value.size() + 1);
    }
    RegCloseKey(key);
}

struct Recorded {
    int result;
    std::string log;
};

Recorded recordWithLog()
{
    LogCapture capture;
    capture.start();
    int result = recordRuntimeForUser(KEY_WOW64_64KEY, BIN);
    // The braces evaluate from left to right, and the registration has finished by then, so the
    // log is complete when the capture stops.
    return {result, capture.stop()};
}

// Keeps the prefix's QUILL_PATH as it was before the test.
class UserQuillPath : public ::testing::Test {
protected:
    void SetUp() override { saved_ = readStored(); }
    // GoogleTest calls this after a failed ASSERT in the test body too, so the user's value comes
    // back even then.
    void TearDown() override { writeStored(saved_); }

private:
    Stored saved_;
};

}  // namespace

TEST(QuillPathHolds, EntriesComparedWithoutCaseAndTrailingBackslashes)
{
    struct Case {
        const char *value;
        int holds;
    } cases[] = {
        {"C:\\Program Files\\Bracken\\jre\\bin", 1},
        {"C:\\Program Files\\Bracken\\jre\\bin\\", 1},
        {"C:\\Program Files\\Bracken\\jre\\bin\\\\", 1},
        {"c:\\program files\\BRACKEN\\JRE\\BIN", 1},
        {"D:\\Old\\jre\\bin;C:\\Program Files\\Bracken\\jre\\bin", 1},
        {"C:\\Program Files\\Bracken\\jre\\bin;D:\\Old\\jre\\bin", 1},
        {"D:\\Old\\jre\\bin;c:\\PROGRAM FILES\\bracken\\jre\\bin\\;E:\\x", 1},
        {"", 0},
        {";", 0},
        {"D:\\Old\\jre\\bin", 0},
        {"C:\\Program Files\\Bracken\\jre", 0},
        {"C:\\Program Files\\Bracken\\jre\\bin2", 0},
        {"C:\\Program Files\\Bracken\\jre\\bi", 0},
        {"C:\\Program Files\\Bracken\\jre\\bin\\x", 0},
        {" C:\\Program Files\\Bracken\\jre\\bin", 0},
        {"XC:\\Program Files\\Bracken\\jre\\bin", 0},
    };
    for (const Case &c : cases) {
        // Whole entries are compared, not parts of the text: "bin2", "bi", "bin\\x" and an entry
        // with a leading space all fail. Only letter case and backslashes at the end are ignored.
        EXPECT_EQ(c.holds, quillPathHolds(c.value, BIN)) << "<" << c.value << ">";
        // The folder asked about may carry a backslash at its end as well.
        EXPECT_EQ(c.holds, quillPathHolds(c.value, "C:\\Program Files\\Bracken\\jre\\bin\\")) << "<" << c.value << ">";
    }
}

TEST(QuillPathHolds, LetterCaseBeyondAsciiAsTheFileSystemSeesIt)
{
    // The texts in the process's code page, whichever it is: é and É, ω and Ω.
    auto acp = [](const wchar_t *wide) {
        char text[256];
        // The length -1 makes the conversion include the terminator, which the std::string below
        // relies on.
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, NULL, NULL);
        return std::string(text);
    };
    std::string folder = acp(L"C:\\Brack\x00e9n\\jre\\bin");
    EXPECT_EQ(1, quillPathHolds(acp(L"C:\\BRACK\x00c9N\\JRE\\BIN").c_str(), folder.c_str()));
    EXPECT_EQ(0, quillPathHolds(acp(L"C:\\Brack\x00e8n\\jre\\bin").c_str(), folder.c_str())) << "\u00e8 is not \u00e9";
    // Other code pages may have no omega at all, so the Greek pair is tried only where both
    // letters can be represented.
    if (GetACP() == CP_UTF8) {
        std::string greek = acp(L"C:\\\x03c9\\jre\\bin");
        EXPECT_EQ(1, quillPathHolds(acp(L"C:\\\x03a9\\jre\\bin").c_str(), greek.c_str()));
    }
}

TEST(AppendQuillPathEntry, SeparatorOnlyAfterAnEntry)
{
    struct Case {
        const char *value;
        const char *expected;
    } cases[] = {
        {"", "C:\\R\\jre\\bin"},
        {"D:\\Old\\jre\\bin", "D:\\Old\\jre\\bin;C:\\R\\jre\\bin"},
    };
    for (const Case &c : cases) {
        // The entry is appended in place, so the buffer needs room for the longer text, not just
        // the starting one.
        char value[64];
        strcpy(value, c.value);
        EXPECT_EQ(1, appendQuillPathEntry(value, sizeof value, "C:\\R\\jre\\bin"));
        EXPECT_STREQ(c.expected, value);
    }
    // "D:\Old\jre\bin;C:\R\jre\bin" is 27 characters: 28 bytes fit, 27 do not.
    char value[28];
    strcpy(value, "D:\\Old\\jre\\bin");
    // The size argument sets the limit, not the array: it counts the terminator, so 27 characters
    // need 28. The value must survive the refusal, because the next call appends to it.
    EXPECT_EQ(0, appendQuillPathEntry(value, 27, "C:\\R\\jre\\bin"));
    EXPECT_STREQ("D:\\Old\\jre\\bin", value) << "unchanged when it does not fit";
    EXPECT_EQ(1, appendQuillPathEntry(value, 28, "C:\\R\\jre\\bin"));
}

TEST_F(UserQuillPath, AbsentFolderIsAppendedOnce)
{
    struct Case {
        const char *before;  // null: no value
        std::string after;
    } cases[] = {
        {nullptr, BIN},
        {"", BIN},
        {"D:\\Old\\jre\\bin", std::string("D:\\Old\\jre\\bin;") + BIN},
    };
    for (const Case &c : cases) {
        const char *before = c.before ? c.before : "(absent)";
        // A null row deletes the value, while "" stores an empty text; both must end as BIN alone,
        // without a leading semicolon.
        writeStored({before, c.before ? (DWORD)REG_SZ : (DWORD)REG_NONE});
        // The value is not reset between the runs, so the second one meets what the first wrote
        // and must add nothing.
        for (int run = 1; run <= 2; run++) {
            Recorded got = recordWithLog();
            EXPECT_EQ(1, got.result) << before << " run " << run;
            // The second time the folder is there already.
            EXPECT_EQ(run == 1 ? "Added C:\\Program Files\\Bracken\\jre\\bin to QUILL_PATH.\n"
                               : "QUILL_PATH already holds C:\\Program Files\\Bracken\\jre\\bin.\n",
                      got.log)
                << before << " run " << run;
            Stored after = readStored();
            EXPECT_EQ(c.after, after.value) << before << " run " << run;
            // A value created from nothing gets the plain text type as well.
            EXPECT_EQ((DWORD)REG_SZ, after.type) << before;
        }
    }
}

TEST_F(UserQuillPath, PresentFolderIsLeftAlone)
{
    const char *values[] = {
        "C:\\Program Files\\Bracken\\jre\\bin",
        "C:\\Program Files\\Bracken\\jre\\bin\\",
        "c:\\PROGRAM FILES\\bracken\\Jre\\Bin",
        "D:\\Old\\jre\\bin;C:\\PROGRAM FILES\\Bracken\\jre\\bin\\;E:\\Other\\jre\\bin",
    };
    for (const char *value : values) {
        writeStored({value, REG_SZ});
        Recorded got = recordWithLog();
        EXPECT_EQ(1, got.result) << value;
        EXPECT_EQ("QUILL_PATH already holds C:\\Program Files\\Bracken\\jre\\bin.\n", got.log) << value;
        // Compared exactly, so even a rewrite that only changed letter case or dropped the
        // backslash at the end would fail.
        EXPECT_EQ(value, readStored().value) << "untouched";
    }
}

TEST_F(UserQuillPath, ExpandableValueKeepsItsTypeAndOtherTypesAreLeftAlone)
{
    // The variable must stay unexpanded and the type must stay REG_EXPAND_SZ; as REG_SZ, Windows
    // would no longer expand %USERPROFILE% in it.
    writeStored({"%USERPROFILE%\\jre\\bin", REG_EXPAND_SZ});
    EXPECT_EQ(1, recordWithLog().result);
    Stored after = readStored();
    EXPECT_EQ(std::string("%USERPROFILE%\\jre\\bin;") + BIN, after.value);
    EXPECT_EQ((DWORD)REG_EXPAND_SZ, after.type);

    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Environment", 0, KEY_SET_VALUE, &key));
    DWORD number = 7;
    // Written directly because writeStored stores only text with its terminator. The key exists,
    // as writeStored opened or created it above.
    RegSetValueExA(key, "QUILL_PATH", 0, REG_DWORD, (const BYTE *)&number, sizeof number);
    RegCloseKey(key);
    Recorded got = recordWithLog();
    EXPECT_EQ(0, got.result);
    // Type 4 is REG_DWORD.
    EXPECT_EQ("The QUILL_PATH value is not a text (type 4); not changed.\n", got.log);
    EXPECT_EQ((DWORD)REG_DWORD, readStored().type);
}

TEST_F(UserQuillPath, ValueThatWouldGrowTooLongIsNotWritten)
{
    // With ";" and the folder the value would be 32,768 characters, one more
    // than a variable holds.
    std::string old = "D:\\" + std::string(32768 - 3 - 1 - strlen(BIN), 'x');
    // BIN has 32 characters, so old has 3 + 32,732 = 32,735, and 32,735 + 1 + 32 makes 32,768.
    writeStored({old, REG_SZ});
    Recorded got = recordWithLog();
    EXPECT_EQ(0, got.result);
    EXPECT_EQ("The new QUILL_PATH value would be longer than 32767 characters; not written.\n", got.log);
    // A refusal leaves the old value whole, neither cut short nor partly extended.
    EXPECT_EQ(old, readStored().value);
}
