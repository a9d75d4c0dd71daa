/*
 * Checks how a command line and a settings file become a PackJob: numbered strings, paths, version
 * fields, the console flag, warnings and notes. Most tests give parseArgs a whole argument list,
 * often with a file that writeConfig has just written, and compare the job or the refusal's text;
 * others call storeNamedSetting or loadLimitProblem directly to check one value. Many are tables
 * of cases with a fresh job for each row. The tests share no objects, but some rewrite one file
 * name, so each file must be parsed before the next write replaces it.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "tools/pack/pack_options.h"
#include "tests/native/pack/pack_test_support.h"
#include "tools/pack/settings.h"

// Options take their value after = or as the next argument. In --string only the first = of the
// value splits id from text, so 20=a=b stores "a=b" under 20.
TEST(PackOptions, DefaultsAndBothValueForms)
{
    PackJob job;
    std::string error;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--string=4=8", "--string", "20=a=b", "--jar=app.jar"}, &job, &error))
        << error;
    // Neither --template nor --template-folder is given, so the path is the windowed template in
    // the default folder.
    EXPECT_EQ(job.templatePath, "/opt/quill/quill-template.exe");
    EXPECT_EQ(job.outPath, "x.exe");
    EXPECT_EQ(job.jarPath, "app.jar");
    // The whole map is compared, so nothing else may be stored. String 5 stays absent: --string
    // 4=8 writes one raw string, while the key jmin would write both 4 and 5.
    EXPECT_EQ(job.strings, (StringSettings{{4, "8"}, {20, "a=b"}}));
    // Without a name the launcher's own args apply, and they pass no JAR.
    EXPECT_EQ(job.warnings, (std::vector<std::string>{
                                "--jar: the JAR is embedded, but args has no %s, so Java is never given it: write "
                                "args = -jar \"%s\""}));
}

// Three layers are merged: the example settings lowest, then the settings file, then the command
// line's own strings. The arguments are given in a different order on purpose.
TEST(PackOptions, LayersExampleThenConfigThenCommandLine)
{
    std::string conf = writeConfig("layers.conf", "name = FromFile\ntemp = file.jar\n");
    PackJob job;
    std::string error;
    // Order on the command line does not matter between the layers.
    ASSERT_TRUE(parseArgs({"--string", "13=cli.jar", "--config", conf, "--out", "x.exe", "--example", "h.example"},
                          &job, &error))
        << error;
    // The example settings carry a name of their own, which the file replaces. String 13 is set by
    // the file's temp and by --string, and the command line wins. Strings 8 and 10 both come from
    // the --example host.
    EXPECT_EQ(job.strings[1], "FromFile");
    EXPECT_EQ(job.strings[13], "cli.jar");
    EXPECT_EQ(job.strings[8], "h.example");
    EXPECT_EQ(job.strings[10], "h.example");
    // Reading an absent id with [] would add an empty entry and raise this count. The four ids
    // read above are all present, so 15 is what parseArgs stored. The next check uses count for
    // the same reason.
    EXPECT_EQ(job.strings.size(), 15u);
    EXPECT_EQ(job.strings.count(16), 0u);
}

TEST(PackOptions, ConfigValuesAndRelativePaths)
{
    // The first literal starts with the three bytes of the byte-order mark; its last hex escape
    // ends at #, which is no hex digit. The file also mixes CRLF and LF line ends and puts tabs
    // around a key, all of which the reader must accept.
    std::string conf = writeConfig("all.conf",
                                   "\xef\xbb\xbf# comment\r\n"
                                   "jmin = 11\r\n"
                                   "jmax = -1\r\n"
                                   "\tname\t=\t Two  Words \r\n"
                                   "jar = lib/app.jar\n"
                                   "icon = /abs/app.ico\n"
                                   "sha256-64 = " + std::string(64, 'C') + "\n"
                                   "args =\n");
    PackJob job;
    std::string error;
    // A UTF-8 byte-order mark (as Notepad writes one) is skipped: the same
    // settings as the file without it, below.
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--config", conf}, &job, &error)) << error;

    // The same path is written again without the mark. The first job was filled before this, so
    // the two results can be compared at the end.
    conf = writeConfig("all.conf",
                       "# comment\r\n"
                       "jmin = 11\r\n"
                       "jmax = -1\r\n"
                       "\tname\t=\t Two  Words \r\n"
                       "jar = lib/app.jar\n"
                       "icon = /abs/app.ico\n"
                       "sha256-64 = " + std::string(64, 'C') + "\n"
                       "args =\n");
    PackJob fresh;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--config", conf}, &fresh, &error)) << error;
    // Blanks around a value go but those inside stay, giving "Two  Words". An empty args is stored
    // as an empty string 3, not left out. jmin 11 becomes 11 and 0 in strings 4 and 5, jmax -1
    // becomes -1 twice in 6 and 7, and the digest's capital C is stored in lower case. The jar and
    // icon keys add no string; they set paths.
    EXPECT_EQ(fresh.strings, (StringSettings{{1, "Two  Words"}, {3, ""}, {4, "11"}, {5, "0"}, {6, "-1"}, {7, "-1"},
                                             {17, std::string(64, 'c')}}));
    // A relative path in a settings file is taken from that file's folder, here the test's
    // temporary folder. An absolute one, as for the icon below, is kept as it is.
    EXPECT_EQ(fresh.jarPath, testing::TempDir() + "lib/app.jar");
    EXPECT_EQ(fresh.iconPath, "/abs/app.ico");
    EXPECT_EQ(job.strings, fresh.strings);
    EXPECT_EQ(job.jarPath, fresh.jarPath);
}

// Single values go straight to storeNamedSetting, without a file or a command line. Versions fill
// two strings, numbers one.
TEST(PackOptions, VersionsAndNumbers)
{
    struct Case {
        const char *key, *value;
        bool ok;
        int id;
        // What must be stored under id and id + 1. A null second marks a setting that has only one
        // string, so id + 1 is not looked at.
        const char *first, *second;
    } cases[] = {
        {"jmin", "1.8", true, 4, "1", "8"},     {"jmin", "11", true, 4, "11", "0"},
        {"jmax", "-1", true, 6, "-1", "-1"},    {"jmax", "-1.-1", true, 6, "-1", "-1"},
        {"jmax", "17.0", true, 6, "17", "0"},   {"jmin", "1.8.0", false, 0, "", ""},
        {"jmin", "", false, 0, "", ""},         {"jmin", "x", false, 0, "", ""},
        {"jmin", "1.", false, 0, "", ""},       {"strp", "-2147483648", true, 14, "-2147483648", nullptr},
        {"strp", "2147483647", true, 14, "2147483647", nullptr},
        {"strp", "2147483648", false, 0, "", ""}, {"strp", "+3", true, 14, "+3", nullptr},
        {"cwd", "1 ", true, 15, "1", nullptr},  {"cwd", "0x1", false, 0, "", ""},
        {"cwd", "", false, 0, "", ""},
    };
    // Worked rows: jmin 1.8 gives "1" and "8", jmin 11 gives "11" and "0", and jmax -1 gives "-1"
    // twice. More than two parts (1.8.0) or an empty part (1.) is refused. A number is kept as
    // typed, so +3 stays "+3", and must fit a signed 32-bit value: 2147483647 passes and
    // 2147483648 does not.
    for (const Case &c : cases) {
        StringSettings strings;
        std::string error;
        std::string value = c.value;
        while (!value.empty() && value.back() == ' ') value.pop_back();  // the file reader trims
        // The pointer is used without a check, so a key added to the table must be one that
        // findNamedSetting knows.
        bool ok = storeNamedSetting(*findNamedSetting(c.key), value, &strings, &error);
        EXPECT_EQ(ok, c.ok) << c.key << "=" << c.value << ": " << error;
        // A refused row has id 0 and empty texts as fillers, so there is nothing stored to
        // compare.
        if (!ok || !c.ok) continue;
        EXPECT_EQ(strings[c.id], c.first) << c.key << "=" << c.value;
        if (c.second) {
            EXPECT_EQ(strings[c.id + 1], c.second) << c.key << "=" << c.value;
        }
    }
}

TEST(PackOptions, LoadLimitsOfEverySetting)
{
    // Indexed by string id. The ends, 0 and 27, lie just outside the ids that have a limit and
    // must give 0. A new string with a limit needs an entry here and a higher last id in the loop.
    const int limits[] = {0,   64, 128, 4096, 11, 11,   11,   11, 256, 256, 256, 256,
                          256, 128, 11, 11,   65, 65, 256, 32,   1024, 1024, 64, 32, 256, 256, 65, 0};
    for (int id = 0; id <= 27; id++) EXPECT_EQ(settingLoadLimit(id), limits[id]) << id;
    // The text must be shorter than the limit: string 22 has limit 64, so 63 bytes fit and 64 are
    // reported. String 3 is checked the same way on both sides of 4096.
    EXPECT_EQ(loadLimitProblem(22, std::string(64, 's')),
              "string 22 is 64 bytes, but the launcher reads at most 63: it would be cut at run time");
    EXPECT_EQ(loadLimitProblem(1, std::string(63, 'n')), "");
    EXPECT_EQ(loadLimitProblem(1, std::string(64, 'n')),
              "string 1 is 64 bytes, but the launcher reads at most 63: it would be cut at run time");
    EXPECT_EQ(loadLimitProblem(3, std::string(4095, 'a')), "");
    EXPECT_NE(loadLimitProblem(3, std::string(4096, 'a')), "");
    // An id beyond the table has no limit, so even 100000 bytes bring no message.
    EXPECT_EQ(loadLimitProblem(40, std::string(100000, 'a')), "");
}

// A raw --string that is too long is only warned about and stored whole, whereas storeNamedSetting
// refuses a named key's value that is too long (see RuntimeChoiceTextsWithinWhatTheLauncherReads).
TEST(PackOptions, LongStringOptionWarnsAndKeepsEveryByte)
{
    PackJob job;
    std::string error;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--string", "13=" + std::string(128, 't')}, &job, &error));
    // This has to stop the test on failure, because the next line reads warnings[0].
    ASSERT_EQ(job.warnings.size(), 1u);
    EXPECT_EQ(job.warnings[0], "--string 13: string 13 is 128 bytes, but the launcher reads at most 127: it would be cut at run time");
    EXPECT_EQ(job.strings[13].size(), 128u);
}

TEST(PackOptions, HelpAndUsageErrors)
{
    PackJob job;
    std::string error;
    // --help makes parseArgs succeed although --out is missing, which is an error in the first row
    // below.
    ASSERT_TRUE(parseArgs({"--jar", "a", "--help"}, &job, &error));
    EXPECT_TRUE(job.helpWanted);
    // Refusals of the command line itself. The ids tried lie just outside 1 to 65535 (65536 and
    // -1) or are missing altogether.
    struct Case {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--jar", "a.jar"}, "--out is required (see --help)"},
        {{"--out"}, "--out needs a value"},
        {{"--out", "x", "extra"}, "unknown option \"extra\" (see --help)"},
        {{"--out", "x", "--string", "65536=x"}, "--string needs ID=TEXT with ID a number from 1 to 65535, got \"65536=x\""},
        {{"--out", "x", "--string", "=x"}, "--string needs ID=TEXT with ID a number from 1 to 65535, got \"=x\""},
        {{"--out", "x", "--string", "-1=x"}, "--string needs ID=TEXT with ID a number from 1 to 65535, got \"-1=x\""},
        {{"--out", "x", "--sha256-64", "xyz"}, "sha256-64 must be 64 hexadecimal digits (a SHA-256), got \"xyz\""},
        {{"--out", "x", "--version-info", "product-name"}, "--version-info needs FIELD=TEXT"},
    };
    for (const Case &c : cases) {
        PackJob j;
        EXPECT_FALSE(parseArgs(c.args, &j, &error)) << c.message;
        // The message must begin with the expected text. All rows share one error string, so this
        // also requires parseArgs to replace an old message and not append to it.
        EXPECT_EQ(error.find(c.message), 0u) << "got " << error;
    }
}

// A settings file that leaves out what the launcher cannot do without: the
// name is required, a missing jmax becomes no upper bound (with a note), and
// a jmin or jmax of 2 to 8 is warned about.
TEST(PackOptions, SettingsFileTraps)
{
    // --example sets both servers but no digest: no download is ever offered.
    const std::vector<std::string> EXAMPLE_WITHOUT_DIGESTS = {
        "--example: host32 is set but sha256-32 is not, so no download is ever offered: give runtime32 = ZIP "
        "(--runtime32 ZIP) or sha256-32 = HEX",
        "--example: host64 is set but sha256-64 is not, so no download is ever offered: give runtime64 = ZIP "
        "(--runtime64 ZIP) or sha256-64 = HEX"};
    // Each row is a file's text, further arguments and the expected outcome. The messages leave
    // out the file's path, which is known only once the file is written; a leading ":2" is the
    // line number that follows the path.
    struct Case {
        const char *conf;
        std::vector<std::string> extra;  // more arguments
        bool ok;
        const char *error;               // start of the message after the file's path
        std::vector<std::string> warnings, notes;
        StringSettings expected;         // the strings that must hold these values
    } cases[] = {
        {"jmin = 11\njmax = 17\n", {}, false,
         ": name is required: without a name (string 1) the launcher ignores every other setting", {}, {}, {}},
        {"name =\njmin = 11\njmax = 17\n", {}, false, ": name is required", {}, {}, {}},
        // A name from another layer is a name.
        {"jmin = 11\njmax = 17\n", {"--string", "1=Numo"}, true, "", {}, {}, {{1, "Numo"}}},
        {"jmin = 11\njmax = 17\n", {"--example", "h"}, true, "", EXAMPLE_WITHOUT_DIGESTS, {}, {{1, "Numo"}, {6, "17"}}},
        {"name = Numo\njmin = 11\n", {}, true, "", {},
         {": no jmax, so any runtime from jmin up is taken (written as -1 -1)"}, {{6, "-1"}, {7, "-1"}}},
        // jmax from the example settings or the command line: nothing to fill in.
        {"name = Numo\n", {"--example", "h"}, true, "", EXAMPLE_WITHOUT_DIGESTS, {}, {{6, "-1"}, {7, "-1"}}},
        {"name = Numo\n", {"--string", "6=21", "--string", "7=0"}, true, "", {}, {}, {{6, "21"}, {7, "0"}}},
        {"name = Numo\njmin = 8\njmax = -1\n", {}, true, "",
         {":2: jmin 8 means version 8.0, which no Java runtime has: Java 8 and older are numbered 1.x (Java 8 is 1.8)"},
         {}, {{4, "8"}, {5, "0"}}},
        {"name = Numo\njmin = 1.6\njmax = 7.0\n", {}, true, "",
         {":3: jmax 7 means version 7.0, which no Java runtime has: Java 8 and older are numbered 1.x (Java 7 is 1.7)"},
         {}, {{6, "7"}, {7, "0"}}},
        {"name = Numo\njmin = 2\njmax = 9\n", {}, true, "",
         {":2: jmin 2 means version 2.0, which no Java runtime has: Java 8 and older are numbered 1.x (Java 2 is 1.2)"},
         {}, {{4, "2"}, {6, "9"}}},
        {"name = Numo\njmin = 1.8\njmax = 11\n", {}, true, "", {}, {}, {{4, "1"}, {5, "8"}, {6, "11"}, {7, "0"}}},
    };
    // Numbers the files trap0.conf, trap1.conf and so on, so each row has its own path in its
    // messages.
    int n = 0;
    for (const Case &c : cases) {
        std::string conf = writeConfig("trap" + std::to_string(n++) + ".conf", c.conf);
        std::vector<std::string> args = {"--out", "x.exe", "--config", conf};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        PackJob job;
        std::string error;
        bool ok = parseArgs(args, &job, &error);
        EXPECT_EQ(c.ok, ok) << c.conf << ": " << error;
        if (!c.ok) {
            // Position 0 is required: a refusal starts with the settings file's path, and the
            // row's text follows directly.
            EXPECT_EQ(0u, error.find(conf + c.error)) << "got " << error;
            continue;
        }
        // Rebuilds the full messages from the row. Texts starting with -- belong to an option and
        // stay as they are; others get the path in front, so ":2: jmin 8 ..." becomes the path,
        // then ":2: jmin 8 ...".
        std::vector<std::string> warnings, notes;
        // A warning about an option ("--example: ...") names the option, not the file.
        for (const std::string &w : c.warnings) warnings.push_back(w.compare(0, 2, "--") == 0 ? w : conf + w);
        for (const std::string &note : c.notes) notes.push_back(conf + note);
        // The lists are compared whole, so an extra warning fails too. In the row with jmin 2 and
        // jmax 9 only jmin may be warned about, and jmin 1.8 with jmax 11 must bring none.
        EXPECT_EQ(warnings, job.warnings) << c.conf;
        EXPECT_EQ(notes, job.notes) << c.conf;
        // Only the listed strings are checked; a row says nothing about the others.
        for (const auto &kv : c.expected) EXPECT_EQ(kv.second, job.strings[kv.first]) << c.conf << " id " << kv.first;
    }
    // Without a settings file the strings are the raw form: nothing is checked or filled in.
    PackJob raw;
    std::string error;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--string", "4=8"}, &raw, &error)) << error;
    // Neither a name nor strings 6 and 7 appear, though a settings file with the same gaps would
    // be refused for the missing name.
    EXPECT_EQ(raw.strings, (StringSettings{{4, "8"}}));
    EXPECT_TRUE(raw.warnings.empty() && raw.notes.empty());
}

// The output path is checked while the arguments are parsed, so a wrong folder is reported before
// anything is packed.
TEST(PackOptions, OutputPathMustBeAFileInAFolderThatExists)
{
    std::string dir = testing::TempDir();
    struct Case {
        std::string out;
        // The text that must directly follow the path in the message, hence the leading blank or
        // colon.
        const char *error;  // "" when the path is fine
    } cases[] = {
        {dir + "launcher.exe", ""},
        {"launcher.exe", ""},
        {dir, " is a folder; name the launcher file to write"},
        {dir + ".", " is a folder; name the launcher file to write"},
        {dir + "no-such-folder/launcher.exe", ": the folder "},
        {dir + "no/such/folder/x.exe", ": the folder "},
    };
    for (const Case &c : cases) {
        PackJob job;
        std::string error;
        bool ok = parseArgs({"--out", c.out}, &job, &error);
        EXPECT_EQ(c.error[0] == '\0', ok) << c.out << ": " << error;
        if (c.error[0] == '\0') continue;
        // The message names the path as the user gave it.
        EXPECT_EQ(0u, error.find("--out " + c.out + c.error)) << "got " << error;
        // This message names the folder in its middle, so only its start and its "does not exist"
        // can be checked as fixed text.
        if (std::string(c.error) == ": the folder ") {
            EXPECT_NE(std::string::npos, error.find(" does not exist")) << error;
        }
        // The message may not mention a .quill-pack- name, which the user never typed.
        EXPECT_EQ(std::string::npos, error.find(".quill-pack-")) << error;
    }
}

TEST(Utf8Settings, EveryWayInRefusesMalformedTextNamingTheSetting)
{
    // In UTF-8 the byte 0xe9 opens a three-byte sequence, but the text ends right after it. C, a
    // and f take offsets 0 to 2, so the bad byte is at offset 3.
    const std::string bad = "Caf\xe9";
    // Every way for text to enter a job: --string, strings and version fields in a file,
    // --version-info and the --example host. The files are written while this table is built,
    // before the first parse, so each needs a name of its own. The id given as 0007 is reported as
    // the number 7.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--string", "12=" + bad}, "string 12 is not UTF-8 text (byte 0xe9 at offset 3)"},
        {{"--string", "0007=" + bad}, "string 7 is not UTF-8 text"},
        {{"--config", writeConfig("bad-name.conf", "name = " + bad + "\n")}, ":1: name is not UTF-8 text"},
        {{"--config", writeConfig("bad-jdir.conf", "# ok\njdir = \\" + bad + "\n")}, ":2: jdir is not UTF-8 text"},
        {{"--config", writeConfig("bad-company.conf", "company = " + bad + "\n")}, ":1: company is not UTF-8 text"},
        {{"--version-info", "product-name=" + bad}, "product-name is not UTF-8 text"},
        {{"--example", "h\xf6st"}, "--example host is not UTF-8 text"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"--out", "x.exe"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        PackJob job;
        std::string error;
        EXPECT_FALSE(parseArgs(args, &job, &error)) << c.message;
        // Looked for anywhere in the message, because for a settings file the path comes before
        // the ":1:" or ":2:".
        EXPECT_NE(std::string::npos, error.find(c.message)) << "got " << error;
    }
}

TEST(Utf8Settings, WellFormedTextIsKeptByteForByte)
{
    // Together with the .jar name below, this has UTF-8 sequences of two, three and four bytes (f0
    // 9f 98 80 is the four-byte one), so a check that accepts only shorter ones would fail here.
    const std::string name = "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82 \xf0\x9f\x98\x80";
    std::string conf = writeConfig("good.conf", "name = " + name + "\ncompany = \xce\xa9 Ltd\n");
    PackJob job;
    std::string error;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--config", conf, "--string", "13=\xe6\xb5\x8b.jar"}, &job, &error))
        << error;
    EXPECT_EQ(name, job.strings[1]);
    EXPECT_EQ("\xe6\xb5\x8b.jar", job.strings[13]);
    // company is a version field and not a numbered string, so its text is found in versionFields,
    // here as the only entry.
    ASSERT_EQ(1u, job.versionFields.size());
    EXPECT_EQ("\xce\xa9 Ltd", job.versionFields[0].second);
}

// The runtime-choice keys: each good value is stored as given under its
// string, each bad one refused with the key's name.
TEST(PackOptions, RuntimeChoiceKeys)
{
    struct Case {
        const char *key, *value;
        bool ok;
        int id;
        const char *error;  // the start of the message for a refused value
    } cases[] = {
        {"rtdir", "runtime", true, 18, ""},
        {"rtdir", "lib\\jre-17", true, 18, ""},
        {"rtdir", "lib/jre", true, 18, ""},
        {"rtdir", "", true, 18, ""},
        {"rtdir", "..\\jre", false, 0, "rtdir must be a folder relative to the launcher's folder, without .., got \"..\\jre\""},
        {"rtdir", "lib\\..\\..\\jre", false, 0, "rtdir must be a folder relative"},
        {"rtdir", "C:\\Java\\jre", false, 0, "rtdir must be a folder relative"},
        {"rtdir", "\\jre", false, 0, "rtdir must be a folder relative"},
        {"rtdir", "/opt/jre", false, 0, "rtdir must be a folder relative"},
        {"rtdir", "run\"time", false, 0, "rtdir must be a folder relative"},
        {"rtdir", "x:y", false, 0, "rtdir must be a folder relative"},
        {"rtpref", "any", true, 19, ""},
        {"rtpref", "64/32", true, 19, ""},
        {"rtpref", "64", true, 19, ""},
        {"rtpref", "32", true, 19, ""},
        {"rtpref", "bundled", true, 19, ""},
        {"rtpref", "arm64", true, 19, ""},
        {"rtpref", "", true, 19, ""},
        {"rtpref", "ARM64", false, 0, "rtpref must be one of"},
        {"rtpref", "aarch64", false, 0, "rtpref must be one of"},
        {"rtpref", "32/64", false, 0, "rtpref must be one of any, 64/32, 64, 32, bundled or arm64, got \"32/64\""},
        {"rtpref", "Any", false, 0, "rtpref must be one of any, 64/32, 64, 32, bundled or arm64, got \"Any\""},
        {"rtpref", "x64", false, 0, "rtpref must be one of"},
        {"rtpref", "64 bit", false, 0, "rtpref must be one of"},
        {"nojre", "Numo needs Java %s from Example Corp. Open the support page?", true, 20, ""},
        {"nojre", "100% \"quoted\" \\ %d", true, 20, ""},
        {"nojreurl", "https://example.com/support/java?app=numo", true, 21, ""},
        {"nojreurl", "http://example.com", true, 21, ""},
        {"nojreurl", "", true, 21, ""},
        {"nojreurl", "ftp://example.com/", false, 0,
         "nojreurl must be an https:// or http:// address, got \"ftp://example.com/\""},
        {"nojreurl", "example.com", false, 0, "nojreurl must be an https:// or http:// address"},
        {"nojreurl", "C:\\Windows\\notepad.exe", false, 0, "nojreurl must be an https:// or http:// address"},
        {"nojreurl", "https://example.com/a b", false, 0, "nojreurl must be an https:// or http:// address"},
        {"nojreurl", "https://", false, 0, "nojreurl must be an https:// or http:// address"},
    };
    for (const Case &c : cases) {
        const NamedSetting *setting = findNamedSetting(c.key);
        ASSERT_NE(nullptr, setting) << c.key;
        StringSettings strings;
        std::string error;
        bool ok = storeNamedSetting(*setting, c.value, &strings, &error);
        EXPECT_EQ(c.ok, ok) << c.key << " = " << c.value << ": " << error;
        if (c.ok) {
            EXPECT_EQ(c.id, setting->id) << c.key;
            // Exactly one string may appear, holding the text unchanged: lib/jre keeps its forward
            // slash, and an empty value is stored as an empty string.
            EXPECT_EQ(strings, (StringSettings{{c.id, c.value}})) << c.key << " = " << c.value;
        } else {
            EXPECT_EQ(0u, error.find(c.error)) << c.key << " = " << c.value << ": got " << error;
            // A refusal must leave the map untouched, so a bad value never ends up half stored.
            EXPECT_TRUE(strings.empty()) << c.key << " = " << c.value;
        }
    }
}

// The option files' setting: in a settings file and as --options, only the
// three words, and the later one wins as for every setting.
TEST(PackOptions, OptionFilesSetting)
{
    // A null stored means string 23 must be absent, while "" means it must be there and empty, as
    // after "options =". These are different outcomes and are checked apart.
    struct Case {
        std::string config;  // a settings file's lines after name, or none
        std::vector<std::string> args;
        bool ok;
        const char *stored;  // string 23, or null for none
        const char *error;   // the start of the message for a refusal
    } cases[] = {
        {"", {}, true, nullptr, ""},
        {"options = user\n", {}, true, "user", ""},
        {"options = beside\n", {}, true, "beside", ""},
        {"options = off\n", {}, true, "off", ""},
        {"options =\n", {}, true, "", ""},
        {"", {"--options", "beside"}, true, "beside", ""},
        {"", {"--options=off"}, true, "off", ""},
        {"options = off\n", {"--options", "beside"}, true, "beside", ""},
        {"", {"--options", "beside", "--string", "23=user"}, true, "user", ""},
        {"options = Beside\n", {}, false, nullptr, ":3: options must be one of user, beside or off, got \"Beside\""},
        {"options = always\n", {}, false, nullptr, ":3: options must be one of user, beside or off"},
        {"", {"--options", "none"}, false, nullptr, "options must be one of user, beside or off, got \"none\""},
        {"", {"--options", ""}, true, "", ""},
    };
    for (const Case &c : cases) {
        std::string config = writeConfig("options.conf", "# option files\nname = Numo\n" + c.config);
        std::vector<std::string> args = {"--out", "x.exe", "--config", config};
        args.insert(args.end(), c.args.begin(), c.args.end());
        PackJob job;
        std::string error;
        bool ok = parseArgs(args, &job, &error);
        EXPECT_EQ(c.ok, ok) << c.config << ": " << error;
        if (!c.ok) {
            // A refusal from the file has the path before the text and one from --options has not,
            // so the position is left open.
            EXPECT_NE(std::string::npos, error.find(c.error)) << c.config << ": got " << error;
            continue;
        }
        // find is used because [] would add an empty string 23 and hide the difference between
        // absent and empty.
        auto stored = job.strings.find(23);
        if (!c.stored) {
            EXPECT_TRUE(stored == job.strings.end()) << c.config;
        } else {
            // Stops the test here, since reading through the end iterator below would be
            // undefined.
            ASSERT_TRUE(stored != job.strings.end()) << c.config;
            EXPECT_EQ(c.stored, stored->second) << c.config;
        }
    }
}

TEST(PackOptions, RuntimeChoiceTextsWithinWhatTheLauncherReads)
{
    // Each pair lies on either side of a limit: 255 and 256 bytes for rtdir, 1023 and 1024 for the
    // others. The address counts its scheme, so 8 + 1015 = 1023 bytes fit and 8 + 1016 = 1024 do
    // not.
    struct Case {
        const char *key;
        std::string value;
        bool ok;
    } cases[] = {
        {"rtdir", std::string(255, 'r'), true},
        {"rtdir", std::string(256, 'r'), false},
        {"nojre", std::string(1023, 'n'), true},
        {"nojre", std::string(1024, 'n'), false},
        {"nojreurl", "https://" + std::string(1015, 'u'), true},
        {"nojreurl", "https://" + std::string(1016, 'u'), false},
    };
    for (const Case &c : cases) {
        StringSettings strings;
        std::string error;
        bool ok = storeNamedSetting(*findNamedSetting(c.key), c.value, &strings, &error);
        EXPECT_EQ(c.ok, ok) << c.key << " of " << c.value.size() << " bytes: " << error;
        if (!c.ok) {
            // The message goes on with the string's number, which is left out of the comparison.
            EXPECT_EQ(0u, error.find(std::string(c.key) + " is too long (string ")) << error;
        }
    }
}

// The settings file: the four keys round-trip into strings 18 to 21, and
// rtpref bundled without rtdir is warned about.
TEST(PackOptions, RuntimeChoiceInASettingsFile)
{
    std::string conf = writeConfig("choice.conf",
                                   "name = Numo\n"
                                   "rtdir = runtime\n"
                                   "rtpref = 64/32\n"
                                   "nojre = Numo needs Java %s. Open the support page?\n"
                                   "nojreurl = https://example.com/java\n");
    PackJob job;
    std::string error;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--config", conf}, &job, &error)) << error;
    EXPECT_EQ(job.strings[18], "runtime");
    EXPECT_EQ(job.strings[19], "64/32");
    // The %s is stored as plain text; packing does not fill it in.
    EXPECT_EQ(job.strings[20], "Numo needs Java %s. Open the support page?");
    EXPECT_EQ(job.strings[21], "https://example.com/java");
    EXPECT_EQ(job.warnings, std::vector<std::string>{});

    // The bundled check looks at the merged strings, not at the file alone: string 18 given on the
    // command line is enough to silence it, while an empty rtdir counts as none. The last row
    // shows that other rtpref values do not need rtdir.
    struct Case {
        const char *text;
        std::vector<std::string> extra;
        size_t warnings;
    } cases[] = {
        {"name = Numo\nrtpref = bundled\n", {}, 1},
        {"name = Numo\nrtpref = bundled\nrtdir =\n", {}, 1},
        {"name = Numo\nrtpref = bundled\nrtdir = runtime\n", {}, 0},
        {"name = Numo\nrtpref = bundled\n", {"--string", "18=runtime"}, 0},
        {"name = Numo\nrtpref = 64\n", {}, 0},
    };
    for (const Case &c : cases) {
        std::string path = writeConfig("bundled.conf", c.text);
        PackJob j;
        std::vector<std::string> args = {"--out", "x.exe", "--config", path};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_TRUE(parseArgs(args, &j, &error)) << error;
        // Must stop on a mismatch, as warnings[0] is read next. The ":2" expected there is the
        // rtpref line, which is second in each of these files.
        ASSERT_EQ(c.warnings, j.warnings.size()) << c.text;
        if (c.warnings) {
            EXPECT_EQ(j.warnings[0], path + ":2: rtpref is bundled but no rtdir names the bundled runtime, so the "
                                            "launcher never finds a runtime");
        }
    }
}

TEST(PackOptions, TheConsoleLauncherAndItsTemplate)
{
    // The console flag selects between two template files. It can come from this file's console
    // key or from --console, and the single key is here for the check of string 22 further down.
    std::string consoleConf = writeConfig("console.conf", "name = Tool\nconsole = 1\nsingle = 1\n");
    // A settings file names the application (see SettingsFileTraps).
    std::string windowedConf = writeConfig("windowed.conf", "name = Tool\nconsole = 0\n");
    // The folder given with --template-folder works with or without a slash at its end. --console
    // wins over console = 0 in the file, and a --template path is taken unchanged, even next to
    // --template-folder.
    struct Case {
        std::vector<std::string> args;
        bool console;
        const char *templatePath;
    } cases[] = {
        {{"--out", "x.exe"}, false, "/opt/quill/quill-template.exe"},
        {{"--out", "x.exe", "--console"}, true, "/opt/quill/quill-console-template.exe"},
        {{"--console", "--out", "x.exe", "--template-folder", "/build/win"}, true,
         "/build/win/quill-console-template.exe"},
        {{"--out", "x.exe", "--template-folder", "/build/win/"}, false, "/build/win/quill-template.exe"},
        {{"--out", "x.exe", "--config", consoleConf}, true, "/opt/quill/quill-console-template.exe"},
        {{"--out", "x.exe", "--config", windowedConf}, false, "/opt/quill/quill-template.exe"},
        {{"--out", "x.exe", "--config", windowedConf, "--console"}, true, "/opt/quill/quill-console-template.exe"},
        // A template named outright is used as it is (its kind is checked when packing).
        {{"--out", "x.exe", "--console", "--template", "Tool.exe"}, true, "Tool.exe"},
        {{"--out", "x.exe", "--template", "Tool.exe", "--template-folder", "/b/"}, false, "Tool.exe"},
    };
    for (const Case &c : cases) {
        PackJob job;
        std::string error;
        ASSERT_TRUE(parseArgs(c.args, &job, &error)) << error;
        EXPECT_EQ(job.console, c.console) << c.args.back();
        EXPECT_EQ(job.templatePath, c.templatePath);
    }
    PackJob job;
    std::string error;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--config", consoleConf}, &job, &error));
    // console sets the job's flag, while single in the same file is an ordinary setting that is
    // stored as a numbered string.
    EXPECT_EQ(job.strings[22], "1") << "single is string 22";
    std::string bad = writeConfig("bad-console.conf", "console = yes\n");
    EXPECT_FALSE(parseArgs({"--out", "x.exe", "--config", bad}, &job, &error));
    EXPECT_EQ(error, bad + ":1: console must be 0 or 1, got \"yes\"");
    EXPECT_FALSE(parseArgs({"--out", "x.exe", "--console=1"}, &job, &error)) << "--console takes no value";
}

TEST(PackOptions, EveryVersionFieldFromOptionsAndFile)
{
    // All eight version keys in an order of their own, so that the comparison below also shows the
    // file's order being kept.
    std::string conf = writeConfig("version.conf",
                                   "name = Numo\nfile-description = Numo cruncher\ncopyright = (c) 2024 B\n"
                                   "original-filename = Numo.exe\ninternal-name = numo\nfile-version = 1.2.0.31\n"
                                   "product-version = 1.2-SNAPSHOT\nproduct-name = Numo\ncompany = B\n");
    PackJob job;
    std::string error;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--config", conf, "--version-info", "company=C",
                           "--version-info=internal-name=n"},
                          &job, &error))
        << error;
    typedef std::vector<std::pair<std::string, std::string>> Fields;
    // Fields are appended and not merged, so company and internal-name appear twice. Whoever reads
    // the list must let the later entry win.
    EXPECT_EQ(job.versionFields,
              (Fields{{"file-description", "Numo cruncher"}, {"copyright", "(c) 2024 B"},
                      {"original-filename", "Numo.exe"}, {"internal-name", "numo"}, {"file-version", "1.2.0.31"},
                      {"product-version", "1.2-SNAPSHOT"}, {"product-name", "Numo"}, {"company", "B"},
                      {"company", "C"}, {"internal-name", "n"}}))
        << "the file first, then the options, which win";
}

// The ARM64 archive: its three keys, the digest from a file or as text, and
// the warnings for a half-configured archive.
TEST(PackOptions, Arm64ArchiveKeysOptionsAndWarnings)
{
    // The content is plain text and no real archive. The digest is taken over the file's bytes, so
    // this is enough to test it.
    std::string zip = writeConfig("arm64.zip", "PK arm64 runtime");
    // SHA-256 of "PK arm64 runtime".
    const std::string zipDigest = "bd759b6b8cc8b30d1b2815427bc2d87a0c88c1865bd2240b3641e811d5e2748b";
    // Digests go in with capital letters and must be stored in lower case, as sha256-64 is in
    // ConfigValuesAndRelativePaths.
    std::string digest(64, 'D'), lower(64, 'd');
    // The rows leave out one of the three parts in turn. Each gap gives one warning, and a row
    // without any ARM64 key gives none, because the archive is optional.
    struct Case {
        const char *name;
        std::string conf;
        std::vector<std::string> args;
        StringSettings expected;  // ids 24 to 26
        std::string warning;      // "" for none
    } cases[] = {
        {"all three in the file", "hostarm64 = https://arm.example.com\npatharm64 = /jre_arm64.zip\nsha256-arm64 = " + digest + "\n",
         {}, {{24, "https://arm.example.com"}, {25, "/jre_arm64.zip"}, {26, lower}}, ""},
        {"digest option", "hostarm64 = arm.example.com\npatharm64 = /a.zip\n", {"--sha256-arm64", digest},
         {{24, "arm.example.com"}, {25, "/a.zip"}, {26, lower}}, ""},
        {"host without path", "hostarm64 = arm.example.com\n", {},
         {{24, "arm.example.com"}},
         "hostarm64 (string 24) is set without patharm64 (25), so ARM64 Windows downloads the 64-bit archive"},
        {"path without host", "patharm64 = /a.zip\n", {"--sha256-arm64", digest}, {{25, "/a.zip"}, {26, lower}},
         "patharm64 (string 25) is set without hostarm64 (24), so ARM64 Windows downloads the 64-bit archive"},
        {"no digest", "hostarm64 = arm.example.com\npatharm64 = /a.zip\n", {},
         {{24, "arm.example.com"}, {25, "/a.zip"}},
         "hostarm64 and patharm64 are set without sha256-arm64 (string 26), so ARM64 Windows is offered no download"},
        {"none: no warning", "", {}, {}, ""},
    };
    for (const Case &c : cases) {
        std::string conf = writeConfig("arm64.conf", "name = Numo\n" + c.conf);
        std::vector<std::string> args = {"--out", "x.exe", "--config", conf};
        args.insert(args.end(), c.args.begin(), c.args.end());
        PackJob job;
        std::string error;
        ASSERT_TRUE(parseArgs(args, &job, &error)) << c.name << ": " << error;
        // Copies just the strings that exist, with count tested first so that [] adds nothing.
        // Comparing the copy with the expected map then also proves that the left-out ids are
        // absent.
        StringSettings arm64;
        for (int id = 24; id <= 26; id++)
            if (job.strings.count(id)) arm64[id] = job.strings[id];
        EXPECT_EQ(c.expected, arm64) << c.name;
        std::vector<std::string> expectedWarnings;
        if (!c.warning.empty()) expectedWarnings.push_back(c.warning);
        EXPECT_EQ(expectedWarnings, job.warnings) << c.name;
    }
    // The archive's own digest, from --runtimearm64 and from runtimearm64 in a file.
    PackJob fromOption;
    std::string error;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--runtimearm64", zip}, &fromOption, &error)) << error;
    EXPECT_EQ(zipDigest, fromOption.strings[26]);
    // arm64.zip is relative and is found because writeConfig puts this file in the same folder as
    // the archive written above.
    std::string conf = writeConfig("arm64file.conf", "name = Numo\nruntimearm64 = arm64.zip\n");
    PackJob fromFile;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--config", conf}, &fromFile, &error)) << error;
    EXPECT_EQ(zipDigest, fromFile.strings[26]);
    // The ARM64 digest may only go to string 26; string 17, which holds sha256-64, and string 16
    // must stay unset.
    EXPECT_EQ(0u, fromFile.strings.count(17));
    EXPECT_EQ(0u, fromFile.strings.count(16));
    // A bad digest is refused naming its key.
    PackJob bad;
    EXPECT_FALSE(parseArgs({"--out", "x.exe", "--sha256-arm64", "xyz"}, &bad, &error));
    // Compared whole: a bad digest given as an option is reported without a file path or line in
    // front.
    EXPECT_EQ("sha256-arm64 must be 64 hexadecimal digits (a SHA-256), got \"xyz\"", error);
}

TEST(PackOptions, SetNamesSettingsOverTheConfigFile)
{
    // The file sets four keys. --set replaces jmin and temp below, while name and icon stay as the
    // file has them.
    std::string conf = writeConfig("set-layers.conf", "name = FromFile\njmin = 11\ntemp = file.jar\nicon = f.ico\n");
    PackJob job;
    std::string error;
    // --set uses the names of the settings file, so besides numbered strings it can give a path,
    // the console flag and version fields. It stands before --config here and still wins over it.
    ASSERT_TRUE(parseArgs({"--set", "temp=set.jar", "--config", conf, "--out", "x.exe", "--set=jmin=17.0",
                           "--set", "nojre=  kept  blanks ", "--set", "jar=lib/app.jar", "--set", "console=1",
                           "--set", "product-version=1.2-SNAPSHOT", "--string", "13=string.jar"},
                          &job, &error))
        << error;
    EXPECT_EQ(job.strings[1], "FromFile");
    // jmin=17.0 replaces both halves of the file's version: 11 and 0 become 17 and 0.
    EXPECT_EQ(job.strings[4], "17");
    EXPECT_EQ(job.strings[5], "0");
    // --set and --string apply in the order given: the later one wins.
    EXPECT_EQ(job.strings[13], "string.jar");
    // Blanks around a --set value are kept, while a settings file's reader trims them.
    EXPECT_EQ(job.strings[20], "  kept  blanks ");
    // Paths given with --set are the caller's, not the settings file's folder.
    EXPECT_EQ(job.jarPath, "lib/app.jar");
    EXPECT_EQ(job.iconPath, testing::TempDir() + "f.ico");
    EXPECT_TRUE(job.console);
    // The console flag given with --set also changes the default template, just as --console does.
    EXPECT_EQ(job.templatePath, "/opt/quill/quill-console-template.exe");
    ASSERT_EQ(job.versionFields.size(), 1u);
    EXPECT_EQ(job.versionFields[0].second, "1.2-SNAPSHOT");
}

// With --set and no settings file, the job gets the checks of a settings file: the name is
// required and a missing jmax is filled in with a note. Plain --string alone gets neither.
TEST(PackOptions, SetAloneIsCheckedLikeASettingsFile)
{
    PackJob job;
    std::string error;
    ASSERT_TRUE(parseArgs({"--out", "x.exe", "--set", "name=Numo", "--set", "jmin=8"}, &job, &error)) << error;
    EXPECT_EQ(job.strings[6], "-1");
    EXPECT_EQ(job.strings[7], "-1");
    ASSERT_EQ(job.notes.size(), 1u);
    // With no file to name, the messages start with "--set", and for a single key with "--set
    // jmin: " in place of the path and line number.
    EXPECT_NE(job.notes[0].find("--set: no jmax"), std::string::npos) << job.notes[0];
    ASSERT_EQ(job.warnings.size(), 1u);
    EXPECT_NE(job.warnings[0].find("--set jmin: "), std::string::npos) << job.warnings[0];
}

TEST(PackOptions, SetRefusals)
{
    // Giving a key twice with --set is refused, although --set followed by --string for the same
    // string is allowed. An argument without = and one with nothing before it get the same
    // message. Rows about a bad value also set a name, so the missing name cannot be the reason
    // for the refusal.
    struct Case {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--set", "jmin=11"}, "--set: name is required"},
        {{"--set", "name=A", "--set", "jmin=eleven"}, "--set jmin: "},
        {{"--set", "name=A", "--set", "colour=red"}, "--set colour: unknown key \"colour\""},
        {{"--set", "name=A", "--set", "name=B"}, "--set name: name is given twice"},
        {{"--set", "name=A", "--set", "console=yes"}, "--set console: console must be 0 or 1"},
        {{"--set", "name=A", "--set", "rtpref=fast"}, "--set rtpref: "},
        {{"--set", "name"}, "--set needs KEY=VALUE"},
        {{"--set", "=A"}, "--set needs KEY=VALUE"},
        {{"--set", "name=A", "--set", "company=\xe9"}, "--set company: company is not UTF-8 text"},
    };
    for (const Case &c : cases) {
        PackJob job;
        std::string error;
        std::vector<std::string> args = {"--out", "x.exe"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_FALSE(parseArgs(args, &job, &error)) << c.message;
        // Looked for anywhere, so a row may give just the part of the message that matters to it.
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}
