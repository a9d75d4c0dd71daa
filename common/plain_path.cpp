#include "common/plain_path.h"

#include <stdlib.h>
#include <wchar.h>

namespace {

enum { WIDE_PATH_CAPACITY = 32768 };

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
    wchar_t *buffers = (wchar_t *)malloc(3 * WIDE_PATH_CAPACITY * sizeof(wchar_t));
    if (!buffers) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return -1;
    }
    wchar_t *final = buffers;
    wchar_t *given = buffers + WIDE_PATH_CAPACITY;
    wchar_t *full = buffers + 2 * WIDE_PATH_CAPACITY;
    int result = -1;
    DWORD finalLength = GetFinalPathNameByHandleW(handle, final, WIDE_PATH_CAPACITY, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    DWORD fullLength = 0;
    if (finalLength > 0 && finalLength < WIDE_PATH_CAPACITY &&
        MultiByteToWideChar(CP_ACP, 0, path, -1, given, WIDE_PATH_CAPACITY) > 0) {
        fullLength = GetFullPathNameW(given, WIDE_PATH_CAPACITY, full, nullptr);
    }
    if (fullLength > 0 && fullLength < WIDE_PATH_CAPACITY) {
        // A short (8.3) name in the text is spelled out as the final path
        // spells it.
        if (wcschr(full, L'~')) {
            DWORD longLength = GetLongPathNameW(full, given, WIDE_PATH_CAPACITY);
            if (longLength > 0 && longLength < WIDE_PATH_CAPACITY) wcscpy(full, given);
        }
        wchar_t *finalPath = final;
        if (wcsncmp(finalPath, L"\\\\?\\", 4) == 0) finalPath += 4;
        trimTrailingBackslashes(full);
        trimTrailingBackslashes(finalPath);
        result = CompareStringOrdinal(finalPath, -1, full, -1, TRUE) == CSTR_EQUAL ? 1 : 0;
    } else {
        *error = GetLastError();
    }
    free(buffers);
    return result;
}

// What the open handle of path is, as a PathKind; info receives the file's
// information.
int judgeHandle(HANDLE handle, const char *path, BY_HANDLE_FILE_INFORMATION *info, DWORD *error)
{
    if (!GetFileInformationByHandle(handle, info)) {
        *error = GetLastError();
        return PATH_UNREADABLE;
    }
    if (info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A reparse point that stands for another name (a junction, a
        // symbolic link, a mount point) is a link. Others (a cloud file
        // placeholder, a compressed or deduplicated file) keep their place;
        // should one lead elsewhere all the same, its final path says so.
        FILE_ATTRIBUTE_TAG_INFO tag;
        if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) ||
            IsReparseTagNameSurrogate(tag.ReparseTag))
            return PATH_LINK;
    }
    int itself = leadsToItself(handle, path, error);
    if (itself < 0) return PATH_UNREADABLE;
    if (!itself) return PATH_LINK;
    return (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PATH_FOLDER : PATH_FILE;
}

int isMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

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
    BY_HANDLE_FILE_INFORMATION info;
    int kind = judgeHandle(handle, path, &info, error);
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
    BY_HANDLE_FILE_INFORMATION info;
    *kind = judgeHandle(file, path, &info, error);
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
    BY_HANDLE_FILE_INFORMATION info;
    *kind = judgeHandle(file, path, &info, error);
    if (*kind == PATH_FILE && info.nNumberOfLinks > 1) *kind = PATH_LINK;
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
