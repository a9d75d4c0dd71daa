// The pure part of runtime selection: the version range test, the runtime
// preference (bundled only, 64-bit first, one machine only), the pick from the
// sorted list and the texts that state the application's requirement.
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

// The bin folder of the bundled runtime: exeDir (which ends with its
// separator), rtdir without one trailing separator, then "\bin". 0 when it
// does not fit capacity bytes; dest is then empty.
int formBundledFolder(char *dest, size_t capacity, const char *exeDir, const char *rtdir);

enum RuntimeExclusion {
    RUNTIME_ALLOWED = 0,
    RUNTIME_NOT_BUNDLED,       // rtpref bundled, and this is an installed runtime
    RUNTIME_CANNOT_RUN_HERE,   // 64-bit on 32-bit Windows, or ARM64 on Windows that is not ARM64
    RUNTIME_BITNESS_REQUIRED,  // rtpref 64, 32 or arm64, and this one has another or no known machine
};

// Whether the runtime preference (and the machine of this Windows) leaves the
// entry out whatever its version. On ARM64 Windows "64" takes ARM64 and
// 64-bit runtimes; elsewhere an ARM64 runtime never runs.
int runtimeExclusion(const JreEntry *entry, const LaunchConfig *cfg);

// Index of the entry selection takes from list (sorted highest version
// first), or -1. Among the entries within the range that the preference
// allows and that are not passed over already (passedOver, when given, holds
// a byte per entry: nonzero for one found unfit to run, such as a runtime
// without java.exe in the console launcher): the bundled runtime; else,
// under 64/32, the first ARM64 one (on ARM64 Windows), the first 64-bit one,
// the first 32-bit one, the first of unknown bitness; under 64 on ARM64
// Windows the first ARM64 one, then the first 64-bit one; else simply the
// first (the highest), and under any on ARM64 Windows an ARM64 one of that
// same version before the others.
int firstAdequateRuntime(const JreList *list, const LaunchConfig *cfg, const unsigned char *passedOver = nullptr);

// Index of the first entry within the range from index start on, or -1.
int nextAdequateRuntime(const JreList *list, const LaunchConfig *cfg, int start);

// Why selection passes over an entry, for the log: "Passed over JRE 1.7.0_80
// at C:\jre7\bin: below the minimum 1.8" (or "above the maximum 17.0", "not
// the bundled runtime", "64-bit, but this Windows is 32-bit", "ARM64, but
// this Windows is x64", "32-bit, but 64-bit is required"; for one that could
// be taken, "the bundled runtime comes first" when taken is the bundled one,
// under 64/32 "32-bit, and 64-bit ones come first" (on ARM64 Windows "64-bit,
// and ARM64 ones come first"), or under any on ARM64 Windows "64-bit, and an
// ARM64 one of the same version comes first"). taken is the entry selection
// takes, or null.
// withoutJava is nonzero for an entry the console launcher passed over for
// lacking the java.exe it runs ("it has no java.exe"). 0 when the entry would
// be taken (dest is then empty) or the text had to be cut.
int formatPassedOver(char *dest, size_t capacity, const JreEntry *entry, const LaunchConfig *cfg,
                     const JreEntry *taken = nullptr, int withoutJava = 0);

// When selection took nothing and the runtimes within the range were all left
// out for their machine, all of one known machine: that JreMachine.
// JRE_MACHINE_UNKNOWN otherwise (no runtime within the range, or some of
// unknown or mixed machines, or one that could be taken).
int rangeHadOnlyMachine(const JreList *list, const LaunchConfig *cfg);

// The versions the application accepts, as its requirement states them:
// "at least 1.8", or "between 1.8 and 11.0" when jmax is set. 0 when cut.
int formatVersionRange(char *dest, size_t capacity, const LaunchConfig *cfg);

// The application's name and the versions it needs ("Numo requires a JRE
// version of at least 1.8", or "between 1.8 and 11.0" when jmax is set), the
// start of both the "No JRE found" text and the download question. 0 when it
// had to be cut.
int formatRequirement(char *dest, size_t capacity, const LaunchConfig *cfg);

// Room for the "No JRE found" text that always holds string 20 with every
// "%s" (two characters) replaced by the longest range (59 characters).
enum { NO_JRE_MESSAGE_CAPACITY = 32768 };

// The text of the "No JRE found" box into dest. With string 20 set, that text
// with each "%s" replaced by the range (formatVersionRange) and each "%%" by
// one percent sign, every other character as it stands (it is never used as a
// print format); when that does not fit, the text as written, cut. Otherwise the requirement, the line saying it
// was not found (or, with a foundMachine from rangeHadOnlyMachine, that only
// a runtime of that machine was found and which one is needed), and
// the address to download it from: string 21 when set, followed by the
// question whether to open it, else the public download page. 0 when it had
// to be cut.
// With askToOpen 0 (the console launcher, where no box can be answered) the
// question is left out, and string 21 follows the publisher's own text on a
// line of its own unless that text holds it already.
int formatNoJreMessage(char *dest, size_t capacity, const LaunchConfig *cfg, int foundMachine = JRE_MACHINE_UNKNOWN, int askToOpen = 1);
