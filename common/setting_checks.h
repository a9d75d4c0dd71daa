// The checks of the runtime-choice settings that both the launcher (at run
// time) and the packer (when it writes them) make: the runtime preference
// words, the bundled runtime's folder and the support address. Pure text
// work, no Win32.
#pragma once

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

// 1 when path names a folder below another one: non-empty, relative (no drive,
// no colon, not starting with a separator), no ".." component (\ and / both
// separate), and none of the characters Windows forbids in a path ("<>|?* and
// control characters).
int isFolderInside(const char *path);

// 1 when text is an http:// or https:// address (the scheme in any letter
// case) with something after the scheme that does not start with a slash, and
// no blank, control character, double quote or DEL anywhere.
int isWebAddress(const char *text);
