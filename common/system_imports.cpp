// The one table of the system functions that live outside kernel32, advapi32
// and msvcrt, with the library each comes from (see system_library.h).
//
// Every caller uses these functions exactly as declared by the Windows
// headers, which call them through an import slot named __imp__<name>@<bytes>.
// Here each slot is defined by this program instead of by an import library:
// it first points at a small binder that loads the library from System32,
// looks the function up, stores its address in the slot (so that later calls
// go straight to the system) and calls it. When the library or the function
// cannot be had, the binder logs it once (system_library.cpp) and returns what
// the function returns on failure, with the error in GetLastError, so every
// caller takes its usual failure path. A function missing from this table does
// not link: nothing can reach a system library by the old road by accident.
#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <winhttp.h>

#include "common/newer_system_functions.h"
#include "common/system_library.h"

namespace {

// The binder's side of one slot: the function's address (null after a
// failure, which stays logged), with the slot now pointing at it.
void *bindSlot(void **slot, SystemLibrary library, const char *name)
{
    void *function = systemFunction(library, name);
    if (function) __atomic_store_n(slot, function, __ATOMIC_RELEASE);
    return function;
}

const NTSTATUS STATUS_LIBRARY_MISSING = (NTSTATUS)0xC0000135L;  // STATUS_DLL_NOT_FOUND

}  // namespace

// One slot and its binder. bytes is the size of the arguments on the stack,
// which the symbol's name carries; a wrong count does not link.
#define SYSTEM_FUNCTION(library, result, name, bytes, params, args, failure)                                   \
    static result WINAPI bind_##name params;                                                                   \
    extern "C" {                                                                                               \
    void *slot_##name __asm__("__imp__" #name "@" #bytes) = reinterpret_cast<void *>(bind_##name);            \
    }                                                                                                          \
    static result WINAPI bind_##name params                                                                    \
    {                                                                                                          \
        typedef result(WINAPI * Function) params;                                                              \
        Function function = reinterpret_cast<Function>(bindSlot(&slot_##name, library, #name));                \
        if (!function) return failure;                                                                         \
        return function args;                                                                                  \
    }

#define SYSTEM_PROCEDURE(library, name, bytes, params, args)                                                   \
    static void WINAPI bind_##name params;                                                                     \
    extern "C" {                                                                                               \
    void *slot_##name __asm__("__imp__" #name "@" #bytes) = reinterpret_cast<void *>(bind_##name);            \
    }                                                                                                          \
    static void WINAPI bind_##name params                                                                      \
    {                                                                                                          \
        typedef void(WINAPI * Function) params;                                                                \
        Function function = reinterpret_cast<Function>(bindSlot(&slot_##name, library, #name));                \
        if (function) function args;                                                                           \
    }

// --- user32: message boxes and the progress window --------------------------
SYSTEM_FUNCTION(LIB_USER32, int, MessageBoxA, 16, (HWND a, LPCSTR b, LPCSTR c, UINT d), (a, b, c, d), 0)
SYSTEM_FUNCTION(LIB_USER32, HWND, CreateWindowExA, 48,
                (DWORD a, LPCSTR b, LPCSTR c, DWORD d, int e, int f, int g, int h, HWND i, HMENU j, HINSTANCE k,
                 LPVOID l),
                (a, b, c, d, e, f, g, h, i, j, k, l), NULL)
SYSTEM_FUNCTION(LIB_USER32, LRESULT, SendMessageA, 16, (HWND a, UINT b, WPARAM c, LPARAM d), (a, b, c, d), 0)
SYSTEM_FUNCTION(LIB_USER32, LRESULT, SendMessageTimeoutA, 28,
                (HWND a, UINT b, WPARAM c, LPARAM d, UINT e, UINT f, PDWORD_PTR g), (a, b, c, d, e, f, g), 0)
SYSTEM_FUNCTION(LIB_USER32, BOOL, PostMessageA, 16, (HWND a, UINT b, WPARAM c, LPARAM d), (a, b, c, d), FALSE)
SYSTEM_PROCEDURE(LIB_USER32, PostQuitMessage, 4, (int a), (a))
SYSTEM_FUNCTION(LIB_USER32, BOOL, GetMessageA, 16, (LPMSG a, HWND b, UINT c, UINT d), (a, b, c, d), -1)
SYSTEM_FUNCTION(LIB_USER32, BOOL, TranslateMessage, 4, (const MSG *a), (a), FALSE)
SYSTEM_FUNCTION(LIB_USER32, LRESULT, DispatchMessageA, 4, (const MSG *a), (a), 0)
SYSTEM_FUNCTION(LIB_USER32, LRESULT, DefWindowProcA, 16, (HWND a, UINT b, WPARAM c, LPARAM d), (a, b, c, d), 0)
SYSTEM_FUNCTION(LIB_USER32, ATOM, RegisterClassA, 4, (const WNDCLASSA *a), (a), 0)
SYSTEM_FUNCTION(LIB_USER32, BOOL, AdjustWindowRect, 12, (LPRECT a, DWORD b, BOOL c), (a, b, c), FALSE)
SYSTEM_FUNCTION(LIB_USER32, int, GetSystemMetrics, 4, (int a), (a), 0)
SYSTEM_FUNCTION(LIB_USER32, BOOL, ShowWindow, 8, (HWND a, int b), (a, b), FALSE)
SYSTEM_FUNCTION(LIB_USER32, BOOL, EnableWindow, 8, (HWND a, BOOL b), (a, b), FALSE)
SYSTEM_FUNCTION(LIB_USER32, BOOL, SetWindowTextA, 8, (HWND a, LPCSTR b), (a, b), FALSE)
SYSTEM_FUNCTION(LIB_USER32, BOOL, IsWindow, 4, (HWND a), (a), FALSE)
SYSTEM_FUNCTION(LIB_USER32, BOOL, DestroyWindow, 4, (HWND a), (a), FALSE)
SYSTEM_FUNCTION(LIB_USER32, HDC, BeginPaint, 8, (HWND a, LPPAINTSTRUCT b), (a, b), NULL)
SYSTEM_FUNCTION(LIB_USER32, BOOL, EndPaint, 8, (HWND a, const PAINTSTRUCT *b), (a, b), FALSE)
SYSTEM_FUNCTION(LIB_USER32, HDC, GetDC, 4, (HWND a), (a), NULL)
SYSTEM_FUNCTION(LIB_USER32, int, ReleaseDC, 8, (HWND a, HDC b), (a, b), 0)
SYSTEM_FUNCTION(LIB_USER32, HBRUSH, GetSysColorBrush, 4, (int a), (a), NULL)
SYSTEM_FUNCTION(LIB_USER32, UINT_PTR, SetTimer, 16, (HWND a, UINT_PTR b, UINT c, TIMERPROC d), (a, b, c, d), 0)
SYSTEM_FUNCTION(LIB_USER32, BOOL, KillTimer, 8, (HWND a, UINT_PTR b), (a, b), FALSE)
SYSTEM_FUNCTION(LIB_USER32, BOOL, SetWindowPos, 28, (HWND a, HWND b, int c, int d, int e, int f, UINT g),
                (a, b, c, d, e, f, g), FALSE)
// ... and the window of a running single-instance application, brought forward
SYSTEM_FUNCTION(LIB_USER32, BOOL, EnumWindows, 8, (WNDENUMPROC a, LPARAM b), (a, b), FALSE)
SYSTEM_FUNCTION(LIB_USER32, DWORD, GetWindowThreadProcessId, 8, (HWND a, LPDWORD b), (a, b), 0)
SYSTEM_FUNCTION(LIB_USER32, BOOL, IsWindowVisible, 4, (HWND a), (a), FALSE)
SYSTEM_FUNCTION(LIB_USER32, HWND, GetWindow, 8, (HWND a, UINT b), (a, b), NULL)
SYSTEM_FUNCTION(LIB_USER32, BOOL, IsIconic, 4, (HWND a), (a), FALSE)
SYSTEM_FUNCTION(LIB_USER32, BOOL, AllowSetForegroundWindow, 4, (DWORD a), (a), FALSE)
SYSTEM_FUNCTION(LIB_USER32, BOOL, SetForegroundWindow, 4, (HWND a), (a), FALSE)
// ... the window's icons at its DPI, and the taskbar's message that its
// button exists
SYSTEM_FUNCTION(LIB_USER32, HANDLE, LoadImageA, 24, (HINSTANCE a, LPCSTR b, UINT c, int d, int e, UINT f),
                (a, b, c, d, e, f), NULL)
SYSTEM_FUNCTION(LIB_USER32, BOOL, DestroyIcon, 4, (HICON a), (a), FALSE)
SYSTEM_FUNCTION(LIB_USER32, BOOL, GetWindowRect, 8, (HWND a, LPRECT b), (a, b), FALSE)
SYSTEM_FUNCTION(LIB_USER32, UINT, RegisterWindowMessageA, 4, (LPCSTR a), (a), 0)
SYSTEM_FUNCTION(LIB_USER32, BOOL, ChangeWindowMessageFilterEx, 16, (HWND a, UINT b, DWORD c, PCHANGEFILTERSTRUCT d),
                (a, b, c, d), FALSE)

// --- gdi32: the window's font and colours -------------------------------------
SYSTEM_FUNCTION(LIB_GDI32, int, GetDeviceCaps, 8, (HDC a, int b), (a, b), 0)
SYSTEM_FUNCTION(LIB_GDI32, HFONT, CreateFontIndirectA, 4, (const LOGFONTA *a), (a), NULL)
SYSTEM_FUNCTION(LIB_GDI32, int, SetBkMode, 8, (HDC a, int b), (a, b), 0)
SYSTEM_FUNCTION(LIB_GDI32, HGDIOBJ, SelectObject, 8, (HDC a, HGDIOBJ b), (a, b), NULL)
SYSTEM_FUNCTION(LIB_GDI32, BOOL, DeleteObject, 4, (HGDIOBJ a), (a), FALSE)
SYSTEM_FUNCTION(LIB_GDI32, BOOL, GetTextExtentPoint32W, 16, (HDC a, LPCWSTR b, int c, LPSIZE d), (a, b, c, d), FALSE)
SYSTEM_FUNCTION(LIB_GDI32, COLORREF, SetTextColor, 8, (HDC a, COLORREF b), (a, b), CLR_INVALID)

// --- comctl32: the progress bar -----------------------------------------------
SYSTEM_FUNCTION(LIB_COMCTL32, BOOL, InitCommonControlsEx, 4, (const INITCOMMONCONTROLSEX *a), (a), FALSE)

// --- shell32: the elevated copy, the folder browser, the window's icon --------
SYSTEM_FUNCTION(LIB_SHELL32, BOOL, ShellExecuteExA, 4, (SHELLEXECUTEINFOA * a), (a), FALSE)
SYSTEM_FUNCTION(LIB_SHELL32, PIDLIST_ABSOLUTE, SHBrowseForFolderA, 4, (LPBROWSEINFOA a), (a), NULL)
SYSTEM_FUNCTION(LIB_SHELL32, BOOL, SHGetPathFromIDListW, 8, (PCIDLIST_ABSOLUTE a, LPWSTR b), (a, b), FALSE)
SYSTEM_PROCEDURE(LIB_SHELL32, ILFree, 4, (PIDLIST_RELATIVE a), (a))
SYSTEM_FUNCTION(LIB_SHELL32, HICON, ExtractIconA, 12, (HINSTANCE a, LPCSTR b, UINT c), (a, b, c), NULL)

// --- ole32: COM for the folder browser ----------------------------------------
SYSTEM_FUNCTION(LIB_OLE32, HRESULT, CoInitializeEx, 8, (LPVOID a, DWORD b), (a, b), E_FAIL)
SYSTEM_PROCEDURE(LIB_OLE32, CoUninitialize, 0, (), ())
// ... and for the taskbar button's progress
SYSTEM_FUNCTION(LIB_OLE32, HRESULT, CoCreateInstance, 20, (REFCLSID a, LPUNKNOWN b, DWORD c, REFIID d, LPVOID *e),
                (a, b, c, d, e), REGDB_E_CLASSNOTREG)

// --- ws2_32: the download's connection -----------------------------------------
SYSTEM_FUNCTION(LIB_WS2_32, int, WSAStartup, 8, (WORD a, LPWSADATA b), (a, b), WSASYSNOTREADY)
SYSTEM_FUNCTION(LIB_WS2_32, int, WSACleanup, 0, (), (), SOCKET_ERROR)
// Without the library there is no socket error to report: the load's own.
SYSTEM_FUNCTION(LIB_WS2_32, int, WSAGetLastError, 0, (), (), (int)GetLastError())
SYSTEM_FUNCTION(LIB_WS2_32, SOCKET, socket, 12, (int a, int b, int c), (a, b, c), INVALID_SOCKET)
SYSTEM_FUNCTION(LIB_WS2_32, int, setsockopt, 20, (SOCKET a, int b, int c, const char *d, int e), (a, b, c, d, e),
                SOCKET_ERROR)
SYSTEM_FUNCTION(LIB_WS2_32, struct hostent *, gethostbyname, 4, (const char *a), (a), NULL)
SYSTEM_FUNCTION(LIB_WS2_32, u_short, htons, 4, (u_short a), (a), (u_short)((a >> 8) | (a << 8)))
SYSTEM_FUNCTION(LIB_WS2_32, char *, inet_ntoa, 4, (struct in_addr a), (a), NULL)
SYSTEM_FUNCTION(LIB_WS2_32, int, connect, 12, (SOCKET a, const struct sockaddr *b, int c), (a, b, c), SOCKET_ERROR)
SYSTEM_FUNCTION(LIB_WS2_32, int, send, 16, (SOCKET a, const char *b, int c, int d), (a, b, c, d), SOCKET_ERROR)
SYSTEM_FUNCTION(LIB_WS2_32, int, recv, 16, (SOCKET a, char *b, int c, int d), (a, b, c, d), SOCKET_ERROR)
SYSTEM_FUNCTION(LIB_WS2_32, int, closesocket, 4, (SOCKET a), (a), SOCKET_ERROR)

// --- bcrypt: the archive's SHA-256 --------------------------------------------
SYSTEM_FUNCTION(LIB_BCRYPT, NTSTATUS, BCryptOpenAlgorithmProvider, 16,
                (BCRYPT_ALG_HANDLE * a, LPCWSTR b, LPCWSTR c, ULONG d), (a, b, c, d), STATUS_LIBRARY_MISSING)
SYSTEM_FUNCTION(LIB_BCRYPT, NTSTATUS, BCryptCloseAlgorithmProvider, 8, (BCRYPT_ALG_HANDLE a, ULONG b), (a, b),
                STATUS_LIBRARY_MISSING)
SYSTEM_FUNCTION(LIB_BCRYPT, NTSTATUS, BCryptCreateHash, 28,
                (BCRYPT_ALG_HANDLE a, BCRYPT_HASH_HANDLE *b, PUCHAR c, ULONG d, PUCHAR e, ULONG f, ULONG g),
                (a, b, c, d, e, f, g), STATUS_LIBRARY_MISSING)
SYSTEM_FUNCTION(LIB_BCRYPT, NTSTATUS, BCryptHashData, 16, (BCRYPT_HASH_HANDLE a, PUCHAR b, ULONG c, ULONG d),
                (a, b, c, d), STATUS_LIBRARY_MISSING)
SYSTEM_FUNCTION(LIB_BCRYPT, NTSTATUS, BCryptFinishHash, 16, (BCRYPT_HASH_HANDLE a, PUCHAR b, ULONG c, ULONG d),
                (a, b, c, d), STATUS_LIBRARY_MISSING)
SYSTEM_FUNCTION(LIB_BCRYPT, NTSTATUS, BCryptDestroyHash, 4, (BCRYPT_HASH_HANDLE a), (a), STATUS_LIBRARY_MISSING)

// --- winhttp: the download from an https:// or http:// server ------------------
// winhttp.h declares these functions as plain ones (no import slot): here each
// is defined as a function that calls through its slot, which a binder fills
// as for the others.
#define SYSTEM_FUNCTION_CALLED_DIRECTLY(library, result, name, bytes, params, args, failure)                    \
    SYSTEM_FUNCTION(library, result, name, bytes, params, args, failure)                                       \
    result WINAPI name params                                                                                  \
    {                                                                                                          \
        typedef result(WINAPI * Function) params;                                                              \
        return reinterpret_cast<Function>(__atomic_load_n(&slot_##name, __ATOMIC_ACQUIRE)) args;               \
    }

SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpGetIEProxyConfigForCurrentUser, 4,
                                (WINHTTP_CURRENT_USER_IE_PROXY_CONFIG * a), (a), FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, HINTERNET, WinHttpOpen, 20,
                                (LPCWSTR a, DWORD b, LPCWSTR c, LPCWSTR d, DWORD e), (a, b, c, d, e), NULL)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpSetTimeouts, 20, (HINTERNET a, int b, int c, int d, int e),
                                (a, b, c, d, e), FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpGetProxyForUrl, 16,
                                (HINTERNET a, LPCWSTR b, WINHTTP_AUTOPROXY_OPTIONS *c, WINHTTP_PROXY_INFO *d),
                                (a, b, c, d), FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, HINTERNET, WinHttpConnect, 16,
                                (HINTERNET a, LPCWSTR b, INTERNET_PORT c, DWORD d), (a, b, c, d), NULL)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, HINTERNET, WinHttpOpenRequest, 28,
                                (HINTERNET a, LPCWSTR b, LPCWSTR c, LPCWSTR d, LPCWSTR e, LPCWSTR *f, DWORD g),
                                (a, b, c, d, e, f, g), NULL)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpSetOption, 16, (HINTERNET a, DWORD b, LPVOID c, DWORD d),
                                (a, b, c, d), FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpSendRequest, 28,
                                (HINTERNET a, LPCWSTR b, DWORD c, LPVOID d, DWORD e, DWORD f, DWORD_PTR g),
                                (a, b, c, d, e, f, g), FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpReceiveResponse, 8, (HINTERNET a, LPVOID b), (a, b), FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpQueryHeaders, 24,
                                (HINTERNET a, DWORD b, LPCWSTR c, LPVOID d, LPDWORD e, LPDWORD f),
                                (a, b, c, d, e, f), FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpQueryDataAvailable, 8, (HINTERNET a, LPDWORD b), (a, b),
                                FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpReadData, 16, (HINTERNET a, LPVOID b, DWORD c, LPDWORD d),
                                (a, b, c, d), FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpCloseHandle, 4, (HINTERNET a), (a), FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpQueryAuthSchemes, 16,
                                (HINTERNET a, LPDWORD b, LPDWORD c, LPDWORD d), (a, b, c, d), FALSE)
SYSTEM_FUNCTION_CALLED_DIRECTLY(LIB_WINHTTP, BOOL, WinHttpSetCredentials, 24,
                                (HINTERNET a, DWORD b, DWORD c, LPCWSTR d, LPCWSTR e, LPVOID f),
                                (a, b, c, d, e, f), FALSE)

// --- functions of newer Windows (newer_system_functions.h) -------------------
// Looked up once, quietly: where Windows lacks one, that is no fault.
namespace {

void *newerFunction(HMODULE module, const char *name, void **cache, int *looked)
{
    if (__atomic_load_n(looked, __ATOMIC_ACQUIRE)) return __atomic_load_n(cache, __ATOMIC_ACQUIRE);
    void *function = module ? reinterpret_cast<void *>(GetProcAddress(module, name)) : NULL;
    __atomic_store_n(cache, function, __ATOMIC_RELEASE);
    __atomic_store_n(looked, 1, __ATOMIC_RELEASE);
    return function;
}

}  // namespace

BOOL WINAPI lateIsWow64Process2(HANDLE process, USHORT *processMachine, USHORT *nativeMachine)
{
    typedef BOOL(WINAPI * Function)(HANDLE, USHORT *, USHORT *);
    static void *cache;
    static int looked;
    Function function = reinterpret_cast<Function>(
        newerFunction(GetModuleHandleA("kernel32.dll"), "IsWow64Process2", &cache, &looked));
    if (!function) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return function(process, processMachine, nativeMachine);
}

UINT WINAPI lateGetDpiForWindow(HWND window)
{
    typedef UINT(WINAPI * Function)(HWND);
    static void *cache;
    static int looked;
    Function function =
        reinterpret_cast<Function>(newerFunction(systemLibrary(LIB_USER32), "GetDpiForWindow", &cache, &looked));
    return function ? function(window) : 0;
}
