// The pure part of runtime selection: the version range test, the pick from
// the sorted list and the text of the "No JRE found" box.
#include <stdio.h>

#include "launcher/runtime_range.h"

#include "common/text.h"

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

int formatPassedOver(char *dest, size_t capacity, const JreEntry *entry, const LaunchConfig *cfg)
{
    if (capacity > 0) dest[0] = '\0';
    switch (runtimeFit(entry->major, entry->minor, cfg)) {
    case RUNTIME_BELOW_MINIMUM:
        return textFormat(dest, capacity, "Passed over JRE %s at %s: below the minimum %i.%i", entry->version,
                          entry->javawDir, cfg->jminMajor, cfg->jminMinor);
    case RUNTIME_ABOVE_MAXIMUM:
        return textFormat(dest, capacity, "Passed over JRE %s at %s: above the maximum %i.%i", entry->version,
                          entry->javawDir, cfg->jmaxMajor, cfg->jmaxMinor);
    default:
        return 0;
    }
}

int firstAdequateRuntime(const JreList *list, const LaunchConfig *cfg) { return nextAdequateRuntime(list, cfg, 0); }

int nextAdequateRuntime(const JreList *list, const LaunchConfig *cfg, int start)
{
    for (int i = start < 0 ? 0 : start; i < list->count; i++) {
        if (runtimeIsAdequate(list->entries[i].major, list->entries[i].minor, cfg)) return i;
    }
    return -1;
}

int formatRequirement(char *dest, size_t capacity, const LaunchConfig *cfg)
{
    int fit = textFormat(dest, capacity, "%s", cfg->name);
    if (cfg->jmaxMajor == -1) {
        fit &= textAppendFormat(dest, capacity, " requires a JRE version of at least %i.%i",
                                cfg->jminMajor, cfg->jminMinor);
    } else {
        fit &= textAppendFormat(dest, capacity, " requires a JRE version between %i.%i and %i.%i",
                                cfg->jminMajor, cfg->jminMinor, cfg->jmaxMajor, cfg->jmaxMinor);
    }
    return fit;
}

int formatNoJreMessage(char *dest, size_t capacity, const LaunchConfig *cfg)
{
    int fit = formatRequirement(dest, capacity, cfg);
    fit &= textAppend(dest, capacity,
                      ",\r\nbut this was not found on your system.\r\nPlease download it here: \r\n");
    fit &= textAppend(dest, capacity, JAVA_DOWNLOAD_ADDRESS);
    return fit;
}
