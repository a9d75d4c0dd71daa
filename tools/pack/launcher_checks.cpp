#include "tools/pack/launcher_checks.h"

#include <string.h>

#include "common/decimal.h"
#include "common/setting_checks.h"
#include "tools/pack/settings.h"

namespace {

// The strings of one architecture's download: the server, the archive's path
// on it and the archive's SHA-256, and the settings-file key that computes
// the digest from the archive itself.
struct DownloadSettings {
    int host, path, digest;
    const char *archiveKey;
};

const DownloadSettings downloads[] = {
    {8, 9, 16, "runtime32"},
    {10, 11, 17, "runtime64"},
};

const DownloadSettings *downloadOf(int id)
{
    for (const DownloadSettings &d : downloads) {
        if (d.host == id || d.digest == id) return &d;
    }
    return nullptr;
}

// The text of string id, or nullptr when it is absent.
const std::string *given(const PackJob &job, int id)
{
    auto found = job.strings.find(id);
    return found == job.strings.end() ? nullptr : &found->second;
}

bool givenNonEmpty(const PackJob &job, int id)
{
    const std::string *text = given(job, id);
    return text && !text->empty();
}

std::string keyOf(int id)
{
    const NamedSetting *s = settingOfStringId(id);
    return s ? s->key : "string " + std::to_string(id);
}

// The checks report through this: each message begins with where its
// setting was given.
struct Report {
    const PackJob &job;
    LauncherFindings *findings;

    void refuse(int id, const std::string &text) const { findings->refusals.push_back(originOf(job, id) + text); }
    void warn(int id, const std::string &text) const { findings->warnings.push_back(originOf(job, id) + text); }
};

bool readNumber(const std::string *text, int64_t *value)
{
    return text && text->find('\0') == std::string::npos &&
           isWholeDecimal(text->c_str(), DECIMAL_SIGN, INT32_MIN, INT32_MAX, value);
}

std::string versionText(int64_t major, int64_t minor)
{
    return std::to_string(major) + "." + std::to_string(minor);
}

// An id the launcher does not read is ignored there.
void checkKnownIds(const Report &report, int)
{
    for (const auto &string : report.job.strings) {
        if (settingOfStringId(string.first)) continue;
        report.refuse(string.first, "string " + std::to_string(string.first) +
                                        " is not a setting the launcher reads (they are 1 to " +
                                        std::to_string(highestSettingId()) +
                                        "), so it would be ignored: check the id against docs/packing.md");
    }
}

// A maximum below the minimum leaves no runtime that can fit.
void checkRangeFits(const Report &report, int id)
{
    int64_t minMajor = 0, minMinor = 0, maxMajor = 0, maxMinor = 0;
    const PackJob &job = report.job;
    if (!readNumber(given(job, 4), &minMajor) || !readNumber(given(job, id), &maxMajor) || maxMajor == -1) return;
    if (!readNumber(given(job, 5), &minMinor)) minMinor = 0;
    if (!readNumber(given(job, id + 1), &maxMinor)) maxMinor = 0;
    if (maxMajor > minMajor || (maxMajor == minMajor && maxMinor >= minMinor)) return;
    report.refuse(id, "jmax " + versionText(maxMajor, maxMinor) + " is below jmin " + versionText(minMajor, minMinor) +
                          ", so no runtime can ever fit: raise jmax, or give -1 for no upper bound");
}

void checkDownloadHost(const Report &report, int id)
{
    const std::string *host = given(report.job, id);
    if (!host || host->empty() || (host->find('\0') == std::string::npos && isDownloadHost(host->c_str()))) return;
    const DownloadSettings *d = downloadOf(id);
    report.refuse(id, keyOf(id) + " \"" + *host +
                          "\" is neither https://host[:port], http://host[:port] nor a host name: write it like "
                          "https://downloads.example.com, with the archive's path in " + keyOf(d->path));
}

// Without the archive's digest the launcher never offers the download.
void checkHostHasDigest(const Report &report, int id)
{
    const DownloadSettings *d = downloadOf(id);
    if (!givenNonEmpty(report.job, d->host) || givenNonEmpty(report.job, d->digest)) return;
    report.warn(id, keyOf(d->host) + " is set but " + keyOf(d->digest) +
                        " is not, so no download is ever offered: give " + d->archiveKey + " = ZIP (--" +
                        d->archiveKey + " ZIP) or " + keyOf(d->digest) + " = HEX");
}

void checkDigestHasHost(const Report &report, int id)
{
    const DownloadSettings *d = downloadOf(id);
    if (!givenNonEmpty(report.job, d->digest) || givenNonEmpty(report.job, d->host)) return;
    report.warn(id, keyOf(d->digest) + " (the runtime archive's digest) is set but " + keyOf(d->host) +
                        " is not, so no download is ever offered: set " + keyOf(d->host) + " and " + keyOf(d->path));
}

// The ${...} forms: an unknown or unclosed one is passed on as it stands.
void checkTemplateForms(const Report &report, int id)
{
    const std::string *text = given(report.job, id);
    if (!text) return;
    const char *whole = text->c_str();
    for (const char *p = strstr(whole, "${"); p; p = strstr(p + 2, "${")) {
        size_t length = 0, nameStart = 0, nameLength = 0;
        int form = classifyTemplateForm(p, &length, &nameStart, &nameLength);
        std::string shown(p, length);
        if (form == TEMPLATE_FORM_UNCLOSED) {
            report.refuse(id, keyOf(id) + " has a ${ that no } closes (at offset " + std::to_string(p - whole) +
                                  "): close it, as in ${exedir}; the variables are " + TEMPLATE_VARIABLE_NAMES);
            return;
        }
        if (form == TEMPLATE_FORM_UNKNOWN) {
            report.refuse(id, keyOf(id) + " names " + shown + ", which is not a variable: the variables are " +
                                  TEMPLATE_VARIABLE_NAMES);
        } else if (id != 3) {
            report.warn(id, keyOf(id) + " shows " + shown + " as it stands: only args has its variables replaced");
        }
        p += length - 2;
    }
}

// True when args holds a %s (a "%%" is a percent sign, not the start of one).
bool passesJarPath(const std::string &args)
{
    for (size_t i = 0; i + 1 < args.size(); i++) {
        if (args[i] != '%') continue;
        if (args[i + 1] == 's') return true;
        i++;
    }
    return false;
}

// %s is the extracted JAR's path: without temp nothing is extracted, and
// without %s the JAR is extracted for nothing.
void checkJarPath(const Report &report, int id)
{
    const PackJob &job = report.job;
    if (job.jarPath.empty()) return;
    const std::string *args = given(job, id);
    bool passes = args && passesJarPath(*args);
    if (passes && !givenNonEmpty(job, 13)) {
        report.refuse(id, "args passes %s (the extracted JAR's path), but temp is not set, so nothing is extracted "
                          "and Java would get a literal %s: set temp, the name the JAR is extracted under "
                          "(temp = app.jar, --string 13=app.jar)");
    } else if (!passes) {
        report.findings->warnings.push_back(
            (job.jarOrigin.empty() ? std::string() : job.jarOrigin + ": ") +
            "the JAR is embedded, but args has no %s, so Java is never given it: write args = -jar \"%s\"");
    }
}

void checkBundledHasFolder(const Report &report, int id)
{
    const std::string *rtpref = given(report.job, id);
    if (rtpref && *rtpref == "bundled" && !givenNonEmpty(report.job, 18))
        report.warn(id, "rtpref is bundled but no rtdir names the bundled runtime, so the launcher never finds a "
                        "runtime");
}

// Each check with the setting it is about (0: all of them). A new setting
// brings its checks here; a new architecture's download joins downloads
// above and the host and digest checks here.
const struct {
    int id;
    void (*check)(const Report &report, int id);
} checks[] = {
    {0, checkKnownIds},
    {6, checkRangeFits},
    {8, checkDownloadHost},
    {10, checkDownloadHost},
    {8, checkHostHasDigest},
    {10, checkHostHasDigest},
    {16, checkDigestHasHost},
    {17, checkDigestHasHost},
    {3, checkTemplateForms},
    {20, checkTemplateForms},
    {3, checkJarPath},
    {19, checkBundledHasFolder},
};

}  // namespace

std::string originOf(const PackJob &job, int id)
{
    auto found = job.origins.find(id);
    return found == job.origins.end() ? std::string() : found->second + ": ";
}

void checkLauncherSettings(const PackJob &job, LauncherFindings *findings)
{
    Report report{job, findings};
    for (const auto &entry : checks) entry.check(report, entry.id);
}
