#!/usr/bin/python3
"""Launch benchmarks, run under Wine in a prefix of their own:

1. overhead: a packed launcher (registry runtime, 1 MB JAR) against starting
   the same stand-in runtime directly with the same JAR; ratio of medians.
   Where the difference goes: a program that only starts and ends (what one
   more process costs), one that also opens a registry key (what importing
   advapi32 adds), and a bare launcher that starts the same command, copies
   its output and waits for it (the floor of any launcher that is a program
   of its own); the packed launcher less the bare one is its own work. With
   --compare-template FILE a launcher packed from another template (an older
   build, say) is timed in the same rounds.
2. extraction: a launcher carrying a 50 MB JAR against the same launcher with
   temp empty (which loads the same image but extracts nothing): the difference
   is writing and deleting the file; against CopyFileA of the same 50 MB file in
   the same prefix. A launcher with a 1 KB JAR shows what the larger image
   costs to load. The same extraction is also timed inside one process by
   bench/launch/extract_bench.exe (the launcher's extractAndRun with and
   without temp, against CopyFileA), which keeps the noise of starting
   processes out of the difference.
3. relay: a launcher whose Java program prints 100 MB against a bare loop that
   reads the same program's pipe in 4096-byte reads and keeps nothing.

Every run is timed from inside the prefix by bench/launch_bench.exe (starting
Wine itself from Linux is not counted): a program's run lasts from its start to
the end of its process, except for the bare loop, which lasts until its pipe
closes. Usage:

    QUILL_BUILD=/work/main/build-<name> /usr/bin/python3 bench/launch/run.py [--repeat N]
        [--compare-template FILE] [--parts 1,2,3]
"""
import argparse
import os
import re
import shutil
import statistics
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tests" / "e2e"))

import harness  # noqa: E402
from launch_support import make_jar  # noqa: E402

DRIVER = harness.WIN_BUILD / "bench" / "launch_bench.exe"
EMPTY_PROGRAM = harness.WIN_BUILD / "bench" / "empty_program.exe"
REGISTRY_PROGRAM = harness.WIN_BUILD / "bench" / "registry_program.exe"
BARE_LAUNCH = harness.WIN_BUILD / "bench" / "bare_launch.exe"
EXTRACT_BENCH = harness.WIN_BUILD / "bench" / "extract_bench.exe"
JRE_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8"


def timed(prefix, *args):
    result = prefix.run([DRIVER] + list(args), cwd=prefix.drive_c / "bench", timeout=3600)
    times = []
    for line in result.stdout.decode("cp1252").splitlines():
        if line.startswith("ms="):
            times.append(float(line.split()[0][3:]))
    if result.returncode != 0 or not times:
        raise RuntimeError("launch_bench %r failed: %r" % (args, result))
    return times


def describe(name, times):
    print("  %-44s median %9.1f ms  (min %.1f, max %.1f, n=%d)" % (
        name, statistics.median(times), min(times), max(times), len(times)))
    return statistics.median(times)


def use_runtime(prefix, home, **settings):
    harness.install_standin(prefix, home, **settings)
    prefix.reg_add(JRE_KEY, "JavaHome", home, view=64)
    return home + "\\bin\\javaw.exe"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=21)
    parser.add_argument("--compare-template", type=Path, help="also time a launcher packed from this template")
    parser.add_argument("--parts", default="1,2,3", help="which of the three measurements to run")
    options = parser.parse_args()
    parts = {int(part) for part in options.parts.split(",")}
    repeat = options.repeat

    # A display keeps Wine's desktop process alive between runs, as the desktop
    # is on Windows; without one Wine starts and ends it around every GUI run.
    display = harness.Display().start()
    prefix = harness.WinePrefix(harness.BUILD / "bench-launch" / "prefix64", "win64")
    prefix.display = display.name
    prefix.ensure()
    try:
        prefix.clean_runtime_state()
        work = prefix.drive_c / "bench"
        if work.exists():
            shutil.rmtree(work)
        work.mkdir(parents=True)

        if 1 in parts:
            overhead(prefix, work, repeat, options)
        if 2 in parts:
            extraction(prefix, work, repeat)
        if 3 in parts:
            relay(prefix, work, repeat)
    finally:
        prefix.close()
        display.stop()


def overhead(prefix, work, repeat, options):
    print("1. launcher overhead (registry runtime, 1 MB JAR)")
    javaw = use_runtime(prefix, "C:\\bench\\jre")
    jar1m = make_jar(work / "app1m.jar", payload_bytes=1024 * 1024)
    harness.pack(work / "Over.exe", jar=jar1m, example_host="")
    for program in (EMPTY_PROGRAM, REGISTRY_PROGRAM, BARE_LAUNCH):
        shutil.copyfile(program, work / program.name)
    command = '"%s" -jar "C:\\bench\\app1m.jar"' % javaw
    cases = [
        ("direct", "stand-in started directly", command),
        ("empty", "a program that only starts and ends", '"C:\\bench\\empty_program.exe"'),
        ("registry", "the same, opening one registry key", '"C:\\bench\\registry_program.exe"'),
        ("bare", "bare launcher running the same command",
         '"C:\\bench\\bare_launch.exe" "%s"' % command.replace('"', '\\"')),
        ("launcher", "packed launcher", '"C:\\bench\\Over.exe"'),
    ]
    if options.compare_template:
        (work / "compare").mkdir()
        harness.pack(work / "compare" / "Over.exe", jar=jar1m, example_host="",
                     extra_args=["--template", str(options.compare_template)])
        cases.append(("compare", "packed from %s" % options.compare_template.name,
                      '"C:\\bench\\compare\\Over.exe"'))
    # Interleaved rounds, so that a busy moment of the machine falls on every case alike.
    times = {}
    rounds = 3
    for _ in range(rounds):
        for key, _, line in cases:
            times.setdefault(key, []).extend(timed(prefix, "wait", str(max(1, repeat // rounds)), line))
    median = {key: describe(title, times[key]) for key, title, _ in cases}
    direct, bare, through = median["direct"], median["bare"], median["launcher"]
    print("  ratio of medians: %.2f (launcher %.1f ms over direct)" % (through / direct, through - direct))
    print("  bare launcher / direct: %.2f (%.1f ms over direct: one more process, its pipe and wait)" % (
        bare / direct, bare - direct))
    print("  packed launcher / bare launcher: %.2f (%.1f ms: advapi32, settings, search, extraction, log)" % (
        through / bare, through - bare))
    print("  advapi32's part: %.1f ms (registry program less empty program)" % (
        median["registry"] - median["empty"]))
    if options.compare_template:
        print("  launcher from %s / direct: %.2f" % (options.compare_template.name, median["compare"] / direct))


def extraction(prefix, work, repeat):
    print("2. extraction of a 50 MB JAR")
    # -cp keeps the stand-in from reading and hashing the JAR.
    use_runtime(prefix, "C:\\bench\\jre", run_silent=1)
    jar50 = make_jar(work / "app50m.jar", payload_bytes=50 * 1024 * 1024)
    small = make_jar(work / "app1k.jar", payload_bytes=1024)
    harness.pack(work / "Big.exe", jar=jar50, example_host="", strings={3: '-cp "%s"'})
    harness.pack(work / "Small.exe", jar=small, example_host="", strings={3: '-cp "%s"'})
    # The same 50 MB resource with temp empty: the larger image is loaded,
    # nothing is extracted (the packer refuses %s without temp unless told).
    harness.pack(work / "BigNoEx.exe", jar=jar50, example_host="", strings={3: '-cp "%s"', 13: ""},
                 extra_args=("--unchecked",))
    cases = [
        ("big", "launcher with 50 MB JAR", ["wait", '"C:\\bench\\Big.exe"']),
        ("unextracted", "launcher with 50 MB JAR, nothing extracted", ["wait", '"C:\\bench\\BigNoEx.exe"']),
        ("tiny", "launcher with 1 KB JAR", ["wait", '"C:\\bench\\Small.exe"']),
        ("copy", "CopyFileA of the 50 MB JAR", ["copy", "C:\\bench\\app50m.jar", "C:\\bench\\copy.jar"]),
    ]
    # One run of each case per round: the extraction is the difference of two
    # launcher runs a few tens of milliseconds apart, and single runs spread
    # by more than that with the machine's load. The runs of one round are
    # taken within a second, so the median of the rounds' own differences is
    # decided by the extraction, not by which case a busy stretch fell on.
    times = {}
    for _ in range(repeat):
        for key, _, args in cases:
            times.setdefault(key, []).extend(timed(prefix, args[0], "1", *args[1:]))
    median = {key: describe(title, times[key]) for key, title, _ in cases}
    big, unextracted, tiny, copy = median["big"], median["unextracted"], median["tiny"], median["copy"]
    print("  50 MB against 1 KB JAR: %.1f ms, of which loading the larger image %.1f ms" % (
        big - tiny, unextracted - tiny))
    print("  extraction (write + delete), difference of medians = %.1f ms, %.2f x the copy" % (
        big - unextracted, (big - unextracted) / copy))
    paired = [b - u for b, u in zip(times["big"], times["unextracted"])]
    per_round = [(b - u) / c for b, u, c in zip(times["big"], times["unextracted"], times["copy"])]
    print("  extraction, median of the rounds' differences = %.1f ms, %.2f x the copy "
          "(median of the rounds' ratios %.2f)" % (
              statistics.median(paired), statistics.median(paired) / copy, statistics.median(per_round)))

    # The same extraction timed inside one process (bench/launch/extract_bench.cpp):
    # the launcher's extractAndRun with and without temp, and CopyFileA, in
    # rounds a few milliseconds apart, with no process start in any time.
    harness.pack(work / "ExtractBench.exe", jar=jar50, example_host="", strings={3: '-cp "%s"'},
                 extra_args=("--template", str(EXTRACT_BENCH)))
    result = prefix.run([work / "ExtractBench.exe", str(repeat), "C:\\bench\\app50m.jar"], cwd=work, timeout=3600)
    rounds = [tuple(float(value) for value in match) for match in re.findall(
        r"extract=([\d.]+) plain=([\d.]+) copy=([\d.]+) copydelete=([\d.]+)", result.stderr.decode("cp1252"))]
    if result.returncode != 0 or len(rounds) != repeat:
        raise RuntimeError("extract_bench failed: %r" % (result,))
    extract, plain, copied, copy_delete = (statistics.median(column) for column in zip(*rounds))
    print("  in one process, median of %d rounds: extractAndRun with the 50 MB JAR %.1f ms, with nothing "
          "extracted %.1f ms, CopyFileA %.1f ms (with deleting the copy %.1f ms)" % (
              repeat, extract, plain, copied, copy_delete))
    print("  extraction in one process: %.1f ms, %.2f x the copy (median of the rounds' ratios %.2f)" % (
        extract - plain, (extract - plain) / copied,
        statistics.median((e - p) / c for e, p, c, _ in rounds)))


def relay(prefix, work, repeat):
    print("3. relay of 100 MB")
    small = make_jar(work / "app1k.jar", payload_bytes=1024)
    relay_repeat = max(3, repeat // 4)
    javaw = use_runtime(prefix, "C:\\bench\\jre", run_silent=1, run_output_bytes=100 * 1024 * 1024)
    harness.pack(work / "Relay.exe", jar=small, example_host="", strings={3: '-cp "%s"'})
    bare = describe("bare 4096-byte read loop", timed(
        prefix, "run", str(relay_repeat), '"%s" -cp x' % javaw))
    relay = describe("launcher relaying into its log", timed(
        prefix, "wait", str(relay_repeat), '"C:\\bench\\Relay.exe"'))
    log = work / "quill_log.txt"
    print("  log size %d bytes; ratio of medians %.2f; launcher %.0f MB/s, bare loop %.0f MB/s" % (
        log.stat().st_size, relay / bare, 100 * 1000 / relay, 100 * 1000 / bare))


if __name__ == "__main__":
    main()
