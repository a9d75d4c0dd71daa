// The pure part of runtime selection: the version range test, the runtime
// preference, the pick from the sorted list and the text of the "No JRE
// found" box.
#include <stdio.h>
#include <string.h>

#include "launcher/runtime_range.h"

#include "common/setting_checks.h"
#include "common/text.h"
#include "common/user_texts.h"
#include "launcher/command_line.h"

const char JAVA_DOWNLOAD_ADDRESS[] = "https://www.java.com/download/";

int runtimeFit(int major, int minor, const LaunchConfig *cfg)
{
    bool aboveMin = major > cfg->jminMajor || (major == cfg->jminMajor && minor >= cfg->jminMinor);
    bool belowMax = cfg->jmaxMajor == -1 || major < cfg->jmaxMajor ||
                    (major == cfg->jmaxMajor && minor <= cfg->jmaxMinor);
    if (!aboveMin) return RUNTIME_BELOW_MINIMUM;
    if (!belowMax) return RUNTIME_ABOVE_MAXIMUM;
    return RUNTIME_FITS;
}

int runtimeIsAdequate(int major, int minor, const LaunchConfig *cfg)
{
    return runtimeFit(major, minor, cfg) == RUNTIME_FITS;
}

int formBundledFolder(char *dest, size_t capacity, const char *exeDir, const char *rtdir)
{
    size_t length = strlen(rtdir);
    if (length > 0 && (rtdir[length - 1] == '\\' || rtdir[length - 1] == '/')) length--;
    int fit = textCopy(dest, capacity, exeDir) &&
              textAppendFormat(dest, capacity, "%.*s\\bin", static_cast<int>(length), rtdir);
    if (!fit && capacity > 0) dest[0] = '\0';
    return fit;
}

int runtimeExclusion(const JreEntry *entry, const LaunchConfig *cfg)
{
    if (cfg->rtpref == RUNTIME_PREF_BUNDLED && !entry->bundled) return RUNTIME_NOT_BUNDLED;
    // A 64-bit program does not start on 32-bit Windows, whatever is preferred.
    if (cfg->arch == 32 && entry->bits == 64) return RUNTIME_CANNOT_RUN_HERE;
    if (cfg->rtpref == RUNTIME_PREF_64_ONLY && entry->bits != 64) return RUNTIME_BITNESS_REQUIRED;
    if (cfg->rtpref == RUNTIME_PREF_32_ONLY && entry->bits != 32) return RUNTIME_BITNESS_REQUIRED;
    return RUNTIME_ALLOWED;
}

namespace {

// The order under 64/32 among the runtimes that may be taken: 64-bit, 32-bit,
// then unknown. Every runtime has rank 0 under the other preferences.
int bitnessRank(const JreEntry *entry, const LaunchConfig *cfg)
{
    if (cfg->rtpref != RUNTIME_PREF_64_FIRST) return 0;
    if (entry->bits == 64) return 0;
    if (entry->bits == 32) return 1;
    return 2;
}

const int LOWEST_RANK = 2;

int mayBeTaken(const JreEntry *entry, const LaunchConfig *cfg)
{
    return runtimeIsAdequate(entry->major, entry->minor, cfg) && runtimeExclusion(entry, cfg) == RUNTIME_ALLOWED;
}

}  // namespace

int formatPassedOver(char *dest, size_t capacity, const JreEntry *entry, const LaunchConfig *cfg,
                     const JreEntry *taken, int withoutJava)
{
    if (capacity > 0) dest[0] = '\0';
    if (withoutJava)
        return textFormat(dest, capacity, "Passed over JRE %s at %s: it has no java.exe", entry->version,
                          entry->javawDir);
    const char *bits = jreBitnessText(entry->bits);
    int exclusion = runtimeExclusion(entry, cfg);
    if (exclusion == RUNTIME_NOT_BUNDLED)
        return textFormat(dest, capacity, "Passed over JRE %s at %s: not the bundled runtime", entry->version,
                          entry->javawDir);
    switch (runtimeFit(entry->major, entry->minor, cfg)) {
    case RUNTIME_BELOW_MINIMUM:
        return textFormat(dest, capacity, "Passed over JRE %s at %s: below the minimum %i.%i", entry->version,
                          entry->javawDir, cfg->jminMajor, cfg->jminMinor);
    case RUNTIME_ABOVE_MAXIMUM:
        return textFormat(dest, capacity, "Passed over JRE %s at %s: above the maximum %i.%i", entry->version,
                          entry->javawDir, cfg->jmaxMajor, cfg->jmaxMinor);
    default:
        break;
    }
    if (exclusion == RUNTIME_CANNOT_RUN_HERE)
        return textFormat(dest, capacity, "Passed over JRE %s at %s: 64-bit, but this Windows is 32-bit",
                          entry->version, entry->javawDir);
    if (exclusion == RUNTIME_BITNESS_REQUIRED)
        return textFormat(dest, capacity, "Passed over JRE %s at %s: %s, but %s is required", entry->version,
                          entry->javawDir, bits, cfg->rtpref == RUNTIME_PREF_64_ONLY ? "64-bit" : "32-bit");
    if (taken && taken != entry && taken->bundled)
        return textFormat(dest, capacity, "Passed over JRE %s at %s: the bundled runtime comes first", entry->version,
                          entry->javawDir);
    switch (bitnessRank(entry, cfg)) {
    case 1:
        return textFormat(dest, capacity, "Passed over JRE %s at %s: 32-bit, and 64-bit ones come first",
                          entry->version, entry->javawDir);
    case 2:
        return textFormat(dest, capacity, "Passed over JRE %s at %s: %s, and 64-bit and 32-bit ones come first",
                          entry->version, entry->javawDir, bits);
    default:
        return 0;
    }
}

int nextAdequateRuntime(const JreList *list, const LaunchConfig *cfg, int start)
{
    for (int i = start < 0 ? 0 : start; i < list->count; i++) {
        if (runtimeIsAdequate(list->entries[i].major, list->entries[i].minor, cfg)) return i;
    }
    return -1;
}

int firstAdequateRuntime(const JreList *list, const LaunchConfig *cfg, const unsigned char *passedOver)
{
    // The runtime shipped with the program goes first; installed ones are
    // the fall-back.
    for (int i = nextAdequateRuntime(list, cfg, 0); i >= 0; i = nextAdequateRuntime(list, cfg, i + 1)) {
        if (list->entries[i].bundled && (!passedOver || !passedOver[i]) && mayBeTaken(&list->entries[i], cfg))
            return i;
    }
    for (int rank = 0; rank <= LOWEST_RANK; rank++) {
        for (int i = nextAdequateRuntime(list, cfg, 0); i >= 0; i = nextAdequateRuntime(list, cfg, i + 1)) {
            const JreEntry *entry = &list->entries[i];
            if (bitnessRank(entry, cfg) == rank && (!passedOver || !passedOver[i]) && mayBeTaken(entry, cfg))
                return i;
        }
    }
    return -1;
}

int rangeHadOnlyBitness(const JreList *list, const LaunchConfig *cfg)
{
    int found = 0;
    for (int i = 0; i < list->count; i++) {
        const JreEntry *entry = &list->entries[i];
        int exclusion = runtimeExclusion(entry, cfg);
        if (exclusion == RUNTIME_NOT_BUNDLED || !runtimeIsAdequate(entry->major, entry->minor, cfg)) continue;
        bool forBitness = exclusion == RUNTIME_CANNOT_RUN_HERE || exclusion == RUNTIME_BITNESS_REQUIRED;
        if (!forBitness || entry->bits == JRE_BITS_UNKNOWN || (found != 0 && entry->bits != found)) return 0;
        found = entry->bits;
    }
    return found;
}

namespace {

// The two versions as text: jmin, and jmax (empty without an upper bound).
struct VersionTexts {
    char min[24];
    char max[24];
};

VersionTexts versionTexts(const LaunchConfig *cfg)
{
    VersionTexts texts;
    textFormat(texts.min, sizeof texts.min, "%i.%i", cfg->jminMajor, cfg->jminMinor);
    texts.max[0] = '\0';
    if (cfg->jmaxMajor != -1) textFormat(texts.max, sizeof texts.max, "%i.%i", cfg->jmaxMajor, cfg->jmaxMinor);
    return texts;
}

}  // namespace

int formatVersionRange(char *dest, size_t capacity, const LaunchConfig *cfg)
{
    VersionTexts versions = versionTexts(cfg);
    const TextArg args[] = {{"min", versions.min}, {"max", versions.max}};
    return formatUserText(dest, capacity, cfg->jmaxMajor == -1 ? TEXT_RANGE_AT_LEAST : TEXT_RANGE_BETWEEN, args);
}

int formatRequirement(char *dest, size_t capacity, const LaunchConfig *cfg)
{
    VersionTexts versions = versionTexts(cfg);
    const TextArg args[] = {{"name", cfg->name}, {"min", versions.min}, {"max", versions.max}};
    return formatUserText(dest, capacity,
                          cfg->jmaxMajor == -1 ? TEXT_REQUIREMENT_AT_LEAST : TEXT_REQUIREMENT_BETWEEN, args);
}

int formatNoJreMessage(char *dest, size_t capacity, const LaunchConfig *cfg, int foundBits, int askToOpen)
{
    if (cfg->nojre[0] != '\0') {
        char range[256];
        formatVersionRange(range, sizeof range, cfg);
        if (capacity > 0) dest[0] = '\0';
        int fit = appendExpandedTemplate(dest, capacity, cfg->nojre, range, strlen(range));
        if (!fit) textCopy(dest, capacity, cfg->nojre);
        if (!askToOpen && cfg->nojreurl[0] != '\0' && !strstr(dest, cfg->nojreurl))
            fit &= textAppend(dest, capacity, "\r\n") && textAppend(dest, capacity, cfg->nojreurl);
        return fit;
    }
    char requirement[TEXT_CAPACITY];
    int fit = formatRequirement(requirement, sizeof requirement, cfg);
    char found[8], needed[8];
    textFormat(found, sizeof found, "%i", foundBits);
    textFormat(needed, sizeof needed, "%i", foundBits == 64 ? 32 : 64);
    const TextArg args[] = {{"requirement", requirement},
                            {"url", cfg->nojreurl[0] != '\0' ? cfg->nojreurl : JAVA_DOWNLOAD_ADDRESS},
                            {"found", found},
                            {"needed", needed}};
    fit &= formatUserText(dest, capacity, foundBits == 32 || foundBits == 64 ? TEXT_NO_JRE_BITNESS : TEXT_NO_JRE, args);
    if (cfg->nojreurl[0] != '\0' && askToOpen) {
        char question[TEXT_CAPACITY];
        formatUserText(question, sizeof question, TEXT_OPEN_PAGE);
        fit &= textAppend(dest, capacity, "\r\n\r\n") && textAppend(dest, capacity, question);
    }
    return fit;
}
