// The checks shared by the launcher and the packer for the runtime-choice
// settings: the preference words, the bundled runtime's folder, the
// support address and the option files' words.
#include <gtest/gtest.h>

#include <string>

#include "common/setting_checks.h"

// The match is on the whole text: no trimming, no folding of case, no prefixes, so "6" and "640"
// both fail next to "64". An empty setting counts as any.
TEST(RuntimePreference, OnlyTheSixWordsExactly)
{
    struct Case {
        const char *text;
        int preference;
    } cases[] = {
        {"", RUNTIME_PREF_ANY},
        {"any", RUNTIME_PREF_ANY},
        {"64/32", RUNTIME_PREF_64_FIRST},
        {"64", RUNTIME_PREF_64_ONLY},
        {"32", RUNTIME_PREF_32_ONLY},
        {"bundled", RUNTIME_PREF_BUNDLED},
        {"arm64", RUNTIME_PREF_ARM64_ONLY},
        {"ARM64", RUNTIME_PREF_INVALID},
        {"aarch64", RUNTIME_PREF_INVALID},
        {"arm", RUNTIME_PREF_INVALID},
        {"ANY", RUNTIME_PREF_INVALID},
        {"Bundled", RUNTIME_PREF_INVALID},
        {" 64", RUNTIME_PREF_INVALID},
        {"64 ", RUNTIME_PREF_INVALID},
        {"32/64", RUNTIME_PREF_INVALID},
        {"64/", RUNTIME_PREF_INVALID},
        {"6", RUNTIME_PREF_INVALID},
        {"640", RUNTIME_PREF_INVALID},
        {"x64", RUNTIME_PREF_INVALID},
        {"anything", RUNTIME_PREF_INVALID},
    };
    for (const Case &c : cases) {
        int got = parseRuntimePreference(c.text);
        EXPECT_EQ(c.preference, got) << "\"" << c.text << "\" gave " << got;
    }
}

TEST(RuntimePreference, WordsRoundTrip)
{
    // The loop relies on the preferences being consecutive numbers from RUNTIME_PREF_ANY to
    // RUNTIME_PREF_ARM64_ONLY, with RUNTIME_PREF_INVALID outside that range, since its word would
    // read back as any. A preference added after the last one is only covered once the bound
    // moves.
    for (int preference = RUNTIME_PREF_ANY; preference <= RUNTIME_PREF_ARM64_ONLY; preference++) {
        const char *word = runtimePreferenceWord(preference);
        EXPECT_EQ(preference, parseRuntimePreference(word)) << word;
    }
    // Numbers without a word of their own give "any", so callers get a usable string even for 99.
    EXPECT_STREQ("any", runtimePreferenceWord(RUNTIME_PREF_INVALID));
    EXPECT_STREQ("any", runtimePreferenceWord(99));
    // The list shown to people is a separate constant, so a new word has to be added there as well
    // as in the parser.
    EXPECT_STREQ("any, 64/32, 64, 32, bundled or arm64", RUNTIME_PREFERENCE_WORDS);
}

// Same exact matching as for the preferences; an empty setting means user.
TEST(OptionFilesSetting, OnlyTheThreeWordsExactly)
{
    struct Case {
        const char *text;
        int setting;
    } cases[] = {
        {"", OPTION_FILES_USER},      {"user", OPTION_FILES_USER},       {"beside", OPTION_FILES_BESIDE},
        {"off", OPTION_FILES_OFF},    {"User", OPTION_FILES_INVALID},    {"OFF", OPTION_FILES_INVALID},
        {" off", OPTION_FILES_INVALID}, {"beside ", OPTION_FILES_INVALID}, {"0", OPTION_FILES_INVALID},
        {"none", OPTION_FILES_INVALID}, {"us", OPTION_FILES_INVALID},    {"users", OPTION_FILES_INVALID},
    };
    for (const Case &c : cases) {
        int got = parseOptionFilesSetting(c.text);
        EXPECT_EQ(c.setting, got) << "\"" << c.text << "\" gave " << got;
    }
    // Again needs consecutive numbers, from OPTION_FILES_USER to OPTION_FILES_OFF, without the
    // invalid one among them.
    for (int setting = OPTION_FILES_USER; setting <= OPTION_FILES_OFF; setting++)
        EXPECT_EQ(setting, parseOptionFilesSetting(optionFilesWord(setting))) << setting;
    // The fallback is the word that an empty setting stands for.
    EXPECT_STREQ("user", optionFilesWord(OPTION_FILES_INVALID));
    EXPECT_STREQ("user, beside or off", OPTION_FILES_WORDS);
}

TEST(FolderInside, RelativeWithoutClimbingOut)
{
    struct Case {
        const char *path;
        // A colon is refused wherever it stands, which covers C:\jre, the drive-relative C:jre and
        // the stream name jre:stream. A leading slash of either kind, wildcards, quotes and
        // control characters including 0x7f are refused too.
        int inside;
    } cases[] = {
        {"runtime", 1},
        {"lib\\runtime", 1},
        {"lib/runtime", 1},
        {"runtime\\", 1},
        {".\\runtime", 1},
        {"jre-17.0.9+9", 1},
        {"..runtime", 1},          // a name that starts with dots is a name
        {"runtime..", 1},
        {"a\\...\\b", 1},
        {"Caf\xe9 runtime", 1},    // Windows-1252 letters are allowed
        {"", 0},
        {"..", 0},
        {"..\\jre", 0},
        {"../jre", 0},
        {"lib\\..\\..\\jre", 0},
        {"lib/../jre", 0},
        {"lib\\..", 0},
        {"\\jre", 0},
        {"/jre", 0},
        {"\\\\server\\share\\jre", 0},
        {"C:\\jre", 0},
        {"C:jre", 0},
        {"jre:stream", 0},
        {"run\"time", 0},
        {"run*", 0},
        {"run?", 0},
        {"a<b", 0},
        {"a>b", 0},
        {"a|b", 0},
        {"run\ttime", 0},
        {"run\ntime", 0},
        {"run\x7ftime", 0},
    };
    for (const Case &c : cases) {
        int got = isFolderInside(c.path);
        EXPECT_EQ(c.inside, got) << "\"" << c.path << "\" gave " << got;
    }
}

TEST(WebAddress, HttpOrHttpsOnly)
{
    struct Case {
        const char *text;
        // Blanks, quotes, line breaks and 0x7f make the text fail wherever they stand, and a
        // leading blank is not trimmed. The escaped form %20 passes, as do a port and a bracketed
        // IPv6 host.
        int address;
    } cases[] = {
        {"https://example.com/support", 1},
        {"http://example.com", 1},
        {"HTTPS://Example.com/Java?app=Numo&v=2#top", 1},
        {"https://example.com/%20x", 1},
        {"https://[::1]:8443/", 1},
        {"", 0},
        {"https://", 0},
        {"https:///path", 0},
        {"http:/example.com", 0},
        {"https:example.com", 0},
        {"ftp://example.com/", 0},
        {"file:///C:/Windows/notepad.exe", 0},
        {"C:\\Windows\\notepad.exe", 0},
        {"example.com", 0},
        {"mailto:help@example.com", 0},
        {" https://example.com", 0},
        {"https://example.com/a b", 0},
        {"https://example.com/\"x\"", 0},
        {"https://example.com/\r\nx", 0},
        {"https://example.com/\x7f", 0},
        {"javascript:alert(1)", 0},
    };
    for (const Case &c : cases) {
        int got = isWebAddress(c.text);
        EXPECT_EQ(c.address, got) << "\"" << c.text << "\" gave " << got;
    }
}
