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

int refuse(char *reason, size_t capacity, const char *text)
{
    textCopy(reason, capacity, text);
    return 0;
}

int isSeparator(char c)
{
    return c == '\\' || c == '/';
}

const char *driveKind(UINT type)
{
    switch (type) {
    case DRIVE_REMOTE: return "a network drive";
    case DRIVE_REMOVABLE: return "a removable drive";
    case DRIVE_CDROM: return "a CD or DVD drive";
    case DRIVE_RAMDISK: return "a RAM disk";
    default: return "a drive of unknown type";
    }
}

}  // namespace

int checkInstallFolderText(const char *folder, char *reason, size_t capacity)
{
    if (isSeparator(folder[0]) && isSeparator(folder[1])) {
        if ((folder[2] == '?' || folder[2] == '.') && isSeparator(folder[3]))
            return refuse(reason, capacity, "it has a device prefix (\\\\?\\ or \\\\.\\)");
        return refuse(reason, capacity, "it is a network (UNC) path");
    }
    char drive = folder[0];
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) || folder[1] != ':' || folder[2] != '\\')
        return refuse(reason, capacity, "it is not an absolute path on a drive (X:\\...)");

    // Counted as the file functions count a path: in UTF-16 units (a name in
    // UTF-8 takes up to four bytes a character).
    int units = MultiByteToWideChar(CP_ACP, 0, folder, -1, nullptr, 0);
    size_t length = units > 0 ? (size_t)units - 1 : strlen(folder);
    size_t withBackslash = textEndsWith(folder, '\\') ? length : length + 1;
    if (withBackslash > INSTALL_FOLDER_MAX_LENGTH) {
        textFormat(reason, capacity, "it is too long (%u characters, at most %u)", (unsigned)withBackslash,
                   (unsigned)INSTALL_FOLDER_MAX_LENGTH);
        return 0;
    }
    for (const char *c = folder + 2; *c; c++) {
        unsigned char byte = (unsigned char)*c;
        if (byte == ':') return refuse(reason, capacity, "it holds a second colon");
        if (byte == '/') return refuse(reason, capacity, "it holds a forward slash");
        if (byte < 0x20 || strchr("<>\"|?*", byte)) {
            if (byte < 0x20) textFormat(reason, capacity, "it holds a control character (0x%02x)", byte);
            else textFormat(reason, capacity, "it holds the character %c, which names cannot hold", byte);
            return 0;
        }
    }
    for (const char *component = folder + 3; *component;) {
        size_t size = strcspn(component, "\\");
        if ((size == 1 && component[0] == '.') || (size == 2 && component[0] == '.' && component[1] == '.'))
            return refuse(reason, capacity, "it has a . or .. component");
        if (isReservedDeviceName(component, size)) {
            textFormat(reason, capacity, "it names a device (%.*s)", (int)size, component);
            return 0;
        }
        if (endsWithDotOrBlank(component, size)) {
            textFormat(reason, capacity, "it has a name ending in a dot or a blank (\"%.*s\")", (int)size, component);
            return 0;
        }
        component += size;
        if (*component == '\\') component++;
    }
    return 1;
}

int checkInstallFolder(const char *folder, char *reason, size_t capacity)
{
    if (!checkInstallFolderText(folder, reason, capacity)) return 0;
    char root[4] = {folder[0], ':', '\\', '\0'};
    UINT type = GetDriveTypeA(root);
    if (type == DRIVE_NO_ROOT_DIR) {
        textFormat(reason, capacity, "it is not on a local fixed drive (there is no drive %c:)", folder[0]);
        return 0;
    }
    if (type != DRIVE_FIXED) {
        textFormat(reason, capacity, "it is not on a local fixed drive (%c: is %s)", folder[0], driveKind(type));
        return 0;
    }
    return 1;
}

int probeInstallFolder(const char *folder)
{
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
