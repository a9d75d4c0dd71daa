"""Free disk space for the tests' Wine prefixes, checked before any is made.

On a full disk Wine fails in ways that look like the tests' own failures (a
worker's Xvfb dies, unrelated unit tests fail), so the run stops first and
says why. Used by scripts/test.sh for the whole run and by the harness for
each prefix it makes:

    python3 space_check.py BUILD_FOLDER WORKERS

exits 1 with the reason when the prefixes not made yet would not fit."""
import shutil
import sys
from pathlib import Path

GB = 1024 ** 3
# What a fresh prefix takes, with some room for what the tests put in it.
PREFIX_BYTES = {"win64": int(1.5 * GB), "win32": int(0.8 * GB)}
# The tests' own files beside the prefixes (archives, logs, screenshots).
SCRATCH_BYTES = GB // 2


class NoSpaceLeft(RuntimeError):
    pass


def nearest_existing(folder):
    folder = Path(folder).resolve()
    while not folder.exists():
        folder = folder.parent
    return folder


def require(folder, needed, what):
    """Raises NoSpaceLeft unless the file system of folder has needed bytes free."""
    free = shutil.disk_usage(nearest_existing(folder)).free
    if free < needed:
        raise NoSpaceLeft("No space left for the tests: %.1f GB free on %s, and %s need about %.1f GB. Free some "
                          "space (old build folders, Wine prefixes below build/e2e) or run fewer end-to-end workers "
                          "(QUILL_TEST_WORKERS)." % (free / GB, nearest_existing(folder), what, needed / GB))


def run_needs(build, workers):
    """The bytes the prefixes of a whole run need that are not made yet: the
    unit tests' prefix and each worker's 64-bit and 32-bit ones."""
    build = Path(build)
    needed = SCRATCH_BYTES
    if not (build / "unit-prefix" / "system.reg").exists():
        needed += PREFIX_BYTES["win64"]
    for worker in range(workers):
        for arch in ("win64", "win32"):
            if not (build / "e2e" / ("prefix%s-gw%d" % (arch[3:], worker)) / "system.reg").exists():
                needed += PREFIX_BYTES[arch]
    return needed


def main(argv):
    build, workers = argv[1], int(argv[2])
    try:
        require(build, run_needs(build, workers), "the unit tests' prefix and %d workers' prefixes" % workers)
    except NoSpaceLeft as reason:
        print(reason, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
