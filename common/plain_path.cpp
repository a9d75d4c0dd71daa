#include "common/plain_path.h"

#include <wchar.h>

namespace {

// The paths judged here are opened by the ANSI file functions, which take at
// most MAX_PATH characters; a final path longer than this is not the path
// itself.
enum { WIDE_PATH_CAPACITY = 1024 };

// Drops the backslashes at the end (a drive's root "C:\" becomes "C:").
void trimTrailingBackslashes(wchar_t *path)
{
    size_t length = wcslen(path);
    while (length > 0 && path[length - 1] == L'\\') path[--length] = L'\0';
}

// 1 when the open handle's final path is path itself, 0 when it is another
// one, -1 (with *error) when the two cannot be compared. Both are compared
// as absolute long names without letter case, the way the file system
// compares them.
int leadsToItself(HANDLE handle, const char *path, DWORD *error)
{
    wchar_t final[WIDE_PATH_CAPACITY];
    wchar_t given[WIDE_PATH_CAPACITY];
    wchar_t full[WIDE_PATH_CAPACITY];
    DWORD finalLength = GetFinalPathNameByHandleW(handle, final, WIDE_PATH_CAPACITY, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (finalLength >= WIDE_PATH_CAPACITY) return 0;
    DWORD fullLength = 0;
    if (finalLength > 0 && MultiByteToWideChar(CP_ACP, 0, path, -1, given, WIDE_PATH_CAPACITY) > 0)
        fullLength = GetFullPathNameW(given, WIDE_PATH_CAPACITY, full, nullptr);
    if (fullLength == 0 || fullLength >= WIDE_PATH_CAPACITY) {
        *error = GetLastError();
        return -1;
    }
    // A short (8.3) name in the text is spelled out as the final path spells
    // it.
    if (wcschr(full, L'~')) {
        DWORD longLength = GetLongPathNameW(full, given, WIDE_PATH_CAPACITY);
        if (longLength > 0 && longLength < WIDE_PATH_CAPACITY) wcscpy(full, given);
    }
    wchar_t *finalPath = final;
    if (wcsncmp(finalPath, L"\\\\?\\", 4) == 0) finalPath += 4;
    trimTrailingBackslashes(full);
    trimTrailingBackslashes(finalPath);
    return CompareStringOrdinal(finalPath, -1, full, -1, TRUE) == CSTR_EQUAL ? 1 : 0;
}

// What the open handle of path is, as a PathKind.
int judgeHandle(HANDLE handle, const char *path, DWORD *error)
{
    // The attributes and the reparse tag in one query (the full
    // GetFileInformationByHandle asks for the volume too, which is slow
    // under Wine).
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
        *error = GetLastError();
        return PATH_UNREADABLE;
    }
    // A reparse point that stands for another name (a junction, a symbolic
    // link, a mount point) is a link. Others (a cloud file placeholder, a
    // compressed or deduplicated file) keep their place; should one lead
    // elsewhere all the same, its final path says so.
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag.ReparseTag))
        return PATH_LINK;
    int itself = leadsToItself(handle, path, error);
    if (itself < 0) return PATH_UNREADABLE;
    if (!itself) return PATH_LINK;
    return (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PATH_FOLDER : PATH_FILE;
}

int isMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

int plainHandleKind(HANDLE handle, const char *path, DWORD *error)
{
    *error = 0;
    return judgeHandle(handle, path, error);
}

int plainPathKind(const char *path, DWORD *error)
{
    *error = 0;
    // Backup semantics: folders can be opened too.
    HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return isMissing(*error) ? PATH_MISSING : PATH_UNREADABLE;
    }
    int kind = judgeHandle(handle, path, error);
    CloseHandle(handle);
    return kind;
}

int deleteOnClose(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

HANDLE createPlainFile(const char *path, DWORD share, int *kind, DWORD *error)
{
    *error = 0;
    HANDLE file = CreateFileA(path, GENERIC_WRITE | DELETE, share, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        if (*error == ERROR_FILE_EXISTS || *error == ERROR_ALREADY_EXISTS) {
            // Something is in the way. A name that exists but cannot be found
            // by opening it is a link to nothing (Wine follows a Unix
            // symbolic link to where it points, even when it points nowhere).
            DWORD found = 0;
            int there = plainPathKind(path, &found);
            *kind = there == PATH_MISSING ? PATH_LINK : there;
        } else {
            *kind = isMissing(*error) ? PATH_MISSING : PATH_UNREADABLE;
        }
        return INVALID_HANDLE_VALUE;
    }
    *kind = judgeHandle(file, path, error);
    if (*kind == PATH_FILE) return file;
    // Made behind a link (a folder on the way was swapped for one): removed
    // again, so that nothing stays where the link leads.
    deleteOnClose(file);
    CloseHandle(file);
    if (*kind == PATH_FOLDER) *kind = PATH_UNREADABLE;
    return INVALID_HANDLE_VALUE;
}

HANDLE rewritePlainFile(const char *path, DWORD share, int *kind, DWORD *error)
{
    *error = 0;
    HANDLE file = CreateFileA(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        if (*error == ERROR_FILE_NOT_FOUND) return createPlainFile(path, share, kind, error);
        // A folder cannot be opened for writing; say what is there.
        DWORD found = 0;
        int there = plainPathKind(path, &found);
        *kind = there == PATH_FILE ? PATH_UNREADABLE : there;
        return INVALID_HANDLE_VALUE;
    }
    *kind = judgeHandle(file, path, error);
    FILE_STANDARD_INFO standard;
    if (*kind == PATH_FILE) {
        if (!GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
            *error = GetLastError();
            *kind = PATH_UNREADABLE;
        } else if (standard.NumberOfLinks > 1) {
            *kind = PATH_LINK;
        }
    }
    if (*kind != PATH_FILE) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    if (!SetEndOfFile(file)) {
        *error = GetLastError();
        *kind = PATH_UNREADABLE;
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}
