// The checks of the runtime-choice settings that both the launcher (at run
// time) and the packer (when it writes them) make: the runtime preference
// words, the bundled runtime's folder, the support address and the option
// files' words. Pure text
// work, no Win32.
#pragma once

// Which runtimes may run, in which order (string 19).
enum RuntimePreference {
    RUNTIME_PREF_INVALID = -1,
    RUNTIME_PREF_ANY = 0,    // "any" or empty: highest version first
    RUNTIME_PREF_64_FIRST,   // "64/32": 64-bit ones first, then 32-bit, then unknown
    RUNTIME_PREF_64_ONLY,    // "64"
    RUNTIME_PREF_32_ONLY,    // "32"
    RUNTIME_PREF_BUNDLED,    // "bundled": only the runtime beside the program
};

// The preference a text names, exactly one of the five words (an empty text
// is "any"); RUNTIME_PREF_INVALID for anything else.
int parseRuntimePreference(const char *text);

// The word of a preference ("any" for anything unknown).
const char *runtimePreferenceWord(int preference);

// The words as a list for messages: "any, 64/32, 64, 32 or bundled".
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
