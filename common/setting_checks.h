// The checks of settings that both the launcher (at run time) and the packer
// (when it writes them) make: the runtime preference words, the bundled
// runtime's folder, the support address, the download server, the argument
// template's variables and the option files' words. Pure text
// work, no Win32.
#pragma once

#include <stddef.h>

// Which runtimes may run, in which order (string 19).
enum RuntimePreference {
    RUNTIME_PREF_INVALID = -1,
    RUNTIME_PREF_ANY = 0,    // "any" or empty: highest version first (the native machine among equals)
    RUNTIME_PREF_64_FIRST,   // "64/32": ARM64 (on ARM64 Windows), 64-bit, 32-bit, then unknown
    RUNTIME_PREF_64_ONLY,    // "64": 64-bit, or on ARM64 Windows ARM64 or 64-bit
    RUNTIME_PREF_32_ONLY,    // "32"
    RUNTIME_PREF_BUNDLED,    // "bundled": only the runtime beside the program
    RUNTIME_PREF_ARM64_ONLY, // "arm64": only native ARM64 runtimes (on ARM64 Windows)
};

// The preference a text names, exactly one of the six words (an empty text
// is "any"); RUNTIME_PREF_INVALID for anything else.
int parseRuntimePreference(const char *text);

// The word of a preference ("any" for anything unknown).
const char *runtimePreferenceWord(int preference);

// The words as a list for messages: "any, 64/32, 64, 32, bundled or arm64".
extern const char RUNTIME_PREFERENCE_WORDS[];

// Which option files the launcher reads (string 23).
enum OptionFilesSetting {
    OPTION_FILES_INVALID = -1,
    OPTION_FILES_USER = 0,  // "user" or empty: the machine's file, then the user's
    OPTION_FILES_BESIDE,    // "beside": those two, then the one beside the program
    OPTION_FILES_OFF,       // "off": none
};

// The setting a text names, exactly one of the three words (an empty text is
// "user"); OPTION_FILES_INVALID for anything else.
int parseOptionFilesSetting(const char *text);

// The word of a setting ("user" for anything unknown).
const char *optionFilesWord(int setting);

// The words as a list for messages: "user, beside or off".
extern const char OPTION_FILES_WORDS[];

// 1 when path names a folder below another one: non-empty, relative (no drive,
// no colon, not starting with a separator), no ".." component (\ and / both
// separate), and none of the characters Windows forbids in a path ("<>|?* and
// control characters).
int isFolderInside(const char *path);

// 1 when text is an http:// or https:// address (the scheme in any letter
// case) with something after the scheme that does not start with a slash, and
// no blank, control character, double quote or DEL anywhere.
int isWebAddress(const char *text);

// A download server setting (strings 8 and 10) as the launcher can use it:
// "https://host[:port]" or "http://host[:port]" (the scheme in any letter
// case, one trailing slash allowed, a host name or a bracketed IPv6 address,
// a port from 1 to 65535), or a bare host name (letters, digits, '-' and '.')
// for plain HTTP on port 80. No user name, no path: the path is its own
// setting.
int isDownloadHost(const char *text);

// The ${...} forms of an argument template (string 3).
enum TemplateForm {
    TEMPLATE_FORM_UNCLOSED,  // "${" without a "}" after it
    TEMPLATE_FORM_UNKNOWN,   // ${...} naming no variable
    TEMPLATE_FORM_ENV,       // ${env:NAME}
    TEMPLATE_FORM_EXEDIR,    // ${exedir}
    TEMPLATE_FORM_EXENAME,   // ${exename}
};

// The variables as a list for messages: "${env:NAME}, ${exedir} and ${exename}".
extern const char TEMPLATE_VARIABLE_NAMES[];

// What the form at text (which starts with "${") is. *length is the whole
// form's length (up to and including "}"; 2 for an unclosed one), and for
// ${env:NAME} *nameStart and *nameLength place NAME within it.
int classifyTemplateForm(const char *text, size_t *length, size_t *nameStart, size_t *nameLength);
