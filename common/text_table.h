// The table of every text the user reads: message boxes, the consent
// question, the folder browser's prompt, the progress window's statuses and
// buttons. Each text has a number (its string resource id in the launcher's
// per-language string tables), a key (the name a publisher overrides it by:
// text.<key>=... in a settings file) and its English form, which is also the
// fallback when a language lacks it. Placeholders are written {word}; the
// launcher fills them in, and a translation or a publisher's text must hold
// the same ones. Log lines are not in the table: they stay English, for support.
// Portable: the packer checks publishers' texts against this table too.
#pragma once

#include <stddef.h>

// The texts' string ids start here, well apart from the settings (1 and up).
enum TextId {
    TEXT_FIRST_ID = 1000,
    TEXT_ERROR_TITLE = 1000,
    TEXT_NO_JRE_TITLE,
    TEXT_REQUIREMENT_AT_LEAST,
    TEXT_REQUIREMENT_BETWEEN,
    TEXT_RANGE_AT_LEAST,
    TEXT_RANGE_BETWEEN,
    TEXT_NO_JRE,
    TEXT_NO_JRE_BITNESS,
    TEXT_OPEN_PAGE,
    TEXT_CONSENT_TITLE,
    TEXT_CONSENT_QUESTION,
    TEXT_FOLDER_PROMPT,
    TEXT_REQUIRED_FILE_MISSING,
    TEXT_EXTRACT_FAILED,
    TEXT_SYSTEM_ERROR,
    TEXT_FOLDER_REFUSED,
    TEXT_FOLDER_IS_LINK,
    TEXT_INSTALLER_START_FAILED,
    TEXT_NO_ERROR_DESCRIPTION,
    TEXT_FOLDER_DEVICE_PREFIX,
    TEXT_FOLDER_UNC,
    TEXT_FOLDER_NOT_ABSOLUTE,
    TEXT_FOLDER_TOO_LONG,
    TEXT_FOLDER_SECOND_COLON,
    TEXT_FOLDER_FORWARD_SLASH,
    TEXT_FOLDER_CONTROL_CHARACTER,
    TEXT_FOLDER_BAD_CHARACTER,
    TEXT_FOLDER_DOT_PART,
    TEXT_FOLDER_DEVICE_NAME,
    TEXT_FOLDER_TRAILING_DOT,
    TEXT_FOLDER_NO_DRIVE,
    TEXT_FOLDER_DRIVE_KIND,
    TEXT_DRIVE_NETWORK,
    TEXT_DRIVE_REMOVABLE,
    TEXT_DRIVE_CD,
    TEXT_DRIVE_RAM,
    TEXT_DRIVE_UNKNOWN,
    TEXT_STATUS_CONNECTING,
    TEXT_STATUS_DOWNLOADED,
    TEXT_STATUS_PAUSING,
    TEXT_STATUS_PAUSED,
    TEXT_STATUS_DISCONNECTED,
    TEXT_STATUS_UNZIP_STARTING,
    TEXT_STATUS_EXTRACTING,
    TEXT_STATUS_READY,
    TEXT_STATUS_CORRUPTED,
    TEXT_STATUS_RECONNECTING,
    TEXT_ERROR_SOCKETS,
    TEXT_ERROR_CONNECT,
    TEXT_ERROR_HEADER,
    TEXT_ERROR_NO_LENGTH,
    TEXT_ERROR_MUTEX,
    TEXT_ERROR_MEMORY,
    TEXT_ERROR_SECURE,
    TEXT_ERROR_DOWNLOAD,
    TEXT_ERROR_HTTP,
    TEXT_ERROR_MKDIRS,
    TEXT_ERROR_UNZIP,
    TEXT_ERROR_OVERWRITE,
    TEXT_ERROR_EXTRACTION,
    TEXT_BUTTON_WAIT,
    TEXT_BUTTON_PAUSE,
    TEXT_BUTTON_RESUME,
    TEXT_BUTTON_RETRY,
    TEXT_BUTTON_LAUNCH,
    TEXT_ERROR_NO_RUNTIME,
    // The "No JRE found" text when only runtimes of another machine were
    // found, where ARM64 takes part ({found} and {needed} are machine_* texts).
    TEXT_NO_JRE_MACHINE,
    TEXT_MACHINE_32,
    TEXT_MACHINE_64,
    TEXT_MACHINE_ARM64,
    TEXT_MACHINE_64_OR_32,
    TEXT_MACHINE_ARM64_OR_64,
    TEXT_END_ID,  // one past the last
};

enum {
    TEXT_COUNT = TEXT_END_ID - TEXT_FIRST_ID,
    // Bytes of one text in UTF-8, with its NUL (the longest English one is
    // about 200; translations and publishers' texts get room to spare).
    TEXT_CAPACITY = 1024,
    PLACEHOLDER_NAME_CAPACITY = 16,
};

struct TextEntry {
    int id;
    const char *key;
    const char *english;
};

// The entry of that id or key, or null.
const TextEntry *textEntryById(int id);
const TextEntry *textEntryByKey(const char *key, size_t length);
// The entry at place 0 to TEXT_COUNT - 1 (ordered by id).
const TextEntry *textEntryAt(int place);

// A language the launcher has its own texts for.
struct TextLanguage {
    unsigned short langId;  // Windows' language identifier
    const char *tag;        // its tag, as in text.<key>.<tag> (compared without case)
    const char *name;       // its English name, for the documentation and messages
};

// The languages, English first; count in *count.
const TextLanguage *textLanguages(int *count);
// The language with that tag (pt-BR, zh-CN, ...; without regard to case), or null.
const TextLanguage *textLanguageByTag(const char *tag, size_t length);

// The placeholders of text in the order they appear, joined with commas and
// sorted ("name,url"), so that two texts can be compared by theirs. Cut to
// capacity (0 is then returned).
int textPlaceholders(const char *text, char *out, size_t capacity);

// A value for one placeholder.
struct TextArg {
    const char *name;
    const char *value;
};

// text with each {placeholder} of args replaced by its value (values are
// inserted as they are, never read for placeholders again); a {word} without
// an argument stays as written. Cut like textCopy when it does not fit (0).
int fillPlaceholders(char *dest, size_t capacity, const char *text, const TextArg *args, int count);
