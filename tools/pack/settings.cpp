/*
 * Ties each setting's name to a string id and a kind, and checks values before they enter the map
 * of strings. Lookups by name and by id and the highest id all come from one table, in which a
 * version occupies two consecutive ids. storeNamedSetting picks the check by kind and writes only
 * after it has passed, so a refused value leaves the map unchanged. The load limits are kept
 * separately by id and must be extended along with the table.
 */
#include "tools/pack/settings.h"

#include <stdio.h>
#include <string.h>

#include "common/decimal.h"
#include "common/setting_checks.h"
#include "common/sha256.h"
#include "tools/pack/utf8.h"

// Lookups scan the whole table, so the order of rows is free. A version's second id has no row of
// its own: jmin takes 4 and 5, jmax 6 and 7, and no other setting may use 5 or 7.
static const NamedSetting namedSettings[] = {
    {"name", 1, SETTING_TEXT},       {"reqf", 2, SETTING_TEXT},     {"args", 3, SETTING_TEXT},
    {"jmin", 4, SETTING_VERSION},    {"jmax", 6, SETTING_VERSION},  {"host32", 8, SETTING_TEXT},
    {"path32", 9, SETTING_TEXT},     {"host64", 10, SETTING_TEXT},  {"path64", 11, SETTING_TEXT},
    {"jdir", 12, SETTING_TEXT},      {"temp", 13, SETTING_TEXT},    {"strp", 14, SETTING_NUMBER},
    {"cwd", 15, SETTING_NUMBER},     {"sha256-32", 16, SETTING_DIGEST}, {"sha256-64", 17, SETTING_DIGEST},
    {"rtdir", 18, SETTING_INNER_FOLDER}, {"rtpref", 19, SETTING_RUNTIME_PREFERENCE}, {"nojre", 20, SETTING_TEXT},
    {"nojreurl", 21, SETTING_WEB_ADDRESS},
    {"single", 22, SETTING_TEXT},
    // The runtime archive for ARM64 Windows (without it, ARM64 Windows takes the 64-bit one).
    {"hostarm64", 24, SETTING_TEXT}, {"patharm64", 25, SETTING_TEXT}, {"sha256-arm64", 26, SETTING_DIGEST},
    {"options", 23, SETTING_OPTION_FILES},
};

const NamedSetting *findNamedSetting(const std::string &key)
{
    for (const NamedSetting &s : namedSettings) {
        if (key == s.key) return &s;
    }
    return nullptr;
}

// Id 5 yields the row of jmin and id 7 that of jmax, so a caller that needs to tell major from
// minor must compare id with the row's own.
const NamedSetting *settingOfStringId(int id)
{
    for (const NamedSetting &s : namedSettings) {
        if (id == s.id || (s.kind == SETTING_VERSION && id == s.id + 1)) return &s;
    }
    return nullptr;
}

int highestSettingId()
{
    int highest = 0;
    for (const NamedSetting &s : namedSettings) {
        // A version counts with its minor's id, so one placed last in the numbering is still
        // covered in full.
        int last = s.kind == SETTING_VERSION ? s.id + 1 : s.id;
        if (last > highest) highest = last;
    }
    return highest;
}

int settingLoadLimit(int id)
{
    // The launcher's buffers: name 64, reqf 128, args 4,096, numbers 11,
    // host and path 256, jdir 256, temp 128, the digests 64 digits and a NUL,
    // rtdir 256, rtpref 32, nojre and nojreurl 1,024; the single-instance
    // name 64, like the name it defaults to; options 32.
    static const int limits[24] = {0,   64,  128, 4096, 11, 11, 11, 11, 256, 256,  256, 256,
                                   256, 128, 11,   11,  65, 65, 256, 32, 1024, 1024, 64, 32};
    // The ARM64 archive's host and path 256, its digest 64 digits and a NUL.
    if (id >= 24 && id <= 26) return id == 26 ? 65 : 256;
    // An id without a limit here gives 0, which loadLimitProblem takes as nothing to check, so a
    // new setting needs an entry here as well as a row in the table.
    return id >= 1 && id <= 23 ? limits[id] : 0;
}

// Ids 4 to 7 spell a minimum of 1.8 and no maximum (-1 in both halves). Settings from id 16 on are
// left absent.
StringSettings exampleSettings(const std::string &host)
{
    StringSettings s;
    s[1] = "Numo";
    s[2] = "";
    s[3] = "-jar \"%s\"";
    s[4] = "1";
    s[5] = "8";
    s[6] = "-1";
    s[7] = "-1";
    s[8] = host;
    s[9] = "/Deployment/jre_win_x86.zip";
    s[10] = host;
    s[11] = "/Deployment/jre_win_x64.zip";
    s[12] = "\\Bracken";
    s[13] = "temp file.jar";
    s[14] = "0";
    s[15] = "1";
    return s;
}

std::string loadLimitProblem(int id, const std::string &text)
{
    int limit = settingLoadLimit(id);
    // The limit includes the NUL, and size() counts UTF-8 bytes rather than characters: for id 1
    // with its limit of 64, 63 bytes pass and 64 are reported.
    if (limit == 0 || text.size() <= (size_t)limit - 1) return std::string();
    char message[160];
    snprintf(message, sizeof message, "string %d is %lu bytes, but the launcher reads at most %d: it would be cut at run time",
             id, (unsigned long)text.size(), limit - 1);
    return message;
}

std::string oldJavaNumberingProblem(const NamedSetting &s, const std::string &major)
{
    int64_t value = 0;
    // The value is looked at only after the conversion succeeded. Majors such as 1, 11 or -1 give
    // no warning; 8 does, as it would mean 8.0 rather than 1.8.
    if (s.kind != SETTING_VERSION || !isWholeDecimal(major.c_str(), DECIMAL_SIGN, INT32_MIN, INT32_MAX, &value) ||
        value < 2 || value > 8)
        return std::string();
    std::string number = std::to_string(value);
    return std::string(s.key) + " " + number + " means version " + number +
           ".0, which no Java runtime has: Java 8 and older are numbered 1.x (Java " + number + " is 1." + number +
           ")";
}

// A decimal integer in the 32-bit signed range, with an optional sign.
static bool isInteger(const std::string &text)
{
    size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Ten digits are enough for 2147483647, so longer spellings padded with zeros are refused. The
    // search for a NUL is needed because c_str() would let the check see only the part before it.
    return text.size() - sign <= 10 && text.find('\0') == std::string::npos &&
           isWholeDecimal(text.c_str(), DECIMAL_SIGN, INT32_MIN, INT32_MAX, nullptr);
}

// A text setting within what the launcher reads of it.
static bool storeText(const NamedSetting &s, const std::string &text, StringSettings *strings, std::string *error)
{
    std::string problem = loadLimitProblem(s.id, text);
    if (!problem.empty()) {
        *error = std::string(s.key) + " is too long (" + problem + ")";
        return false;
    }
    (*strings)[s.id] = text;
    return true;
}

// The UTF-8 check comes first for every kind, so the later messages quote only text that passed
// it.
bool storeNamedSetting(const NamedSetting &s, const std::string &text, StringSettings *strings, std::string *error)
{
    std::string notUtf8 = utf8Problem(s.key, text);
    if (!notUtf8.empty()) {
        *error = notUtf8;
        return false;
    }
    switch (s.kind) {
    case SETTING_TEXT:
        return storeText(s, text, strings, error);
    case SETTING_RUNTIME_PREFERENCE:
        if (text.find('\0') != std::string::npos || parseRuntimePreference(text.c_str()) == RUNTIME_PREF_INVALID) {
            *error = std::string(s.key) + " must be one of " + RUNTIME_PREFERENCE_WORDS + ", got \"" + text + "\"";
            return false;
        }
        return storeText(s, text, strings, error);
    case SETTING_OPTION_FILES:
        if (text.find('\0') != std::string::npos || parseOptionFilesSetting(text.c_str()) == OPTION_FILES_INVALID) {
            *error = std::string(s.key) + " must be one of " + OPTION_FILES_WORDS + ", got \"" + text + "\"";
            return false;
        }
        return storeText(s, text, strings, error);
    case SETTING_INNER_FOLDER:
        // An empty text skips the folder check and is stored as empty; the web address below is
        // treated alike.
        if (!text.empty() && (text.find('\0') != std::string::npos || !isFolderInside(text.c_str()))) {
            *error = std::string(s.key) + " must be a folder relative to the launcher's folder, without .., got \"" +
                     text + "\"";
            return false;
        }
        return storeText(s, text, strings, error);
    case SETTING_WEB_ADDRESS:
        if (!text.empty() && (text.find('\0') != std::string::npos || !isWebAddress(text.c_str()))) {
            *error = std::string(s.key) + " must be an https:// or http:// address, got \"" + text + "\"";
            return false;
        }
        return storeText(s, text, strings, error);
    case SETTING_NUMBER:
        if (!isInteger(text)) {
            *error = std::string(s.key) + " must be a whole number, got \"" + text + "\"";
            return false;
        }
        (*strings)[s.id] = text;
        return true;
    case SETTING_VERSION: {
        // major.minor; a major alone means minor 0, and -1 alone (no bound) -1.
        size_t dot = text.find('.');
        // "1.8" gives 1 and 8, "11" gives 11 and 0, and "-1" gives -1 twice. Without a dot, find
        // returns npos and substr takes the whole text as major.
        std::string major = text.substr(0, dot);
        std::string minor = dot == std::string::npos ? (major == "-1" ? "-1" : "0") : text.substr(dot + 1);
        // Both halves are checked before either is stored, so the map never receives a major
        // without its minor.
        if (!isInteger(major) || !isInteger(minor)) {
            *error = std::string(s.key) + " must be a version major.minor such as 1.8 or 11.0, got \"" + text + "\"";
            return false;
        }
        (*strings)[s.id] = major;
        (*strings)[s.id + 1] = minor;
        return true;
    }
    case SETTING_DIGEST: {
        if (!isSha256Hex(text.c_str())) {
            *error = std::string(s.key) + " must be 64 hexadecimal digits (a SHA-256), got \"" + text + "\"";
            return false;
        }
        std::string lower = text;
        // Only A to F change, for example 'C' to 'c', so a digest is stored in one spelling
        // whichever case it was given in.
        for (char &c : lower) c = (char)(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        (*strings)[s.id] = lower;
        return true;
    }
    }
    return false;
}
