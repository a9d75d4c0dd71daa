/*
 * Turns the command line into a PackJob. parsePackOptions first splits the arguments into name and
 * value pairs, then applies them in layers: the example settings, the settings files, and the
 * remaining options in the order given, so a later layer overwrites an earlier one. Lines of a
 * settings file and --set share applySetting, which stores the value and records in origins where
 * it was given, for the messages of later checks. Checks of the settings as a whole follow, then
 * the default template and the output path. Failures come back as false with a message in error,
 * to which callers add the file and line or the option.
 */
#include "tools/pack/pack_options.h"

#include <stdlib.h>
#include <string.h>

#include "common/decimal.h"
#include "common/sha256.h"
#include "tools/pack/file_io.h"
#include "tools/pack/launcher_checks.h"
#include "tools/pack/settings.h"
#include "tools/pack/string_table.h"
#include "tools/pack/utf8.h"
#include "tools/pack/version_info.h"

const char *packUsage()
{
    return "usage: quill-pack --out LAUNCHER.exe [options]\n"
           "\n"
           "Makes a launcher for one Java application from the launcher template.\n"
           "\n"
           "  --out FILE             the launcher to write (replaced only when all went well)\n"
           "  --template FILE        the template launcher (default: quill-template.exe beside\n"
           "                         this program); a packed launcher may be packed again\n"
           "  --console              a console program: the template quill-console-template.exe\n"
           "                         (runs java.exe in the user's console)\n"
           "  --config FILE          settings file: key = value lines (name, reqf, args, jmin,\n"
           "                         jmax, host32, path32, host64, path64, jdir, temp, strp,\n"
           "                         cwd, sha256-32, sha256-64, runtime32, runtime64, rtdir,\n"
           "                         rtpref, nojre, nojreurl, single, options, hostarm64,\n"
           "                         patharm64, sha256-arm64, runtimearm64, jar, icon,\n"
           "                         console, the --version-info fields, text.KEY and\n"
           "                         text.KEY.LANGUAGE)\n"
           "  --set KEY=VALUE        one setting by its key in the settings file (over the\n"
           "                         --config file; paths relative to the current folder)\n"
           "  --jar FILE             the application, stored as RCDATA 1\n"
           "  --icon FILE.ico        the launcher's icon (default: the template's)\n"
           "  --string ID=TEXT       string resource ID set to exactly TEXT\n"
           "  --text KEY[.LANGUAGE]=TEXT\n"
           "                         the launcher's text KEY (such as no_jre) in every language,\n"
           "                         or in one (de, fr, ..., zh-TW); \\n is a line break\n"
           "  --example HOST         the example settings, HOST as download server\n"
           "  --runtime32 ZIP        string 16 set to the SHA-256 of the 32-bit runtime archive\n"
           "  --runtime64 ZIP        string 17 set to the SHA-256 of the 64-bit runtime archive\n"
           "  --sha256-32 HEX        string 16 set to a digest given as 64 hex digits\n"
           "  --sha256-64 HEX        string 17 likewise\n"
           "  --runtimearm64 ZIP     string 26 set to the SHA-256 of the ARM64 runtime archive\n"
           "  --sha256-arm64 HEX     string 26 set to a digest given as 64 hex digits\n"
           "  --options WORD         string 23, the option files the launcher reads: user (the\n"
           "                         default: %ProgramData% and %APPDATA%), beside (those and\n"
           "                         the one beside the launcher) or off\n"
           "  --version-info FIELD=TEXT\n"
           "                         a field of the version resource: product-name, company,\n"
           "                         file-description (default: the name), copyright,\n"
           "                         original-filename, internal-name (default: the output's\n"
           "                         file name), product-version, file-version (free text that\n"
           "                         starts with numbers, such as 2.1.0 or 1.2-SNAPSHOT)\n"
           "  --unchecked            write the settings as given: what would break at run time\n"
           "                         is only warned about, and no missing jmax is filled in\n"
           "                         (for trying how a launcher copes with such settings)\n"
           "  --help                 this text\n"
           "\n"
           "The example settings come first, then the --config file, then --set, --string\n"
           "and the digest options in the order given. Ids not given are absent.\n"
           "\n"
           "rtpref is one of any, 64/32, 64, 32, bundled or arm64. On ARM64 Windows, any\n"
           "takes an ARM64 runtime before others of the same version, 64/32 takes ARM64,\n"
           "then 64-bit, then 32-bit runtimes, 64 takes ARM64 or 64-bit ones (ARM64 first),\n"
           "and arm64 only ARM64 ones; elsewhere an ARM64 runtime never runs. ARM64 Windows\n"
           "downloads the archive of hostarm64 and patharm64 (strings 24 and 25, checked\n"
           "against sha256-arm64, string 26) when both are set, else the 64-bit one.\n";
}

// --template-folder is the source checkout's: where the build put the templates.
static const char *const optionsWithValue[] = {
    "--out", "--template", "--template-folder", "--config", "--jar", "--icon", "--default-icon", "--string",
    "--text", "--example", "--runtime32", "--runtime64", "--sha256-32", "--sha256-64", "--version-info", "--set",
    "--runtimearm64", "--sha256-arm64",
    "--options",
};

// A name missing from the list is refused by parsePackOptions as unknown. A new option with a
// value needs its entry there and a branch where the options are applied: with the entry alone it
// would be accepted and have no effect.
static bool takesValue(const std::string &name)
{
    for (const char *option : optionsWithValue) {
        if (name == option) return true;
    }
    return false;
}

static std::string trimBlanks(const std::string &text)
{
    // Only spaces and tabs count as blanks. For "  a b " begin is 2 and end is 4, so three
    // characters, "a b", remain; a text of blanks alone gives "".
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Sets a string from a digest option or key: runtimeN computes it from a file.
static bool storeRuntimeDigest(int id, const std::string &zipPath, StringSettings *strings, std::string *error)
{
    // The archive is held in memory as a whole while it is hashed. String id changes only once the
    // digest is there, so a failure leaves an earlier value in place.
    Bytes archive;
    if (!readWholeFile(zipPath, &archive, error)) {
        *error = "cannot read the runtime archive: " + *error;
        return false;
    }
    char hex[SHA256_HEX_CAPACITY];
    if (!sha256Hex(archive.data(), archive.size(), hex)) {
        *error = "cannot compute the SHA-256 of " + zipPath;
        return false;
    }
    (*strings)[id] = hex;
    return true;
}

// "numo.conf" -> "numo-utf8.conf", for the conversion line of a message.
static std::string convertedName(const std::string &path)
{
    // The last dot starts an extension only when no separator follows it and it is not the first
    // character of the file name. "a.d/numo" becomes "a.d/numo-utf8", and "conf/.numo" becomes
    // "conf/.numo-utf8", because its dot is at 5, which is also the length of "conf/".
    size_t dot = path.rfind('.');
    bool extension = dot != std::string::npos && path.find_first_of("/\\", dot) == std::string::npos &&
                     dot > folderOf(path).size();
    return extension ? path.substr(0, dot) + "-utf8" + path.substr(dot) : path + "-utf8";
}

// A settings file as editors save it: UTF-8 with or without the byte-order
// mark Windows editors put first. UTF-16 (Notepad's "Unicode") is refused
// as a whole, with the line that converts it.
static bool settingsFileText(const std::string &path, const Bytes &raw, std::string *text, std::string *error)
{
    // UTF-16 is recognised by its byte-order mark alone, in either byte order. The size test comes
    // first so that an empty or one-byte file is not read past its end.
    bool utf16 = raw.size() >= 2 && ((raw[0] == 0xFF && raw[1] == 0xFE) || (raw[0] == 0xFE && raw[1] == 0xFF));
    if (utf16) {
        *error = path + ": the file is UTF-16 text, but settings files are UTF-8: save it as UTF-8, or convert it "
                        "once with iconv -f UTF-16 -t UTF-8 " + path + " > " + convertedName(path);
        return false;
    }
    // Left in, the three bytes of the mark would become part of the first line, and its key would
    // not be recognised.
    size_t start = raw.size() >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF ? 3 : 0;
    text->assign(raw.begin() + start, raw.end());
    return true;
}

// One key = value of a settings file or of --set: paths are relative to base
// (the file's folder, or "" for the current one). origin names the line or
// option ("numo.conf:3", "--set jmax") for later messages; where prefixes a
// warning.
static bool applySetting(const std::string &key, const std::string &value, const std::string &base,
                         const std::string &origin, const std::string &where, PackJob *job, std::string *error)
{
    // Only the keys that name a file use this. With base "conf/", "app.jar" becomes
    // "conf/app.jar". An empty value stays empty instead of turning into the folder, so an empty
    // jar key means no JAR.
    std::string file = value.empty() || isAbsolutePath(value) ? value : base + value;
    const NamedSetting *setting = findNamedSetting(key);
    if (setting) {
        // Recorded before the value is stored. A version setting fills two neighbouring strings,
        // major and minor, and a check may report either id, so both get the origin.
        job->origins[setting->id] = origin;
        if (setting->kind == SETTING_VERSION) job->origins[setting->id + 1] = origin;
        if (!storeNamedSetting(*setting, value, &job->strings, error)) return false;
        // Looks at the string as stored, not at the value as typed, and only adds a warning: the
        // setting is kept.
        std::string numbering = oldJavaNumberingProblem(*setting, job->strings[setting->id]);
        if (!numbering.empty()) job->warnings.push_back(where + numbering);
        return true;
    }
    if (key == "jar") {
        // Only the path is kept here. The file is read by runPackJob, which puts jarOrigin before
        // its message when that fails.
        job->jarPath = file;
        job->jarOrigin = origin;
    } else if (key == "icon") {
        job->iconPath = file;
        job->iconOrigin = origin;
    } else if (key == "runtime32" || key == "runtime64" || key == "runtimearm64") {
        // runtime32 and sha256-32 are different keys for the same string 16, so the test for a key
        // given twice lets both through and the later one counts.
        int id = key == "runtime32" ? 16 : key == "runtime64" ? 17 : 26;
        job->origins[id] = origin;
        return storeRuntimeDigest(id, file, &job->strings, error);
    } else if (isVersionField(key)) {
        *error = versionFieldProblem(key, value);
        if (!error->empty()) return false;
        // Fields are collected in the order given, not replaced, so one named in a settings file
        // and again on the command line is in the list twice, the command line's last.
        job->versionFields.push_back({key, value});
    } else if (isTextKey(key)) {
        return storeTextOverride(key, value, &job->texts, error);
    } else if (key == "console") {
        if (value != "0" && value != "1") {
            *error = "console must be 0 or 1, got \"" + value + "\"";
            return false;
        }
        // A 0 also undoes a 1 from an earlier settings file, or a --console placed before a --set
        // console=0.
        job->console = value == "1";
    } else {
        *error = "unknown key \"" + key + "\"";
        return false;
    }
    return true;
}

// Applies the lines in order and stops at the first bad one. What the lines before it set stays in
// the job, so the caller has to give the job up on failure.
bool applyConfigText(const std::string &text, const std::string &path, PackJob *job, std::string *error)
{
    std::string base = folderOf(path);
    std::vector<std::string> lines;
    // The test is <= so that the text after the last line break counts as a line too: "a\nb\n"
    // gives "a", "b" and "". The empty one is skipped below. When no break is left, end is the
    // text's size and start passes it, which ends the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> seen;
    for (size_t n = 0; n < lines.size(); n++) {
        std::string line = lines[n];
        // Files with Windows line ends leave a carriage return here, which trimBlanks would not
        // remove.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string trimmed = trimBlanks(line);
        // A # or ; marks a comment only at the start of a line; further on it belongs to the
        // value. Skipped lines still count in n, so the line numbers in messages match the
        // editor's.
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') continue;
        std::string origin = path + ":" + std::to_string(n + 1);
        std::string where = origin + ": ";
        // The first = divides the line, so a value may hold more of them: "args = -Dx=1" gives the
        // key args and the value "-Dx=1".
        size_t equals = trimmed.find('=');
        if (equals == std::string::npos) {
            *error = where + "expected key = value, got \"" + trimmed + "\"";
            return false;
        }
        std::string key = trimBlanks(trimmed.substr(0, equals));
        std::string value = trimBlanks(trimmed.substr(equals + 1));
        // The list is local to one call. A key repeated within a file is refused, while a second
        // --config file may set it again and then wins.
        for (const std::string &k : seen) {
            if (k == key) {
                *error = where + key + " is given twice";
                return false;
            }
        }
        seen.push_back(key);
        // The advice on converting the file depends on finding certain words in the message. If
        // the UTF-8 check words its message differently, the advice no longer appears, so the two
        // have to change together.
        if (!applySetting(key, value, base, origin, where, job, error)) {
            *error = where + *error;
            // Bytes that are not UTF-8 come, nearly always, from an editor or
            // an earlier packer that wrote the code page of Western Windows.
            if (error->find(" is not UTF-8 text") != std::string::npos)
                *error += "; the file is probably Windows-1252: convert it once with iconv -f WINDOWS-1252 -t "
                          "UTF-8 " + path + " > " + convertedName(path);
            return false;
        }
    }
    return true;
}

static bool applyConfigFile(const std::string &path, PackJob *job, std::string *error)
{
    Bytes raw;
    if (!readWholeFile(path, &raw, error)) {
        *error = "cannot read the settings file: " + *error;
        return false;
    }
    std::string text;
    if (!settingsFileText(path, raw, &text, error)) return false;
    return applyConfigText(text, path, job, error);
}

// --set KEY=VALUE: one line of a settings file given on the command line (a
// build tool's way to name each setting), over the --config files. The value
// is kept whole, blanks included; paths are relative to the current folder.
static bool applySetOption(const std::string &option, std::vector<std::string> *seen, PackJob *job,
                           std::string *error)
{
    size_t equals = option.find('=');
    // Without an = the key becomes empty, so "jmax" and "=9" are refused by the same test. Nothing
    // is trimmed here, unlike in a settings file.
    std::string key = option.substr(0, equals == std::string::npos ? 0 : equals);
    if (equals == std::string::npos || key.empty()) {
        *error = "--set needs KEY=VALUE with KEY a key of the settings file, got \"" + option + "\"";
        return false;
    }
    std::string where = "--set " + key + ": ";
    // seen is shared by all --set options of one command line. It does not hold the keys of the
    // settings files, which --set is meant to override.
    for (const std::string &k : *seen) {
        if (k == key) {
            *error = where + key + " is given twice";
            return false;
        }
    }
    seen->push_back(key);
    if (!applySetting(key, option.substr(equals + 1), "", "--set " + key, where, job, error)) {
        *error = where + *error;
        return false;
    }
    return true;
}

static bool parseStringOption(const std::string &value, PackJob *job, std::string *error)
{
    size_t equals = value.find('=');
    std::string idText = value.substr(0, equals == std::string::npos ? 0 : equals);
    // At most five digits keep the number within 99999, the limit given to the conversion. Signs
    // and blanks are refused here, and a number such as 70000 by the range test below.
    bool digits = !idText.empty() && idText.size() <= 5 && idText.find_first_not_of("0123456789") == std::string::npos;
    int64_t id = 0;
    if (digits) isWholeDecimal(idText.c_str(), 0, 0, 99999, &id);
    if (equals == std::string::npos || !digits || id < 1 || id > 65535) {
        *error = "--string needs ID=TEXT with ID a number from 1 to 65535, got \"" + value + "\"";
        return false;
    }
    if (isTextStringId(id)) {
        *error = "string " + idText + " is among the launcher's texts (ids " + std::to_string(TEXT_BLOCKS_FIRST_ID) +
                 " to " + std::to_string(TEXT_BLOCKS_LAST_ID) + "): set them with --text KEY=TEXT";
        return false;
    }
    std::string text = value.substr(equals + 1);
    *error = utf8Problem("string " + std::to_string(id), text);
    if (!error->empty()) return false;
    // --string is the raw form: every byte is kept, even past what the launcher
    // reads (so its own cutting can be tried), with a warning.
    std::string problem = loadLimitProblem((int)id, text);
    std::string origin = "--string " + std::to_string(id);
    if (!problem.empty()) job->warnings.push_back(origin + ": " + problem);
    // Replaces the value from the example, a settings file or an earlier option. Unlike with
    // --set, the same id may be given twice, and the last one counts.
    job->strings[(int)id] = text;
    job->origins[(int)id] = origin;
    return true;
}

// A settings file without a name would have every setting ignored: the
// launcher reads the others only when string 1 is there.
static bool checkConfiguredLauncher(const std::string &configPath, PackJob *job, std::string *error)
{
    // An empty name is treated like a missing one. The caller asks for this check only when a
    // settings file or --set was used, so a job made of --string options alone may leave the name
    // out.
    auto name = job->strings.find(1);
    if (name == job->strings.end() || name->second.empty()) {
        *error = configPath + ": name is required: without a name (string 1) the launcher ignores every other "
                              "setting and runs with its defaults";
        return false;
    }
    return true;
}

// The ARM64 archive is used only with both its host and its path, and only
// downloaded when its digest is known: anything less is most likely a slip.
static void checkArm64Archive(PackJob *job)
{
    // A string that is present but empty counts as not given.
    auto given = [job](int id) {
        auto found = job->strings.find(id);
        return found != job->strings.end() && !found->second.empty();
    };
    // The two differ when exactly one of host and path is set. In the second branch they are
    // equal, so testing 24 alone there means that both are set; with neither set there is no
    // warning.
    if (given(24) != given(25))
        job->warnings.push_back(std::string(given(24) ? "hostarm64 (string 24) is set without patharm64 (25)"
                                                      : "patharm64 (string 25) is set without hostarm64 (24)") +
                                ", so ARM64 Windows downloads the 64-bit archive");
    else if (given(24) && !given(26))
        job->warnings.push_back("hostarm64 and patharm64 are set without sha256-arm64 (string 26), so ARM64 "
                                "Windows is offered no download");
}

// Settings with a name but no jmax: written as no upper bound, which is what
// leaving it out means (a launcher of before read it as 0.0 and took no
// runtime at all).
static void fillMissingMaximum(const std::string &configPath, PackJob *job)
{
    // Without string 1 the job is left as it is. An existing string 6 is kept too, even an empty
    // one.
    if (job->strings.find(1) == job->strings.end() || job->strings.find(6) != job->strings.end()) return;
    job->strings[6] = "-1";
    // A minor version given without a major one stays as given.
    if (job->strings.find(7) == job->strings.end()) job->strings[7] = "-1";
    std::string where = configPath.empty() ? "--string: no string 6 (jmax)" : configPath + ": no jmax";
    job->notes.push_back(where + ", so any runtime from jmin up is taken (written as -1 -1)");
}

// What would break at run time is refused (all of it in one message), or
// with --unchecked only warned about.
static bool applyLauncherChecks(PackJob *job, std::string *error)
{
    // Runs after the missing maximum is filled in, so the checks see the strings as they will be
    // written. Warnings are added to the job even when it is refused, but main prints them only
    // after a successful run.
    LauncherFindings findings;
    checkLauncherSettings(*job, &findings);
    for (const std::string &warning : findings.warnings) job->warnings.push_back(warning);
    if (findings.refusals.empty()) return true;
    if (job->unchecked) {
        for (const std::string &refusal : findings.refusals) job->warnings.push_back(refusal + " (--unchecked)");
        return true;
    }
    error->clear();
    // main puts "quill-pack: error: " before the whole text, so only the second and later refusals
    // get it here. Two refusals thus print as two lines that begin alike.
    for (const std::string &refusal : findings.refusals)
        *error += (error->empty() ? "" : "\nquill-pack: error: ") + refusal;
    return false;
}

// The output is written beside itself and renamed: its folder must exist and
// it must not be a folder.
static bool checkOutputPath(const std::string &outPath, std::string *error)
{
    if (isFolder(outPath)) {
        *error = "--out " + outPath + " is a folder; name the launcher file to write";
        return false;
    }
    // A bare file name has the folder "", the current one, which needs no test.
    std::string folder = folderOf(outPath);
    if (!folder.empty() && !isFolder(folder)) {
        *error = "--out " + outPath + ": the folder " + folder + " does not exist";
        return false;
    }
    return true;
}

// Resets only the three flags; strings, paths and lists are added to what the job already holds,
// so pass it a new one. --help returns true at once with the rest unchecked, so the caller has to
// look at helpWanted before using the job. An unknown option in front of --help is still an error.
bool parsePackOptions(int argc, char **argv, const std::string &packerDir, PackJob *job, std::string *error)
{
    job->helpWanted = false;
    job->console = false;
    job->unchecked = false;
    // Collected first and applied later, so that the layers do not depend on position: in "--set
    // jmax=9 --config numo.conf" the 9 wins although the file comes after it.
    std::vector<std::pair<std::string, std::string>> given;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            job->helpWanted = true;
            return true;
        }
        // These two take no value: "--console=1" does not match here and is refused below as
        // unknown.
        if (arg == "--console" || arg == "--unchecked") {
            given.push_back({arg, ""});
            continue;
        }
        std::string name = arg, value;
        // The first = ends the name, so "--string=13=app.jar" gives --string with the value
        // "13=app.jar". "--jar=" is accepted with an empty value.
        size_t equals = arg.find('=');
        bool inlineValue = arg.compare(0, 2, "--") == 0 && equals != std::string::npos;
        if (inlineValue) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        if (!takesValue(name)) {
            *error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so a value may begin with dashes.
            // Advancing i keeps it from being read as an option of its own.
            value = argv[++i];
        }
        given.push_back({name, value});
    }

    std::string templateFolder = packerDir;
    // Lowest layer first: the example settings, then the settings files.
    for (auto &option : given) {
        if (option.first != "--example") continue;
        *error = utf8Problem("--example host", option.second);
        if (!error->empty()) return false;
        // Replaces the whole map, so of two --example options only the last leaves its strings;
        // origins is cleared to stay in step with them.
        job->strings = exampleSettings(option.second);
        job->origins.clear();
        for (const auto &string : job->strings) job->origins[string.first] = "--example";
    }
    std::string configPath;
    for (auto &option : given) {
        if (option.first != "--config") continue;
        if (!applyConfigFile(option.second, job, error)) return false;
        // Several files are applied in order, but messages about the settings as a whole name only
        // the first.
        if (configPath.empty()) configPath = option.second;
    }
    std::vector<std::string> setKeys;
    for (auto &option : given) {
        const std::string &name = option.first, &value = option.second;
        bool ok = true;
        if (name == "--out") job->outPath = value;
        else if (name == "--template") job->templatePath = value;
        else if (name == "--template-folder") {
            // Either kind of slash is accepted as the ending. An empty value stays empty and so
            // means the current folder, where an added "/" would mean the root.
            bool separated = value.empty() || value.back() == '/' || value.back() == '\\';
            templateFolder = separated ? value : value + "/";
        }
        else if (name == "--console") job->console = true;
        else if (name == "--unchecked") job->unchecked = true;
        else if (name == "--jar") {
            job->jarPath = value;
            job->jarOrigin = "--jar";
        } else if (name == "--icon") {
            job->iconPath = value;
            job->iconOrigin = "--icon";
        }
        else if (name == "--default-icon") job->defaultIconPath = value;
        else if (name == "--string") ok = parseStringOption(value, job, error);
        else if (name == "--text") ok = parseTextOption(value, &job->texts, error);
        else if (name == "--set") ok = applySetOption(value, &setKeys, job, error);
        else if (name == "--runtime32" || name == "--runtime64" || name == "--runtimearm64" ||
                 name == "--sha256-32" || name == "--sha256-64" || name == "--sha256-arm64") {
            int id = name == "--runtime32" || name == "--sha256-32" ? 16
                     : name == "--runtime64" || name == "--sha256-64" ? 17
                                                                      : 26;
            // A --runtime option hashes a file, a --sha256 one stores the digits given. Without
            // its dashes the latter is the settings-file key, and the lookup's result is used
            // directly, so the settings table has to keep these keys, and likewise options for the
            // branch below.
            if (name.compare(0, 9, "--runtime") == 0) ok = storeRuntimeDigest(id, value, &job->strings, error);
            else ok = storeNamedSetting(*findNamedSetting(name.substr(2)), value, &job->strings, error);
            job->origins[id] = name;
        } else if (name == "--options") {
            ok = storeNamedSetting(*findNamedSetting(name.substr(2)), value, &job->strings, error);
            job->origins[23] = name;
        } else if (name == "--version-info") {
            size_t equals = value.find('=');
            std::string field = value.substr(0, equals == std::string::npos ? 0 : equals);
            if (equals == std::string::npos || !isVersionField(field)) {
                *error = "--version-info needs FIELD=TEXT with FIELD product-name, company, file-description, "
                         "copyright, original-filename, internal-name, product-version or file-version, got \"" +
                         value + "\"";
                return false;
            }
            *error = versionFieldProblem(field, value.substr(equals + 1));
            if (!error->empty()) {
                *error = "--version-info: " + *error;
                return false;
            }
            job->versionFields.push_back({field, value.substr(equals + 1)});
        }
        if (!ok) return false;
    }
    if (job->outPath.empty()) {
        *error = "--out is required (see --help)";
        return false;
    }
    // Settings by name, from a file or --set, are checked as a whole.
    if (configPath.empty() && !setKeys.empty()) configPath = "--set";
    // configPath is now the first settings file or the word --set, whichever the messages should
    // name. It is empty when only options such as --string or --example gave settings, and then a
    // missing name is accepted.
    if (!configPath.empty() && !checkConfiguredLauncher(configPath, job, error)) return false;
    // This and the checks after it compare several strings with one another, so they have to wait
    // until all layers are in.
    checkArm64Archive(job);
    *error = textOverridesConflict(job->strings, job->texts);
    if (!error->empty()) return false;
    // --unchecked writes the settings as given: nothing is filled in either.
    if (!job->unchecked) fillMissingMaximum(configPath, job);
    if (!applyLauncherChecks(job, error)) return false;
    // Chosen only now because --console, a console key or --template-folder may come anywhere on
    // the command line. An explicit --template is used as given, and runPackJob then tests that it
    // is a console program if one was asked for.
    if (job->templatePath.empty()) {
        job->templatePath = templateFolder + (job->console ? "quill-console-template.exe" : "quill-template.exe");
    }
    return checkOutputPath(job->outPath, error);
}
