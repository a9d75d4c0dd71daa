/*
 * Decides whether a folder can take an installation, in three stages of growing cost: the path's
 * text, the kind of drive it names, and a real attempt to write there. The first two answer 1 or
 * 0, and a refusal leaves a sentence in the caller's language in reason. The drive check runs the
 * text check first and relies on the drive letter that it has established. The probe checks
 * neither text nor drive; it creates folders and a file on the disk and answers with a PROBE_
 * code.
 */
#include "launcher/install_folder.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "common/file_names.h"
#include "common/make_dirs.h"
#include "common/plain_path.h"
#include "common/text.h"

const char INSTALL_PROBE_NAME[] = "quill_write_probe.tmp";

namespace {

// Refuses with text id in the language, its placeholders filled from args.
int refuseWith(char *reason, size_t capacity, LANGID language, int id, const TextArg *args, int count)
{
    formatUserTextIn(language, reason, capacity, id, args, count);
    return 0;
}

int refuse(char *reason, size_t capacity, LANGID language, int id)
{
    return refuseWith(reason, capacity, language, id, nullptr, 0);
}

// N is deduced from the array, so the count passed on cannot disagree with the placeholders given.
template <size_t N>
int refuse(char *reason, size_t capacity, LANGID language, int id, const TextArg (&args)[N])
{
    return refuseWith(reason, capacity, language, id, args, (int)N);
}

int isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Fixed drives and missing roots are dealt with by the caller beforehand, so the default is left
// with types such as DRIVE_UNKNOWN.
int driveKind(UINT type)
{
    switch (type) {
    case DRIVE_REMOTE: return TEXT_DRIVE_NETWORK;
    case DRIVE_REMOVABLE: return TEXT_DRIVE_REMOVABLE;
    case DRIVE_CDROM: return TEXT_DRIVE_CD;
    case DRIVE_RAMDISK: return TEXT_DRIVE_RAM;
    default: return TEXT_DRIVE_UNKNOWN;
    }
}

}  // namespace

// The first rule broken decides the reason, and later steps build on earlier ones: the scans below
// may start at offsets 2 and 3 because the "C:\" form is already established. On success reason is
// left untouched.
int checkInstallFolderText(const char *folder, char *reason, size_t capacity, LANGID language)
{
    // Either slash counts, as Windows accepts both here: "\\?\C:\x" is refused as a device prefix,
    // "//server/share" as a network path. Each index is read only after the one before it matched,
    // so a short string is not overrun.
    if (isSeparator(folder[0]) && isSeparator(folder[1])) {
        if ((folder[2] == '?' || folder[2] == '.') && isSeparator(folder[3]))
            return refuse(reason, capacity, language, TEXT_FOLDER_DEVICE_PREFIX);
        return refuse(reason, capacity, language, TEXT_FOLDER_UNC);
    }
    char drive = folder[0];
    // An empty string fails at the letter and "C:" at the third character, its NUL. "C:/x" ends
    // here too.
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) || folder[1] != ':' || folder[2] != '\\')
        return refuse(reason, capacity, language, TEXT_FOLDER_NOT_ABSOLUTE);

    // Counted as the file functions count a path: in UTF-16 units (a name in
    // UTF-8 takes up to four bytes a character).
    int units = MultiByteToWideChar(CP_ACP, 0, folder, -1, nullptr, 0);
    // The count includes the NUL, hence the minus one. If the conversion fails, the byte length
    // stands in.
    size_t length = units > 0 ? (size_t)units - 1 : strlen(folder);
    // The closing backslash is counted whether typed or not: "C:\Java" and "C:\Java\" both come to
    // 8.
    size_t withBackslash = textEndsWith(folder, '\\') ? length : length + 1;
    if (withBackslash > INSTALL_FOLDER_MAX_LENGTH) {
        char count[16], limit[16];
        textFormat(count, sizeof count, "%u", (unsigned)withBackslash);
        textFormat(limit, sizeof limit, "%u", (unsigned)INSTALL_FOLDER_MAX_LENGTH);
        const TextArg args[] = {{"length", count}, {"limit", limit}};
        return refuse(reason, capacity, language, TEXT_FOLDER_TOO_LONG, args);
    }
    for (const char *c = folder + 2; *c; c++) {
        // Unsigned, because bytes of 0x80 and above could be negative as plain char and would then
        // pass for control characters below.
        unsigned char byte = (unsigned char)*c;
        if (byte == ':') return refuse(reason, capacity, language, TEXT_FOLDER_SECOND_COLON);
        if (byte == '/') return refuse(reason, capacity, language, TEXT_FOLDER_FORWARD_SLASH);
        if (byte < 0x20) {
            char code[8];
            textFormat(code, sizeof code, "%02x", byte);
            const TextArg args[] = {{"code", code}};
            return refuse(reason, capacity, language, TEXT_FOLDER_CONTROL_CHARACTER, args);
        }
        if (strchr("<>\"|?*", byte)) {
            char character[2] = {(char)byte, '\0'};
            const TextArg args[] = {{"character", character}};
            return refuse(reason, capacity, language, TEXT_FOLDER_BAD_CHARACTER, args);
        }
    }
    // Walks the parts between backslashes: "C:\a\..\b" gives "a", then "..", which is refused. For
    // a bare "C:\" the loop does not run and the root is accepted.
    for (const char *component = folder + 3; *component;) {
        size_t size = strcspn(component, "\\");
        if ((size == 1 && component[0] == '.') || (size == 2 && component[0] == '.' && component[1] == '.'))
            return refuse(reason, capacity, language, TEXT_FOLDER_DOT_PART);
        int device = isReservedDeviceName(component, size);
        if (device || endsWithDotOrBlank(component, size)) {
            char part[INSTALL_FOLDER_MAX_BYTES + 1];
            textFormat(part, sizeof part, "%.*s", (int)size, component);
            const TextArg args[] = {{"part", part}};
            // A part that breaks both rules is reported as a device name.
            return refuse(reason, capacity, language, device ? TEXT_FOLDER_DEVICE_NAME : TEXT_FOLDER_TRAILING_DOT,
                          args);
        }
        component += size;
        if (*component == '\\') component++;
    }
    return 1;
}

int checkInstallFolder(const char *folder, char *reason, size_t capacity, LANGID language)
{
    if (!checkInstallFolderText(folder, reason, capacity, language)) return 0;
    // GetDriveTypeA wants the root with its trailing backslash, so it is built from the letter
    // alone.
    char root[4] = {folder[0], ':', '\\', '\0'};
    UINT type = GetDriveTypeA(root);
    char drive[2] = {folder[0], '\0'};
    if (type == DRIVE_NO_ROOT_DIR) {
        const TextArg args[] = {{"drive", drive}};
        return refuse(reason, capacity, language, TEXT_FOLDER_NO_DRIVE, args);
    }
    if (type != DRIVE_FIXED) {
        char kind[TEXT_CAPACITY];
        formatUserTextIn(language, kind, sizeof kind, driveKind(type), nullptr, 0);
        const TextArg args[] = {{"drive", drive}, {"kind", kind}};
        return refuse(reason, capacity, language, TEXT_FOLDER_DRIVE_KIND, args);
    }
    return 1;
}

// Tries the write instead of reading permissions. Folders created on the way are not removed here,
// whatever the result.
int probeInstallFolder(const char *folder)
{
    // The name's sizeof already includes the NUL; the extra byte is for a backslash that may have
    // to be added.
    char path[INSTALL_FOLDER_MAX_BYTES + sizeof INSTALL_PROBE_NAME + 1];
    if (!textCopy(path, sizeof path, folder) || (!textEndsWith(path, '\\') && !textAppend(path, sizeof path, "\\")))
        return PROBE_NEEDS_ELEVATION;
    int made = makeDirsWithoutLinks(path);
    if (made == MAKE_DIRS_LINK) return PROBE_LINK;
    if (made != MAKE_DIRS_OK) return PROBE_NEEDS_ELEVATION;
    textAppend(path, sizeof path, INSTALL_PROBE_NAME);

    int kind = PATH_MISSING;
    DWORD error = 0;
    HANDLE probe = createPlainFile(path, 0, &kind, &error);
    if (probe == INVALID_HANDLE_VALUE) {
        printf("Cannot write %s without elevation (0x%lx).\n", path, (unsigned long)error);
        return PROBE_NEEDS_ELEVATION;
    }
    DWORD written = 0;
    int wrote = WriteFile(probe, "q", 1, &written, nullptr) && written == 1;
    // Read before the clean-up calls below, which can replace the last error.
    if (!wrote) error = GetLastError();
    // Removed when closed, written or not.
    if (!deleteOnClose(probe)) {
        CloseHandle(probe);
        DeleteFileA(path);
    } else {
        CloseHandle(probe);
    }
    if (!wrote) {
        printf("Cannot write %s without elevation (0x%lx).\n", path, (unsigned long)error);
        return PROBE_NEEDS_ELEVATION;
    }
    return PROBE_WRITABLE;
}
