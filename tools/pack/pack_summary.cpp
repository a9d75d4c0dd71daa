/*
 * Builds the one-line success message out of the job's string settings, which are looked up by
 * number. Small helpers turn the Java range, the downloads and the file size into phrases, and
 * packSummary joins them with commas. Without an application name the line ends early, since the
 * launcher then ignores the other settings.
 */
#include "tools/pack/pack_summary.h"

#include <stdio.h>

#include "common/decimal.h"

namespace {

// Null means the string was not given at all. A string given as empty text comes back as a pointer
// to "", so callers that need real text test for both.
const std::string *given(const PackJob &job, int id)
{
    auto found = job.strings.find(id);
    return found == job.strings.end() ? nullptr : &found->second;
}

bool readNumber(const PackJob &job, int id, int64_t *value)
{
    const std::string *text = given(job, id);
    return text && isWholeDecimal(text->c_str(), DECIMAL_SIGN, INT32_MIN, INT32_MAX, value);
}

std::string sizeText(size_t bytes)
{
    char text[32];
    // Below 1 MB the size is rounded up to whole KB, so 1 byte shows as 1 KB and 1025 bytes as 2
    // KB.
    if (bytes >= 1024 * 1024) snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    else snprintf(text, sizeof text, "%lu KB", (unsigned long)((bytes + 1023) / 1024));
    return text;
}

std::string versionText(const PackJob &job, int majorId)
{
    int64_t major = 0, minor = 0;
    readNumber(job, majorId, &major);
    // The minor number sits in the string right after its major: 4 and 5 for the lower bound, 6
    // and 7 for the upper.
    readNumber(job, majorId + 1, &minor);
    return std::to_string(major) + "." + std::to_string(minor);
}

std::string rangeText(const PackJob &job)
{
    int64_t maxMajor = -1;
    // An upper major of -1 means no bound, the same as leaving string 6 out.
    bool bounded = readNumber(job, 6, &maxMajor) && maxMajor != -1;
    if (!given(job, 4)) return bounded ? "Java up to " + versionText(job, 6) : "any Java";
    std::string low = "Java " + versionText(job, 4);
    return bounded ? low + " to " + versionText(job, 6) : low + " or newer";
}

// The download of each architecture (32-bit: strings 8 and 16, 64-bit: 10
// and 17), the same server said once.
std::string downloadText(const PackJob &job)
{
    static const int servers[][2] = {{8, 16}, {10, 17}};
    std::string text;
    for (const auto &server : servers) {
        const std::string *host = given(job, server[0]);
        if (!host || host->empty()) continue;
        const std::string *digest = given(job, server[1]);
        std::string part = digest && !digest->empty() ? "download from " + *host + " with SHA-256 pinned"
                                                      : "no download from " + *host + " (no SHA-256)";
        // Two architectures with the same host and the same digest state give the same phrase,
        // which is added once. If just one of them has a digest, the phrases differ and both
        // appear.
        if (text.find(part) == std::string::npos) text += (text.empty() ? "" : ", ") + part;
    }
    return text.empty() ? "no download" : text;
}

}  // namespace

std::string packSummary(const PackJob &job, size_t written)
{
    std::string line = "Wrote " + job.outPath + " (" + sizeText(written) + "): ";
    const std::string *name = given(job, 1);
    if (!name || name->empty()) return line + "no name, so the launcher runs with its defaults";
    line += *name + ", " + rangeText(job) + ", " + (job.console ? "console" : "windowed") + ", " + downloadText(job);
    const std::string *rtdir = given(job, 18);
    if (rtdir && !rtdir->empty()) line += ", bundled runtime in " + *rtdir;
    if (job.jarPath.empty()) line += ", no JAR";
    return line;
}
