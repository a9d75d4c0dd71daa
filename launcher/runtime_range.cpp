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

// Compares major first and minor only when the majors are equal; both bounds are inclusive, and a
// jmaxMajor of -1 means no upper bound. With a range of 1.8 to 11.0, 1.7 is below, 11.0 fits and
// 11.1 is above. The minimum is tested first, so a version that misses both bounds of a reversed
// range is reported as below the minimum.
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

// Joins exeDir, rtdir and "\bin". No separator is put between the first two, so exeDir must bring
// its own: "C:\App\" and "jre\" give "C:\App\jre\bin".
int formBundledFolder(char *dest, size_t capacity, const char *exeDir, const char *rtdir)
{
    size_t length = strlen(rtdir);
    // One trailing separator is left out of the count, since the format adds its own before "bin";
    // the length test keeps an empty rtdir from being read before its start.
    if (length > 0 && (rtdir[length - 1] == '\\' || rtdir[length - 1] == '/')) length--;
    int fit = textCopy(dest, capacity, exeDir) &&
              textAppendFormat(dest, capacity, "%.*s\\bin", static_cast<int>(length), rtdir);
    // A path that was cut short could name some other folder, so the caller gets an empty string
    // instead.
    if (!fit && capacity > 0) dest[0] = '\0';
    return fit;
}

// Judges only the bundled flag and the machine, never the version; mayBeTaken combines it with the
// range test. The order of the tests decides which reason is given: not bundled, then unable to
// start here, then refused by the preference. A runtime of unknown machine passes the tests
// against this Windows but fails each of the three "only" preferences.
int runtimeExclusion(const JreEntry *entry, const LaunchConfig *cfg)
{
    if (cfg->rtpref == RUNTIME_PREF_BUNDLED && !entry->bundled) return RUNTIME_NOT_BUNDLED;
    // A program for another machine does not start here, whatever is
    // preferred: 64-bit ones need 64-bit or ARM64 Windows, ARM64 ones ARM64
    // Windows.
    int onArm64 = cfg->windowsMachine == JRE_MACHINE_ARM64;
    if (cfg->windowsMachine == JRE_MACHINE_X86 && entry->machine == JRE_MACHINE_X64) return RUNTIME_CANNOT_RUN_HERE;
    if (!onArm64 && entry->machine == JRE_MACHINE_ARM64) return RUNTIME_CANNOT_RUN_HERE;
    // On ARM64 Windows both x64 and ARM64 runtimes satisfy the 64-bit preference; machineRank then
    // puts the ARM64 ones first.
    int is64 = entry->machine == JRE_MACHINE_X64 || (onArm64 && entry->machine == JRE_MACHINE_ARM64);
    if (cfg->rtpref == RUNTIME_PREF_64_ONLY && !is64) return RUNTIME_BITNESS_REQUIRED;
    if (cfg->rtpref == RUNTIME_PREF_32_ONLY && entry->machine != JRE_MACHINE_X86) return RUNTIME_BITNESS_REQUIRED;
    if (cfg->rtpref == RUNTIME_PREF_ARM64_ONLY && entry->machine != JRE_MACHINE_ARM64)
        return RUNTIME_BITNESS_REQUIRED;
    return RUNTIME_ALLOWED;
}

namespace {

// The order among the runtimes that may be taken, rank 0 first. Under 64/32:
// ARM64 (on ARM64 Windows), 64-bit, 32-bit, then unknown; under 64 on ARM64
// Windows: ARM64, then 64-bit. Every runtime has rank 0 otherwise.
int machineRank(const JreEntry *entry, const LaunchConfig *cfg)
{
    int onArm64 = cfg->windowsMachine == JRE_MACHINE_ARM64;
    if (cfg->rtpref == RUNTIME_PREF_64_ONLY) return onArm64 && entry->machine == JRE_MACHINE_X64 ? 1 : 0;
    if (cfg->rtpref != RUNTIME_PREF_64_FIRST) return 0;
    // ARM64 takes rank 0 on ARM64 Windows and moves the others down by one: x64 is 1, 32-bit 2,
    // unknown 3. On other Windows x64 is 0, 32-bit 1 and unknown 2.
    int x64Rank = onArm64 ? 1 : 0;
    if (entry->machine == JRE_MACHINE_ARM64) return 0;
    if (entry->machine == JRE_MACHINE_X64) return x64Rank;
    if (entry->machine == JRE_MACHINE_X86) return x64Rank + 1;
    return x64Rank + 2;
}

// The largest value machineRank can return (unknown machine, 64/32 preference, ARM64 Windows).
// firstAdequateRuntime stops its search at this rank, so a new, higher rank must raise it too or
// those runtimes would never be picked.
const int LOWEST_RANK = 3;

int mayBeTaken(const JreEntry *entry, const LaunchConfig *cfg)
{
    return runtimeIsAdequate(entry->major, entry->minor, cfg) && runtimeExclusion(entry, cfg) == RUNTIME_ALLOWED;
}

// Under any on ARM64 Windows the highest version wins, and among runtimes of
// that version a native one runs before an emulated one.
int nativeGoesFirst(const JreEntry *native, const JreEntry *other, const LaunchConfig *cfg)
{
    return cfg->rtpref == RUNTIME_PREF_ANY && cfg->windowsMachine == JRE_MACHINE_ARM64 &&
           native->machine == JRE_MACHINE_ARM64 && other->machine != JRE_MACHINE_ARM64 &&
           jreCompare(*native, *other) == 0;
}

// The machines whose ranks come before entry's, for the log.
const char *machinesRankedBefore(const JreEntry *entry, const LaunchConfig *cfg)
{
    // Meant for ranks above 0, as formatPassedOver returns before the call for rank 0. Off ARM64
    // Windows rank 1 is a 32-bit runtime and rank 2 an unknown one; on it rank 1 is x64, 2 is
    // 32-bit and 3 unknown.
    int rank = machineRank(entry, cfg);
    if (cfg->windowsMachine != JRE_MACHINE_ARM64) return rank == 1 ? "64-bit ones" : "64-bit and 32-bit ones";
    if (rank == 1) return "ARM64 ones";
    return rank == 2 ? "ARM64 and 64-bit ones" : "ARM64, 64-bit and 32-bit ones";
}

}  // namespace

namespace {

// What this Windows is, in the line of a runtime that cannot start on it.
const char *windowsMachineText(const LaunchConfig *cfg)
{
    return cfg->windowsMachine == JRE_MACHINE_X64 ? "x64" : jreMachineText(cfg->windowsMachine);
}

// The machines the preference requires, in the line of a runtime it leaves out.
const char *requiredMachineText(const LaunchConfig *cfg)
{
    // Used only after RUNTIME_BITNESS_REQUIRED, which three preferences can cause; past these two
    // tests the preference is therefore 64-bit only.
    if (cfg->rtpref == RUNTIME_PREF_ARM64_ONLY) return "ARM64";
    if (cfg->rtpref == RUNTIME_PREF_32_ONLY) return "32-bit";
    return cfg->windowsMachine == JRE_MACHINE_ARM64 ? "ARM64 or 64-bit" : "64-bit";
}

}  // namespace

// Writes the first reason that applies, in the order of the tests below, as the log line for one
// runtime. Returns 0 with dest empty when none applies. taken is the runtime that was chosen, or
// null; withoutJava overrides every other reason.
int formatPassedOver(char *dest, size_t capacity, const JreEntry *entry, const LaunchConfig *cfg,
                     const JreEntry *taken, int withoutJava)
{
    if (capacity > 0) dest[0] = '\0';
    if (withoutJava)
        return textFormat(dest, capacity, "Passed over JRE %s at %s: it has no java.exe", entry->version,
                          entry->javawDir);
    const char *machine = jreMachineText(entry->machine);
    // Computed once but reported in two places: a runtime that is not the bundled one is named as
    // such before its version is looked at, while the machine reasons come after the version. An
    // ARM64 runtime on x64 Windows that is also too old is thus logged as below the minimum.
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
        return textFormat(dest, capacity, "Passed over JRE %s at %s: %s, but this Windows is %s", entry->version,
                          entry->javawDir, machine, windowsMachineText(cfg));
    if (exclusion == RUNTIME_BITNESS_REQUIRED)
        return textFormat(dest, capacity, "Passed over JRE %s at %s: %s, but %s is required", entry->version,
                          entry->javawDir, machine, requiredMachineText(cfg));
    // From here on the runtime could have been taken, and only the choice of another one explains
    // the line. Entries are told apart by address, so taken and entry must point into the same
    // list.
    if (taken && taken != entry && taken->bundled)
        return textFormat(dest, capacity, "Passed over JRE %s at %s: the bundled runtime comes first", entry->version,
                          entry->javawDir);
    if (taken && nativeGoesFirst(taken, entry, cfg))
        return textFormat(dest, capacity, "Passed over JRE %s at %s: %s, and an ARM64 one of the same version comes first",
                          entry->version, entry->javawDir, machine);
    // A runtime of the first rank was not held back by its machine, so there is no reason to log.
    if (machineRank(entry, cfg) == 0) return 0;
    return textFormat(dest, capacity, "Passed over JRE %s at %s: %s, and %s come first", entry->version,
                      entry->javawDir, machine, machinesRankedBefore(entry, cfg));
}

// Tests the version only; callers still have to check runtimeExclusion. A negative start counts as
// 0, and a start at or past the end gives -1, so a loop can simply pass the last index plus 1.
int nextAdequateRuntime(const JreList *list, const LaunchConfig *cfg, int start)
{
    for (int i = start < 0 ? 0 : start; i < list->count; i++) {
        if (runtimeIsAdequate(list->entries[i].major, list->entries[i].minor, cfg)) return i;
    }
    return -1;
}

// Returns the index of the runtime to use, or -1. passedOver may be null; otherwise it holds one
// flag for each list entry, at the same index, and a flagged entry is not chosen, which lets a
// caller search again after rejecting a pick.
int firstAdequateRuntime(const JreList *list, const LaunchConfig *cfg, const unsigned char *passedOver)
{
    // The runtime shipped with the program goes first; installed ones are
    // the fall-back.
    for (int i = nextAdequateRuntime(list, cfg, 0); i >= 0; i = nextAdequateRuntime(list, cfg, i + 1)) {
        if (list->entries[i].bundled && (!passedOver || !passedOver[i]) && mayBeTaken(&list->entries[i], cfg))
            return i;
    }
    // Rank is the outer loop, so it outweighs the version: under 64/32 on x64 Windows a 64-bit 1.8
    // is taken before a 32-bit 11.0 when both are in range. Within one rank the list order
    // decides.
    for (int rank = 0; rank <= LOWEST_RANK; rank++) {
        for (int i = nextAdequateRuntime(list, cfg, 0); i >= 0; i = nextAdequateRuntime(list, cfg, i + 1)) {
            const JreEntry *entry = &list->entries[i];
            if (machineRank(entry, cfg) != rank || (passedOver && passedOver[i]) || !mayBeTaken(entry, cfg)) continue;
            // The list is sorted by version alone: a native runtime of the
            // same version may come later.
            for (int j = i + 1; j < list->count && jreCompare(list->entries[j], *entry) == 0; j++) {
                // The rank of j needs no test: nativeGoesFirst holds only under the "any"
                // preference, where each runtime has rank 0. With an x64 entry at index 0 and an
                // ARM64 entry of equal version at index 1, the answer is 1.
                if (nativeGoesFirst(&list->entries[j], entry, cfg) && (!passedOver || !passedOver[j]) &&
                    mayBeTaken(&list->entries[j], cfg))
                    return j;
            }
            return i;
        }
    }
    return -1;
}

// Finds the one machine shared by all the runtimes in range when each was left out because of its
// machine. Two 32-bit runtimes under 64-bit only give JRE_MACHINE_X86. A mix of machines, a
// runtime that was allowed, or none in range gives JRE_MACHINE_UNKNOWN, and formatNoJreMessage
// then uses its general text.
int rangeHadOnlyMachine(const JreList *list, const LaunchConfig *cfg)
{
    int found = JRE_MACHINE_UNKNOWN;
    for (int i = 0; i < list->count; i++) {
        const JreEntry *entry = &list->entries[i];
        int exclusion = runtimeExclusion(entry, cfg);
        // Runtimes out of range or not bundled are skipped without spoiling the answer, because
        // another machine would not have made them usable.
        if (exclusion == RUNTIME_NOT_BUNDLED || !runtimeIsAdequate(entry->major, entry->minor, cfg)) continue;
        bool forMachine = exclusion == RUNTIME_CANNOT_RUN_HERE || exclusion == RUNTIME_BITNESS_REQUIRED;
        if (!forMachine || entry->machine == JRE_MACHINE_UNKNOWN || (found != JRE_MACHINE_UNKNOWN && entry->machine != found))
            return JRE_MACHINE_UNKNOWN;
        found = entry->machine;
    }
    return found;
}

namespace {

// The machine_* text of what was found, and of what is needed when every
// runtime within the range had that machine and was left out for it: what
// this Windows can start, or what the preference requires.
int foundMachineTextId(int found)
{
    // JRE_MACHINE_UNKNOWN would come out as 32-bit here, so callers must sort it out first, as
    // formatNoJreMessage does.
    if (found == JRE_MACHINE_ARM64) return TEXT_MACHINE_ARM64;
    return found == JRE_MACHINE_X64 ? TEXT_MACHINE_64 : TEXT_MACHINE_32;
}

int neededMachineTextId(const LaunchConfig *cfg, int found)
{
    JreEntry probe = {};
    probe.machine = found;
    if (runtimeExclusion(&probe, cfg) == RUNTIME_CANNOT_RUN_HERE)
        return cfg->windowsMachine == JRE_MACHINE_X86 ? TEXT_MACHINE_32 : TEXT_MACHINE_64_OR_32;
    if (cfg->rtpref == RUNTIME_PREF_ARM64_ONLY) return TEXT_MACHINE_ARM64;
    if (cfg->rtpref == RUNTIME_PREF_32_ONLY) return TEXT_MACHINE_32;
    // Under 64-bit only, ARM64 Windows accepts either kind, matching runtimeExclusion.
    return cfg->windowsMachine == JRE_MACHINE_ARM64 ? TEXT_MACHINE_ARM64_OR_64 : TEXT_MACHINE_64;
}

// The two versions as text: jmin, and jmax (empty without an upper bound).
struct VersionTexts {
    // 24 bytes hold the longest pair of 32-bit numbers: 11 characters each with the sign, the dot
    // and the terminator.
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
    // The arguments point into versions, which must therefore outlive the call that formats them.
    // An empty max does no harm, since without an upper bound the "at least" text is chosen.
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

// Builds the text from the nojre setting when there is one, otherwise from the user texts. Returns
// nonzero only when every part fitted; dest may hold a shortened message after a 0.
int formatNoJreMessage(char *dest, size_t capacity, const LaunchConfig *cfg, int foundMachine, int askToOpen)
{
    if (cfg->nojre[0] != '\0') {
        char range[256];
        formatVersionRange(range, sizeof range, cfg);
        // The template is appended, so dest has to be an empty string first.
        if (capacity > 0) dest[0] = '\0';
        int fit = appendExpandedTemplate(dest, capacity, cfg->nojre, range, strlen(range));
        // When the expansion fails, the setting is shown as written, with its placeholders
        // unexpanded; fit stays 0 to report it.
        if (!fit) textCopy(dest, capacity, cfg->nojre);
        // The address is added only when no question about opening it follows and the expanded
        // text does not already contain it.
        if (!askToOpen && cfg->nojreurl[0] != '\0' && !strstr(dest, cfg->nojreurl))
            fit &= textAppend(dest, capacity, "\r\n") && textAppend(dest, capacity, cfg->nojreurl);
        return fit;
    }
    char requirement[TEXT_CAPACITY];
    int fit = formatRequirement(requirement, sizeof requirement, cfg);
    const char *url = cfg->nojreurl[0] != '\0' ? cfg->nojreurl : JAVA_DOWNLOAD_ADDRESS;
    if (foundMachine == JRE_MACHINE_UNKNOWN) {
        const TextArg args[] = {{"requirement", requirement}, {"url", url}};
        // fit is combined bit by bit, so the text functions have to answer exactly 0 or 1.
        fit &= formatUserText(dest, capacity, TEXT_NO_JRE, args);
    } else {
        int found = foundMachineTextId(foundMachine);
        int needed = neededMachineTextId(cfg, foundMachine);
        // The bitness text has room for one number on each side, so ARM64 on either side, or a
        // need for "64-bit or 32-bit", goes to the machine text below. A 32-bit runtime found
        // where 64-bit is needed gives "32" and "64".
        if (found != TEXT_MACHINE_ARM64 && (needed == TEXT_MACHINE_32 || needed == TEXT_MACHINE_64)) {
            // Only 32-bit and 64-bit take part: the text of a bitness.
            const TextArg args[] = {{"requirement", requirement},
                                    {"url", url},
                                    {"found", found == TEXT_MACHINE_64 ? "64" : "32"},
                                    {"needed", needed == TEXT_MACHINE_64 ? "64" : "32"}};
            fit &= formatUserText(dest, capacity, TEXT_NO_JRE_BITNESS, args);
        } else {
            char foundText[TEXT_CAPACITY], neededText[TEXT_CAPACITY];
            formatUserText(foundText, sizeof foundText, found);
            formatUserText(neededText, sizeof neededText, needed);
            const TextArg args[] = {
                {"requirement", requirement}, {"url", url}, {"found", foundText}, {"needed", neededText}};
            fit &= formatUserText(dest, capacity, TEXT_NO_JRE_MACHINE, args);
        }
    }
    // The question is asked only for a configured address; the default one is shown in the text
    // without an offer to open it.
    if (cfg->nojreurl[0] != '\0' && askToOpen) {
        char question[TEXT_CAPACITY];
        formatUserText(question, sizeof question, TEXT_OPEN_PAGE);
        fit &= textAppend(dest, capacity, "\r\n\r\n") && textAppend(dest, capacity, question);
    }
    return fit;
}
