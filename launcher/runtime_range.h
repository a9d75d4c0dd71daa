// The pure part of runtime selection: the version range test, the pick from
// the sorted list and the texts that state the application's requirement.
#pragma once

#include <stddef.h>

#include "discovery/inventory.h"
#include "launcher/config.h"

// Where the "No JRE found" box sends the user.
extern const char JAVA_DOWNLOAD_ADDRESS[];

enum RuntimeFit {
    RUNTIME_FITS = 0,
    RUNTIME_BELOW_MINIMUM,  // below jmin
    RUNTIME_ABOVE_MAXIMUM,  // above jmax
};

// Where major.minor lies against [jmin, jmax], both bounds inclusive; a jmax
// major of -1 means no upper bound (a jmax minor of -1 is an ordinary bound).
int runtimeFit(int major, int minor, const LaunchConfig *cfg);

// 1 when major.minor lies within [jmin, jmax] (runtimeFit gives RUNTIME_FITS).
int runtimeIsAdequate(int major, int minor, const LaunchConfig *cfg);

// Index of the first adequate entry of list (sorted highest version first,
// so the highest adequate one), or -1.
int firstAdequateRuntime(const JreList *list, const LaunchConfig *cfg);

// Why selection passes over an entry that does not fit, for the log:
// "Passed over JRE 1.7.0_80 at C:\jre7\bin: below the minimum 1.8" (or
// "above the maximum 17.0"). 0 when the entry fits (dest is then empty) or
// the text had to be cut.
int formatPassedOver(char *dest, size_t capacity, const JreEntry *entry, const LaunchConfig *cfg);

// Index of the first adequate entry from index start on, or -1.
int nextAdequateRuntime(const JreList *list, const LaunchConfig *cfg, int start);

// The application's name and the versions it needs ("Numo requires a JRE
// version of at least 1.8", or "between 1.8 and 11.0" when jmax is set), the
// start of both the "No JRE found" text and the download question. 0 when it
// had to be cut.
int formatRequirement(char *dest, size_t capacity, const LaunchConfig *cfg);

// The text of the "No JRE found" box into dest. 0 when it had to be cut.
int formatNoJreMessage(char *dest, size_t capacity, const LaunchConfig *cfg);
