// The libraries outside kernel32, advapi32 and msvcrt come from System32 when
// first needed, through the one table of their functions: each import slot
// first points at a binder, which loads the library, stores the function's
// address in the slot and calls it.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <winhttp.h>

#include <string.h>

#include <string>

#include "common/system_library.h"
#include "tests/unit/support/fixture_path.h"

// The import slots the Windows headers' calls go through (defined by the table).
extern "C" {
extern void *slotIsWindow __asm__("__imp__IsWindow@4");
extern void *slotGetDeviceCaps __asm__("__imp__GetDeviceCaps@8");
extern void *slotInitCommonControlsEx __asm__("__imp__InitCommonControlsEx@4");
extern void *slotILFree __asm__("__imp__ILFree@4");
extern void *slotCoUninitialize __asm__("__imp__CoUninitialize@0");
extern void *slotHtons __asm__("__imp__htons@4");
extern void *slotBCryptCloseAlgorithmProvider __asm__("__imp__BCryptCloseAlgorithmProvider@8");
extern void *slotWinHttpCloseHandle __asm__("__imp__WinHttpCloseHandle@4");
}

static std::string lower(std::string text)
{
    for (char &c : text) c = (char)tolower((unsigned char)c);
    return text;
}

static std::string systemFolder()
{
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return lower(std::string(folder, length)) + "\\";
}

// A 32-bit program on 64-bit Windows may see its system libraries under the
// 32-bit system folder's own name (Wine names them under System32).
static bool inSystemFolder(const std::string &path, const char *file)
{
    char wow64[MAX_PATH];
    UINT length = GetSystemWow64DirectoryA(wow64, MAX_PATH);
    return path == systemFolder() + file ||
           (length > 0 && length < MAX_PATH && path == lower(std::string(wow64, length)) + "\\" + file);
}

// True when address lies in this test program's own image (where the binders are).
static bool inThisProgram(const void *address)
{
    const BYTE *base = reinterpret_cast<const BYTE *>(GetModuleHandleA(NULL));
    const IMAGE_NT_HEADERS *headers =
        reinterpret_cast<const IMAGE_NT_HEADERS *>(base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
    const BYTE *at = static_cast<const BYTE *>(address);
    return at >= base && at < base + headers->OptionalHeader.SizeOfImage;
}

static std::string moduleFile(HMODULE module)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    return lower(std::string(path, length));
}

TEST(SystemLibrary, EachComesFromTheSystemFolderOnce)
{
    const char *files[LIB_COUNT] = {"user32.dll", "gdi32.dll",  "comctl32.dll", "shell32.dll",
                                    "ole32.dll",  "ws2_32.dll", "bcrypt.dll",   "winhttp.dll"};
    for (int which = 0; which < LIB_COUNT; which++) {
        HMODULE module = systemLibrary((SystemLibrary)which);
        ASSERT_NE(module, (HMODULE)NULL) << files[which] << " " << GetLastError();
        std::cout << files[which] << ": " << moduleFile(module) << "\n";
        EXPECT_TRUE(inSystemFolder(moduleFile(module), files[which])) << moduleFile(module);
        EXPECT_EQ(systemLibrary((SystemLibrary)which), module) << files[which];
    }
}

TEST(SystemLibrary, UnknownLibraryOrFunctionFails)
{
    SetLastError(0);
    EXPECT_EQ(systemLibrary(LIB_COUNT), (HMODULE)NULL);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(systemFunction(LIB_USER32, "NoSuchFunctionInUser32"), (void *)NULL);
    std::cout << "error " << GetLastError() << "\n";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
}

// One function of each library called as any caller calls it: afterwards its
// slot holds the system's own address of that function.
TEST(SystemLibrary, FirstCallBindsTheSlotToTheSystemFunction)
{
    struct Case {
        SystemLibrary library;
        const char *name;
        void **slot;
        void (*call)();
    } cases[] = {
        {LIB_USER32, "IsWindow", &slotIsWindow, [] { EXPECT_FALSE(IsWindow(NULL)); }},
        {LIB_GDI32, "GetDeviceCaps", &slotGetDeviceCaps, [] { EXPECT_EQ(GetDeviceCaps(NULL, HORZRES), 0); }},
        {LIB_COMCTL32, "InitCommonControlsEx", &slotInitCommonControlsEx,
         [] {
             INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
             EXPECT_TRUE(InitCommonControlsEx(&controls));
         }},
        {LIB_SHELL32, "ILFree", &slotILFree, [] { ILFree(NULL); }},
        {LIB_OLE32, "CoUninitialize", &slotCoUninitialize,
         [] {
             EXPECT_TRUE(SUCCEEDED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED)));
             CoUninitialize();
         }},
        {LIB_WS2_32, "htons", &slotHtons, [] { EXPECT_EQ(htons(0x1234), 0x3412); }},
        {LIB_BCRYPT, "BCryptCloseAlgorithmProvider", &slotBCryptCloseAlgorithmProvider,
         [] { EXPECT_NE(BCryptCloseAlgorithmProvider(NULL, 0), 0); }},
        {LIB_WINHTTP, "WinHttpCloseHandle", &slotWinHttpCloseHandle, [] { EXPECT_FALSE(WinHttpCloseHandle(NULL)); }},
    };
    for (const Case &c : cases) {
        void *system = reinterpret_cast<void *>(GetProcAddress(systemLibrary(c.library), c.name));
        ASSERT_NE(system, (void *)NULL) << c.name;
        void *before = *c.slot;
        c.call();
        std::cout << c.name << ": slot " << before << " before the call, " << *c.slot << " after; the system's "
                  << system << "\n";
        EXPECT_EQ(*c.slot, system) << c.name;
        // Unless an earlier test used the function already, the slot held its binder.
        EXPECT_TRUE(before == system || inThisProgram(before)) << c.name << ": " << before;
    }
}

// After start-up no library is looked for in the program's own folder: a DLL
// that exists only beside the program, asked for by its plain name, does not
// load (the launcher's own loads name System32 themselves, so only the
// process's default search shows this). Before the restriction the same name
// loads from there, so the test would see a wider default search.
TEST(SystemLibrary, RestrictedSearchLeavesOutTheProgramsFolder)
{
    char own[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, own, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    std::string folder(own, strrchr(own, '\\') - own);
    const char *name = "quill_beside_the_program.dll";
    std::string beside = folder + "\\" + name;
    ASSERT_TRUE(CopyFileA(fixture("markerdll.dll").c_str(), beside.c_str(), FALSE)) << GetLastError();

    HMODULE before = LoadLibraryA(name);
    EXPECT_NE(before, (HMODULE)NULL) << "the unrestricted search finds it beside the program: " << GetLastError();
    if (before) EXPECT_TRUE(FreeLibrary(before));

    DWORD error = 0;
    EXPECT_EQ(restrictDllSearch(&error), 1) << error;
    SetLastError(0);
    HMODULE plain = LoadLibraryA(name);
    DWORD plainError = GetLastError();
    SetLastError(0);
    HMODULE flagless = LoadLibraryExA(name, NULL, 0);
    DWORD flaglessError = GetLastError();
    if (plain) FreeLibrary(plain);
    if (flagless) FreeLibrary(flagless);
    DeleteFileA(beside.c_str());
    DeleteFileA((beside + ".loaded").c_str());

    EXPECT_EQ(plain, (HMODULE)NULL);
    EXPECT_EQ(plainError, (DWORD)ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(flagless, (HMODULE)NULL);
    EXPECT_EQ(flaglessError, (DWORD)ERROR_MOD_NOT_FOUND);
    // A library of System32 still loads by its plain name.
    HMODULE system = LoadLibraryA("version.dll");
    EXPECT_NE(system, (HMODULE)NULL) << GetLastError();
    if (system) FreeLibrary(system);
}
