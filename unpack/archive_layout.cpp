#include "unpack/archive_layout.h"

#include <string.h>

namespace {

const char RUNTIME_FOLDER[] = "jre/";
const size_t RUNTIME_FOLDER_LENGTH = 4;
const char JAVAW_BELOW_HOME[] = "bin/javaw.exe";
const size_t JAVAW_BELOW_HOME_LENGTH = 13;

int isSeparator(unsigned char c)
{
    return c == '/' || c == '\\';
}

// 1 when name[0..length) is text (of textLength bytes) with separators of
// either kind matching '/', letters in any case.
int nameIs(const unsigned char *name, size_t length, const char *text, size_t textLength)
{
    if (length != textLength) return 0;
    for (size_t i = 0; i < length; i++) {
        unsigned char a = name[i], b = (unsigned char)text[i];
        if (b == '/') {
            if (!isSeparator(a)) return 0;
            continue;
        }
        if (a >= 'A' && a <= 'Z') a = (unsigned char)(a - 'A' + 'a');
        if (a != b) return 0;
    }
    return 1;
}

// The length of the first component of a name (up to its first separator).
size_t firstComponentLength(const unsigned char *name, size_t length)
{
    size_t at = 0;
    while (at < length && !isSeparator(name[at])) at++;
    return at;
}

}  // namespace

void decideArchiveLayout(const ZipReader *reader, ArchiveLayout *layout)
{
    layout->kind = LAYOUT_NO_RUNTIME;
    layout->stripLength = 0;
    size_t count = zipEntryCount(reader);
    int jreJavaw = 0, rootJavaw = 0, topJavaw = 0;
    // The one top folder: the first entry's first component, as long as every
    // entry shares it and none but a folder entry of it stands at the root.
    const unsigned char *top = nullptr;
    size_t topLength = 0;
    int oneTop = count > 0;
    for (size_t i = 0; i < count; i++) {
        ZipEntryInfo info;
        if (!zipEntryStat(reader, i, &info)) return;
        const unsigned char *name = info.name;
        size_t length = info.nameLength;
        // A folder named javaw.exe is no runtime.
        int isFile = !zipEntryIsFolder(reader, i);
        if (isFile && nameIs(name, length, "jre/bin/javaw.exe", RUNTIME_FOLDER_LENGTH + JAVAW_BELOW_HOME_LENGTH))
            jreJavaw = 1;
        if (isFile && nameIs(name, length, JAVAW_BELOW_HOME, JAVAW_BELOW_HOME_LENGTH)) rootJavaw = 1;
        if (!oneTop) continue;
        size_t first = firstComponentLength(name, length);
        if (first == 0) {
            oneTop = 0;
            continue;
        }
        if (!top) {
            top = name;
            topLength = first;
        } else if (first != topLength || memcmp(name, top, first) != 0) {
            oneTop = 0;
            continue;
        }
        // An entry without a separator after its first component stands at the
        // root: only the top folder's own entry may (marked by its attribute).
        if (first == length && !zipEntryIsFolder(reader, i)) {
            oneTop = 0;
            continue;
        }
        if (isFile && length == first + 1 + JAVAW_BELOW_HOME_LENGTH && isSeparator(name[first]) &&
            nameIs(name + first + 1, JAVAW_BELOW_HOME_LENGTH, JAVAW_BELOW_HOME, JAVAW_BELOW_HOME_LENGTH))
            topJavaw = 1;
    }
    if (jreJavaw) {
        layout->kind = LAYOUT_JRE_AT_ROOT;
    } else if (oneTop && topJavaw) {
        layout->kind = LAYOUT_ONE_TOP_FOLDER;
        layout->stripLength = topLength + 1;
    } else if (rootJavaw) {
        layout->kind = LAYOUT_BIN_AT_ROOT;
    }
}

int layoutEntryName(const ArchiveLayout *layout, const char *name, size_t nameLength, char *out, size_t capacity)
{
    const char *front = "";
    size_t frontLength = 0;
    if (layout->kind == LAYOUT_ONE_TOP_FOLDER || layout->kind == LAYOUT_BIN_AT_ROOT) {
        front = RUNTIME_FOLDER;
        frontLength = RUNTIME_FOLDER_LENGTH;
    }
    // The top folder's own entry, without its separator, is the runtime folder.
    size_t strip = layout->stripLength;
    if (strip > nameLength) strip = nameLength;
    const char *rest = name + strip;
    size_t restLength = nameLength - strip;
    size_t length = frontLength + restLength;
    if (length + 1 > capacity) return 0;
    memcpy(out, front, frontLength);
    memcpy(out + frontLength, rest, restLength);
    out[length] = '\0';
    return 1;
}
