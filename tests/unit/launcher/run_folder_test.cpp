// The run's own folder below the application's temporary folder: its name,
// the lock that marks it in use, and the removal of what ended runs left.
// These run against real folders in the temporary folder of the test prefix.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "common/user_security.h"
#include "launcher/run_folder.h"
#include "tests/unit/common/user_only_check.h"

namespace {

std::string tempRoot()
{
    char path[MAX_PATH];
    GetTempPathA(sizeof path, path);
    return path;
}

bool exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void writeFile(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f != nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// Removes a test folder tree.
void removeAll(const std::string &folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeAll(folder + name + "\\");
            else DeleteFileA((folder + name).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// An empty application folder for one test: <temp>\run_folder_test_<name>\.
std::string freshAppFolder(const char *name)
{
    std::string folder = tempRoot() + "run_folder_test_" + name + "\\";
    removeAll(folder);
    CreateDirectoryA(folder.c_str(), NULL);
    return folder;
}

}  // namespace

TEST(RunFolderName, Table)
{
    struct {
        const char *name;
        int expected;
    } cases[] = {
        {"1a2b-0", 1},       {"ffffffff-ffffffff", 1}, {"0-0", 1},        {"ABC-def", 1},
        {"123456789-0", 0},  {"0-123456789", 0},       {"-0", 0},         {"0-", 0},
        {"0", 0},            {"", 0},                  {"1a-2b-3", 0},    {"1a_2b", 0},
        {"g-0", 0},          {"1a-0.lock", 0},         {"keep me", 0},    {" 1-2", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(c.expected, isRunFolderName(c.name)) << "<" << c.name << ">";
}

TEST(TempName, StaysInsideTheRunFolder)
{
    struct {
        const char *temp;
        int expected;
    } cases[] = {
        {"temp file.jar", 1}, {"app.jar", 1},      {"lib\\app.jar", 1}, {"lib/app.jar", 1},
        {".hidden.jar", 1},   {"a..b.jar", 1},     {"", 0},             {"..\\app.jar", 0},
        {"lib\\..\\..\\x", 0}, {".\\app.jar", 0},  {"..", 0},           {"...", 0},
        {". .", 0},           {"\\app.jar", 0},    {"/app.jar", 0},     {"C:\\app.jar", 0},
        {"C:app.jar", 0},     {"a:b", 0},          {"lib\\\\app.jar", 0}, {"lib\\", 0},
        {"lib\\.. \\x", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(c.expected, tempNameStaysInside(c.temp)) << "<" << c.temp << ">";
}

TEST(RunFolder, EachRunGetsAFreeFolderAndRemovesIt)
{
    std::string app = freshAppFolder("create");
    RunFolder first = {};
    RunFolder second = {};
    DWORD error = 0;
    ASSERT_EQ(1, createRunFolder(app.c_str(), &first, nullptr, &error)) << "error " << error;
    // The same process again: the first name is taken, the next one is free.
    ASSERT_EQ(1, createRunFolder(app.c_str(), &second, nullptr, &error)) << "error " << error;
    EXPECT_STRNE(first.path, second.path);
    for (RunFolder *run : {&first, &second}) {
        std::string path = run->path;
        ASSERT_EQ(app, path.substr(0, app.size())) << path;
        ASSERT_EQ('\\', path.back()) << path;
        EXPECT_EQ(1, isRunFolderName(path.substr(app.size(), path.size() - app.size() - 1).c_str())) << path;
        EXPECT_EQ(path.substr(0, path.size() - 1) + ".lock", std::string(run->lockPath));
        EXPECT_TRUE(exists(path)) << path;
        EXPECT_TRUE(exists(run->lockPath)) << run->lockPath;
    }
    // While the run holds its lock, nobody can delete it.
    EXPECT_FALSE(DeleteFileA(first.lockPath));
    EXPECT_EQ((DWORD)ERROR_SHARING_VIOLATION, GetLastError());

    std::string firstPath = first.path, firstLock = first.lockPath;
    writeFile(firstPath + "app.jar", "PK");
    CreateDirectoryA((firstPath + "natives").c_str(), NULL);
    writeFile(firstPath + "natives\\lib.dll", "MZ");
    EXPECT_EQ(1, removeRunFolder(&first));
    EXPECT_FALSE(exists(firstPath)) << firstPath;
    EXPECT_FALSE(exists(firstLock)) << firstLock;
    EXPECT_EQ(INVALID_HANDLE_VALUE, first.lock);
    EXPECT_TRUE(exists(second.path)) << "the other run's folder stays";
    EXPECT_EQ(1, removeRunFolder(&second));
    removeAll(app);
}

TEST(RunFolder, CannotBeCreatedInAMissingFolder)
{
    std::string app = tempRoot() + "run_folder_test_missing\\";
    removeAll(app);
    RunFolder run = {};
    DWORD error = 0;
    EXPECT_EQ(0, createRunFolder(app.c_str(), &run, nullptr, &error));
    EXPECT_EQ((DWORD)ERROR_PATH_NOT_FOUND, error);
    EXPECT_STREQ("", run.path);
    EXPECT_EQ(INVALID_HANDLE_VALUE, run.lock);
    EXPECT_FALSE(exists(app));
}

TEST(LeftoverRuns, OnlyEndedRunsAreRemoved)
{
    std::string app = freshAppFolder("leftovers");
    // Ended runs: one without its lock, one whose lock is no longer held.
    CreateDirectoryA((app + "1a-0").c_str(), NULL);
    writeFile(app + "1a-0\\temp file.jar", "old JAR");
    CreateDirectoryA((app + "1a-0\\lib").c_str(), NULL);
    writeFile(app + "1a-0\\lib\\core.jar", "old lib");
    CreateDirectoryA((app + "2b-3").c_str(), NULL);
    writeFile(app + "2b-3\\app.jar", "old JAR");
    writeFile(app + "2b-3.lock", "");
    // A lock whose folder is gone.
    writeFile(app + "3c-0.lock", "");
    // A run in progress, and one just starting (its lock, no folder yet).
    RunFolder live = {};
    DWORD error = 0;
    ASSERT_EQ(1, createRunFolder(app.c_str(), &live, nullptr, &error));
    writeFile(std::string(live.path) + "temp file.jar", "live JAR");
    HANDLE starting = CreateFileA((app + "4d-0.lock").c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, starting);
    // Things that are no run's.
    CreateDirectoryA((app + "keep me").c_str(), NULL);
    writeFile(app + "keep me\\x.txt", "x");
    CreateDirectoryA((app + "1a-2b-3").c_str(), NULL);
    writeFile(app + "notes.txt", "n");
    writeFile(app + "5e-0", "a file with a run's name");

    EXPECT_EQ(2, removeLeftoverRuns(app.c_str()));

    struct {
        const char *name;
        bool stays;
    } expected[] = {
        {"1a-0", false},     {"2b-3", false},     {"2b-3.lock", false}, {"3c-0.lock", false},
        {"4d-0.lock", true}, {"keep me\\x.txt", true}, {"1a-2b-3", true}, {"notes.txt", true},
        {"5e-0", true},
    };
    for (const auto &e : expected) EXPECT_EQ(e.stays, exists(app + e.name)) << e.name;
    EXPECT_TRUE(exists(std::string(live.path) + "temp file.jar")) << "the live run's JAR";
    EXPECT_TRUE(exists(live.lockPath));

    CloseHandle(starting);
    EXPECT_EQ(1, removeRunFolder(&live));
    // Once the run has ended and released its lock, its leftovers go too.
    EXPECT_EQ(0, removeLeftoverRuns(app.c_str()));
    EXPECT_FALSE(exists(app + "4d-0.lock"));
    removeAll(app);
}

TEST(LeftoverRuns, AFolderWithAFileInUseStays)
{
    std::string app = freshAppFolder("in_use");
    CreateDirectoryA((app + "6f-0").c_str(), NULL);
    std::string jar = app + "6f-0\\temp file.jar";
    writeFile(jar, "held by a Java program whose launcher was ended");
    HANDLE held = CreateFileA(jar.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                              NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(0, removeLeftoverRuns(app.c_str()));
    EXPECT_TRUE(exists(jar));
    CloseHandle(held);
    EXPECT_EQ(1, removeLeftoverRuns(app.c_str()));
    EXPECT_FALSE(exists(app + "6f-0"));
    removeAll(app);
}

TEST(RunFolder, FoldersAdmitTheUserOnly)
{
    // Below a folder that lets everyone in (a shared C:\Temp), the
    // application's folder and the run's folder admit only the user, SYSTEM
    // and Administrators, and pass that on to what is made inside. (Wine
    // keeps the list but does not enforce it: every program runs as one Unix
    // user, so another account's refusal cannot be shown here.)
    std::string shared = tempRoot() + "run_folder_test_shared\\";
    removeAll(shared);
    PSECURITY_DESCRIPTOR open = NULL;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;OICI;GA;;;WD)", SDDL_REVISION_1, &open, NULL));
    SECURITY_ATTRIBUTES everyone = {sizeof everyone, open, FALSE};
    ASSERT_TRUE(CreateDirectoryA(shared.c_str(), &everyone));
    LocalFree(open);
    UserOnlySecurity security;
    ASSERT_EQ(1, makeUserOnlySecurity(USER_ONLY_FOLDER, &security));
    std::string app = shared + "Numo_Numo\\";
    HANDLE pin = INVALID_HANDLE_VALUE;
    char why[256];
    ASSERT_EQ(1, openOwnFolder(app.c_str(), &security.attributes, &pin, why, sizeof why)) << why;
    expectUserOnly(pin, SE_FILE_OBJECT, true);
    RunFolder run = {};
    DWORD error = 0;
    ASSERT_EQ(1, createRunFolder(app.c_str(), &run, &security.attributes, &error)) << error;
    expectUserOnly(run.folder, SE_FILE_OBJECT, true);
    // Held while the run lasts: on Windows the folder cannot be renamed
    // away (and a link put in its place) while its handle is open without
    // delete sharing. Wine does not check that sharing for a folder's
    // rename, so the clean-up judges every handle it opens as well.
    if (!runningUnderWine()) {
        std::string away = shared + "away";
        EXPECT_FALSE(MoveFileA(std::string(run.path).c_str(), away.c_str()));
        EXPECT_FALSE(MoveFileA(app.c_str(), away.c_str()));
    }
    EXPECT_EQ(1, removeRunFolder(&run));
    CloseHandle(pin);
    freeUserOnlySecurity(&security);
    removeAll(shared);
}

TEST(RunFolder, AnotherAccountsFolderIsNotUsed)
{
    // A folder at the application folder's name made first, owned by
    // Administrators (an owner this test may give): not the user's.
    std::string app = tempRoot() + "run_folder_test_foreign\\";
    removeAll(app);
    PSECURITY_DESCRIPTOR foreign = NULL;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("O:BAD:(A;OICI;GA;;;WD)", SDDL_REVISION_1,
                                                                     &foreign, NULL));
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, foreign, FALSE};
    ASSERT_TRUE(CreateDirectoryA(app.c_str(), &attributes));
    LocalFree(foreign);
    HANDLE check = CreateFileA(app.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, check);
    DWORD ownerError = 0;
    int owner = ownerOfHandle(check, SE_FILE_OBJECT, &ownerError);
    CloseHandle(check);
    if (owner == OWNER_IS_USER) {
        removeAll(app);
        GTEST_SKIP() << "this system made the folder the user's whatever the owner asked";
    }
    HANDLE pin = INVALID_HANDLE_VALUE;
    char why[256];
    EXPECT_EQ(0, openOwnFolder(app.c_str(), NULL, &pin, why, sizeof why));
    EXPECT_STREQ("it belongs to another account", why);
    EXPECT_EQ(INVALID_HANDLE_VALUE, pin);
    removeAll(app);
}

namespace {

// Under Wine a Unix symbolic link is what a Windows program sees as a link
// (Wine's CreateSymbolicLink reports success and makes nothing, and a link's
// removal from Windows fails): links are made and removed by ln and rm, which
// Wine's start.exe runs as Unix programs.
typedef char *(CDECL *UnixNameFunction)(LPCWSTR);

// The Unix path of a Windows path whose last part may not exist yet.
std::string unixPath(const std::string &path)
{
    UnixNameFunction unixName = reinterpret_cast<UnixNameFunction>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    size_t split = path.find_last_of('\\');
    if (!unixName || split == std::string::npos) return "";
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.substr(0, split).c_str(), -1, wide, MAX_PATH);
    char *converted = unixName(wide);
    if (!converted) return "";
    std::string result = std::string(converted) + "/" + path.substr(split + 1);
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
}

bool runUnix(const std::string &command)
{
    std::string line = "start.exe /wait /unix " + command;
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return false;
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool isLink(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Makes link (a Windows path) a symbolic link to the folder target.
bool makeFolderLink(const std::string &link, const std::string &target)
{
    if (!runningUnderWine()) {
        return CreateSymbolicLinkA(link.c_str(), target.c_str(),
                                   SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    }
    std::string from = unixPath(target), to = unixPath(link);
    if (from.empty() || to.empty() || !runUnix("/bin/ln -s \"" + from + "\" \"" + to + "\"")) return false;
    // The link shows once ln has made it (start.exe may return first).
    for (int wait = 0; wait < 100 && !isLink(link); wait++) Sleep(50);
    return isLink(link);
}

// Removes the link itself, never what it leads to.
void removeLink(const std::string &link)
{
    if (!isLink(link)) return;
    if (!runningUnderWine()) {
        RemoveDirectoryA(link.c_str());
        return;
    }
    runUnix("/bin/rm -f \"" + unixPath(link) + "\"");
    for (int wait = 0; wait < 100 && isLink(link); wait++) Sleep(50);
}

std::string swapFrom;
std::string swapTarget;
bool swapped = false;

// The hook: the folder named by the listing is renamed away and a link to
// the victim put at its name, in the moment before the clean-up opens it.
void swapForLink(const char *folderPath)
{
    if (swapFrom.empty() || std::string(folderPath) != swapFrom) return;
    std::string name = swapFrom.substr(0, swapFrom.size() - 1);
    swapped = MoveFileA(name.c_str(), (name + ".moved").c_str()) && makeFolderLink(name, swapTarget);
}

}  // namespace

TEST(LeftoverRuns, AFolderSwappedForALinkBeforeItIsOpenedIsNotFollowed)
{
    removeLink(tempRoot() + "run_folder_test_swap\\cafe-babe");
    std::string app = freshAppFolder("swap");
    std::string victim = tempRoot() + "run_folder_test_victim\\";
    removeAll(victim);
    ASSERT_TRUE(CreateDirectoryA(victim.c_str(), NULL));
    writeFile(victim + "precious.txt", "another account's file");
    ASSERT_TRUE(CreateDirectoryA((victim + "photos").c_str(), NULL));
    writeFile(victim + "photos\\one.jpg", "a photo");
    // A leftover run folder (no lock): the clean-up removes it.
    ASSERT_TRUE(CreateDirectoryA((app + "cafe-babe").c_str(), NULL));
    writeFile(app + "cafe-babe\\temp file.jar", "old JAR");

    swapFrom = app + "cafe-babe\\";
    swapTarget = victim.substr(0, victim.size() - 1);
    swapped = false;
    leftoverStepHook = swapForLink;
    int removed = removeLeftoverRuns(app.c_str());
    leftoverStepHook = nullptr;
    swapFrom.clear();
    ASSERT_TRUE(swapped) << "the link could not be made";

    EXPECT_EQ(0, removed);
    EXPECT_TRUE(exists(victim + "precious.txt")) << "a file behind the link was deleted";
    EXPECT_TRUE(exists(victim + "photos\\one.jpg")) << "a folder behind the link was emptied";
    EXPECT_TRUE(isLink(app + "cafe-babe")) << "the link itself stays";
    EXPECT_TRUE(exists(app + "cafe-babe.moved\\temp file.jar"));

    // The link goes (as a link), then everything else.
    removeLink(app + "cafe-babe");
    ASSERT_FALSE(isLink(app + "cafe-babe"));
    EXPECT_TRUE(exists(victim + "precious.txt"));
    removeAll(app);
    removeAll(victim);
}
