/*
 * Holds the program's built-in English texts and the list of languages, and fills the {name}
 * placeholders in a text. Entries are found by id, by key or by place, languages by tag; the
 * lookups hand out pointers into constant tables, which callers must not free. textPlaceholders
 * lists the placeholders a text uses, and fillPlaceholders puts values in their place. Both
 * recognise a placeholder through placeholderNameLength, so they agree on what counts as one.
 */
#include "common/text_table.h"

#include <stdlib.h>
#include <string.h>

#include "common/text.h"

namespace {

// Ordered by id, one entry per id from TEXT_FIRST_ID on.
const TextEntry entries[] = {
    {TEXT_ERROR_TITLE, "error_title", "Error"},
    {TEXT_NO_JRE_TITLE, "no_jre_title", "No JRE found"},
    {TEXT_REQUIREMENT_AT_LEAST, "requirement_at_least", "{name} requires a JRE version of at least {min}"},
    {TEXT_REQUIREMENT_BETWEEN, "requirement_between", "{name} requires a JRE version between {min} and {max}"},
    {TEXT_RANGE_AT_LEAST, "range_at_least", "at least {min}"},
    {TEXT_RANGE_BETWEEN, "range_between", "between {min} and {max}"},
    {TEXT_NO_JRE, "no_jre",
     "{requirement},\r\nbut this was not found on your system.\r\nPlease download it here: \r\n{url}"},
    {TEXT_NO_JRE_BITNESS, "no_jre_bitness",
     "{requirement},\r\nbut only a {found}-bit one was found on your system, and a {needed}-bit one is needed.\r\n"
     "Please download it here: \r\n{url}"},
    {TEXT_OPEN_PAGE, "open_page", "Open this page now?"},
    {TEXT_CONSENT_TITLE, "consent_title", "Download required"},
    {TEXT_CONSENT_QUESTION, "consent_question",
     "{requirement},\r\nbut it does not seem to be installed already.\r\nIt will be downloaded from {host}.\r\n"
     "Is this OK?"},
    {TEXT_FOLDER_PROMPT, "folder_prompt",
     "Please choose where to download the JRE.\r\nA sub-folder will be automatically created.\r\n"
     "If you don't care, please leave as default and press OK."},
    {TEXT_REQUIRED_FILE_MISSING, "required_file_missing",
     "The required file {file} cannot be found.\r\nMost likely, you have not extracted the application\r\n"
     "from the zip archive. Please unzip the application\r\nbefore running it."},
    {TEXT_EXTRACT_FAILED, "extract_failed",
     "{name} cannot be started: its application file cannot be written to the folder\r\n{folder}\r\n\r\n"
     "{reason} (0x{code})"},
    {TEXT_SYSTEM_ERROR, "system_error", "System error"},
    {TEXT_FOLDER_REFUSED, "folder_refused",
     "The Java runtime cannot be installed in\r\n{folder}\r\nbecause {reason}.\r\n"
     "Please start the program again and choose another folder."},
    {TEXT_FOLDER_IS_LINK, "folder_is_link", "a folder on its path is a link (a junction or a symbolic link)"},
    {TEXT_INSTALLER_START_FAILED, "installer_start_failed",
     "The installer could not be started (error 0x{code}):\r\n{reason}"},
    {TEXT_NO_ERROR_DESCRIPTION, "no_error_description", "No description of this error is available."},
    {TEXT_FOLDER_DEVICE_PREFIX, "folder_device_prefix", "it has a device prefix (\\\\?\\ or \\\\.\\)"},
    {TEXT_FOLDER_UNC, "folder_unc", "it is a network (UNC) path"},
    {TEXT_FOLDER_NOT_ABSOLUTE, "folder_not_absolute", "it is not an absolute path on a drive (X:\\...)"},
    {TEXT_FOLDER_TOO_LONG, "folder_too_long", "it is too long ({length} characters, at most {limit})"},
    {TEXT_FOLDER_SECOND_COLON, "folder_second_colon", "it holds a second colon"},
    {TEXT_FOLDER_FORWARD_SLASH, "folder_forward_slash", "it holds a forward slash"},
    {TEXT_FOLDER_CONTROL_CHARACTER, "folder_control_character", "it holds a control character (0x{code})"},
    {TEXT_FOLDER_BAD_CHARACTER, "folder_bad_character", "it holds the character {character}, which names cannot hold"},
    {TEXT_FOLDER_DOT_PART, "folder_dot_part", "it has a . or .. component"},
    {TEXT_FOLDER_DEVICE_NAME, "folder_device_name", "it names a device ({part})"},
    {TEXT_FOLDER_TRAILING_DOT, "folder_trailing_dot", "it has a name ending in a dot or a blank (\"{part}\")"},
    {TEXT_FOLDER_NO_DRIVE, "folder_no_drive", "it is not on a local fixed drive (there is no drive {drive}:)"},
    {TEXT_FOLDER_DRIVE_KIND, "folder_drive_kind", "it is not on a local fixed drive ({drive}: is {kind})"},
    {TEXT_DRIVE_NETWORK, "drive_network", "a network drive"},
    {TEXT_DRIVE_REMOVABLE, "drive_removable", "a removable drive"},
    {TEXT_DRIVE_CD, "drive_cd", "a CD or DVD drive"},
    {TEXT_DRIVE_RAM, "drive_ram", "a RAM disk"},
    {TEXT_DRIVE_UNKNOWN, "drive_unknown", "a drive of unknown type"},
    {TEXT_STATUS_CONNECTING, "status_connecting", "Connecting..."},
    {TEXT_STATUS_DOWNLOADED, "status_downloaded", "Downloaded {received}/{total} KB"},
    {TEXT_STATUS_PAUSING, "status_pausing", "Pausing..."},
    {TEXT_STATUS_PAUSED, "status_paused", "Download paused."},
    {TEXT_STATUS_DISCONNECTED, "status_disconnected", "Disconnected!"},
    {TEXT_STATUS_UNZIP_STARTING, "status_unzip_starting", "Initializing unzipper..."},
    {TEXT_STATUS_EXTRACTING, "status_extracting", "Extracting..."},
    {TEXT_STATUS_READY, "status_ready", "JRE is ready!"},
    {TEXT_STATUS_CORRUPTED, "status_corrupted", "Download corrupted!"},
    {TEXT_STATUS_RECONNECTING, "status_reconnecting", "Reconnecting..."},
    {TEXT_ERROR_SOCKETS, "error_sockets", "Could not initialize the socket!"},
    {TEXT_ERROR_CONNECT, "error_connect", "Could not connect to the server!"},
    {TEXT_ERROR_HEADER, "error_header", "Error in HTTP header!"},
    {TEXT_ERROR_NO_LENGTH, "error_no_length", "Error: Missing content-length!"},
    {TEXT_ERROR_MUTEX, "error_mutex", "Unexpected error mutex error!"},
    {TEXT_ERROR_MEMORY, "error_memory", "Not enough memory!"},
    {TEXT_ERROR_SECURE, "error_secure", "Secure connection failed!"},
    {TEXT_ERROR_DOWNLOAD, "error_download", "Download error!"},
    {TEXT_ERROR_HTTP, "error_http", "HTTP error {status}!"},
    {TEXT_ERROR_MKDIRS, "error_mkdirs", "Could not create folders!"},
    {TEXT_ERROR_UNZIP, "error_unzip", "Could not unzip the archive!"},
    {TEXT_ERROR_OVERWRITE, "error_overwrite", "Failed to overwrite files!"},
    {TEXT_ERROR_EXTRACTION, "error_extraction", "Extraction failed!"},
    {TEXT_BUTTON_WAIT, "button_wait", "Please wait"},
    {TEXT_BUTTON_PAUSE, "button_pause", "Pause"},
    {TEXT_BUTTON_RESUME, "button_resume", "Resume"},
    {TEXT_BUTTON_RETRY, "button_retry", "Retry"},
    {TEXT_BUTTON_LAUNCH, "button_launch", "Launch {name}"},
    {TEXT_ERROR_NO_RUNTIME, "error_no_runtime", "The archive holds no Java runtime (no bin/javaw.exe)."},
    {TEXT_NO_JRE_MACHINE, "no_jre_machine",
     "{requirement},\r\nbut only {found} was found on your system, and {needed} is needed.\r\n"
     "Please download it here: \r\n{url}"},
    {TEXT_MACHINE_32, "machine_32", "a 32-bit one"},
    {TEXT_MACHINE_64, "machine_64", "a 64-bit one"},
    {TEXT_MACHINE_ARM64, "machine_arm64", "an ARM64 one"},
    {TEXT_MACHINE_64_OR_32, "machine_64_or_32", "a 64-bit or 32-bit one"},
    {TEXT_MACHINE_ARM64_OR_64, "machine_arm64_or_64", "an ARM64 or 64-bit one"},
};
// Checks the number of rows but not their order. A row in the wrong place still compiles, and
// textEntryById then returns another text's entry.
static_assert(sizeof entries / sizeof entries[0] == TEXT_COUNT, "one entry per text id");

// Each row holds a Windows language identifier, the tag that textLanguageByTag matches and the
// English name. Chinese has two rows, 0x0804 and 0x0404, which share the primary language in the
// low ten bits and differ in the sublanguage above them. textLanguages takes its count from the
// array's size, so a new row needs no other change here.
const TextLanguage languages[] = {
    {0x0409, "en", "English"},
    {0x0407, "de", "German"},
    {0x040C, "fr", "French"},
    {0x0C0A, "es", "Spanish"},
    {0x0410, "it", "Italian"},
    {0x0416, "pt-BR", "Portuguese (Brazil)"},
    {0x0413, "nl", "Dutch"},
    {0x0415, "pl", "Polish"},
    {0x0419, "ru", "Russian"},
    {0x0422, "uk", "Ukrainian"},
    {0x041F, "tr", "Turkish"},
    {0x0411, "ja", "Japanese"},
    {0x0412, "ko", "Korean"},
    {0x0804, "zh-CN", "Chinese (Simplified)"},
    {0x0404, "zh-TW", "Chinese (Traditional)"},
};

// Capitals and digits are not among them, so text such as {X} or {0} is never taken for a
// placeholder.
int isPlaceholderLetter(char c)
{
    return (c >= 'a' && c <= 'z') || c == '_';
}

// The length of the placeholder name at text (after its '{'), 0 when none
// (no closing '}' after letters, or no letters).
size_t placeholderNameLength(const char *text)
{
    // The scan stops at the terminating NUL too, since that is no placeholder letter. For "{min}"
    // the text here begins "min}", n reaches 3 and text[3] is the closing brace, so the result is
    // 3; "{}" gives 0. The upper bound leaves room for a NUL when textPlaceholders copies the name
    // into its fixed array.
    size_t n = 0;
    while (isPlaceholderLetter(text[n])) n++;
    return n > 0 && n < PLACEHOLDER_NAME_CAPACITY && text[n] == '}' ? n : 0;
}

// qsort passes pointers to whole rows of names; each row is a character array, so its address is
// also that of its string.
int compareNames(const void *a, const void *b)
{
    return strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

// Compares length bytes of a, which needs no NUL, with the whole of the NUL-terminated b, ignoring
// the case of ASCII letters only.
int sameKey(const char *a, const char *b, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
        // The test for the NUL stops the loop at the end of b, so a longer a never makes it read
        // beyond: "de-DE" against "de" ends at the third byte.
        if (x != y || y == '\0') return 0;
    }
    // b must end here as well, or a mere beginning would match: "pt" is not "pt-BR".
    return b[length] == '\0';
}

}  // namespace

// The id minus TEXT_FIRST_ID is the row number, which holds only while the table has one row per
// id, in order. Ids outside the range give null.
const TextEntry *textEntryById(int id)
{
    if (id < TEXT_FIRST_ID || id >= TEXT_END_ID) return nullptr;
    return &entries[id - TEXT_FIRST_ID];
}

// key needs no NUL, as length says where it ends. Unlike language tags, keys must match in case.
// The lengths are compared first, so memcmp never reads past the end of a table key.
const TextEntry *textEntryByKey(const char *key, size_t length)
{
    for (const TextEntry &entry : entries) {
        if (strlen(entry.key) == length && memcmp(entry.key, key, length) == 0) return &entry;
    }
    return nullptr;
}

// Takes a row number from 0, not an id. Null past the end lets a caller walk the table without
// knowing its size.
const TextEntry *textEntryAt(int place)
{
    return place >= 0 && place < TEXT_COUNT ? &entries[place] : nullptr;
}

const TextLanguage *textLanguages(int *count)
{
    *count = (int)(sizeof languages / sizeof languages[0]);
    return languages;
}

// Only the whole tag matches, in any case: "DE" finds German, while "de-DE" finds nothing.
const TextLanguage *textLanguageByTag(const char *tag, size_t length)
{
    for (const TextLanguage &language : languages) {
        if (sameKey(tag, language.tag, length)) return &language;
    }
    return nullptr;
}

// Writes the names sorted and separated by commas, so two texts with the same placeholders in a
// different order give the same list: "between {min} and {max}" gives "max,min". A name used twice
// is listed twice. Returns 0 when the list did not fit in out.
int textPlaceholders(const char *text, char *out, size_t capacity)
{
    enum { MOST = 32 };
    char names[MOST][PLACEHOLDER_NAME_CAPACITY];
    int count = 0;
    for (const char *c = text; *c; c++) {
        if (*c != '{') continue;
        size_t length = placeholderNameLength(c + 1);
        // The limit keeps the copy below inside names; placeholders after the 32nd are left out of
        // the list.
        if (length == 0 || count == MOST) continue;
        memcpy(names[count], c + 1, length);
        names[count][length] = '\0';
        count++;
        // Moves to the closing brace; the loop's own increment then steps past it.
        c += length + 1;
    }
    qsort(names, (size_t)count, sizeof names[0], compareNames);
    // textAppend looks for the end of the string already in out, so out must be terminated first.
    // A text without placeholders leaves it empty.
    if (capacity > 0) out[0] = '\0';
    int fit = 1;
    for (int i = 0; i < count; i++) {
        if (i > 0) fit &= textAppend(out, capacity, ",");
        fit &= textAppend(out, capacity, names[i]);
    }
    return fit;
}

// Copies text to dest in one pass, replacing each placeholder that args names. Values are not
// scanned again, so braces inside a value are copied as they are. With min set to "17", "at least
// {min}" puts the 9 bytes before the brace, then the value, and ends as "at least 17". Returns 0
// when the result was cut. dest must not overlap text or the values, since it is written while
// they are still being read.
int fillPlaceholders(char *dest, size_t capacity, const char *text, const TextArg *args, int count)
{
    if (capacity == 0) return 0;
    size_t used = 0;
    int fit = 1;
    // Appends length bytes of piece, cut at a character boundary when full.
    auto put = [&](const char *piece, size_t length) {
        // After the first cut nothing more is added; otherwise a later, shorter piece could land
        // behind the cut and hide the gap.
        if (!fit) return;
        // One byte is held back for the NUL. used never exceeds capacity - 1, so the subtraction
        // cannot wrap around.
        size_t room = capacity - 1 - used;
        if (length > room) {
            length = textCutLength(piece, length, room);
            fit = 0;
        }
        memcpy(dest + used, piece, length);
        used += length;
    };
    const char *c = text;
    while (*c) {
        const char *brace = strchr(c, '{');
        if (!brace) {
            put(c, strlen(c));
            break;
        }
        put(c, (size_t)(brace - c));
        size_t length = placeholderNameLength(brace + 1);
        const char *value = nullptr;
        // The first argument with the name wins, because a value that has been found ends the
        // loop. A null value is turned into an empty string, so it ends the search too and the
        // placeholder is replaced by nothing instead of staying visible.
        for (int i = 0; length > 0 && i < count && !value; i++) {
            if (strlen(args[i].name) == length && memcmp(args[i].name, brace + 1, length) == 0)
                value = args[i].value ? args[i].value : "";
        }
        if (value) {
            put(value, strlen(value));
            // Skips the name and both of its braces: for {min} that is 3 + 2 = 5 bytes.
            c = brace + length + 2;
        } else {
            // A brace that begins no known placeholder is copied alone, and the scan goes on right
            // after it. An unknown {foo} therefore appears unchanged, and in "{{min}" the second
            // brace still begins a placeholder.
            put(brace, 1);
            c = brace + 1;
        }
    }
    dest[used] = '\0';
    return fit;
}
