#!/usr/bin/env python3
"""The launcher against starting the same real javaw.exe -jar directly, in one
64-bit prefix, with the real Java runtime (scripts/real-java.sh) and the test
application of tests/fixtures/realapp. Whole processes, as a user starts
them: from the start to the program's first output line (read where each one
writes it: the launcher's log, or the file the direct start's standard output
goes to) and to the process's end. Runs are interleaved (launcher, direct,
direct, launcher, ...) so that a change in the machine's load meets both;
medians are printed.

The launcher finds the runtime as rtdir beside it (its whole search still
runs: registry, PATH and the variables), extracts the JAR to a run folder of
its own, starts javaw.exe and relays its output into its log."""
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402
from real_java_support import build_app_jar, fetch_real_java, template  # noqa: E402

PAIRS = 11
FIRST_LINE = b"REALAPP mode=args"
POLL_SECONDS = 0.002


def timed_start(prefix, args, cwd, output_file):
    """(seconds to the first output line in output_file, seconds to the end)."""
    if output_file.exists():
        output_file.unlink()
    scratch = cwd / "stdout.txt"
    started = time.perf_counter()
    proc = subprocess.Popen(["wine"] + [str(a) for a in args], env=prefix.env(), cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=open(scratch, "wb"), stderr=subprocess.DEVNULL)
    first = None
    while proc.poll() is None or first is None:
        if first is None and output_file.exists() and FIRST_LINE in output_file.read_bytes():
            first = time.perf_counter() - started
        if proc.poll() is not None and first is None:
            # Ended: the line is there or never will be.
            if FIRST_LINE not in (output_file.read_bytes() if output_file.exists() else b""):
                raise RuntimeError("no first line from %s" % args)
            first = time.perf_counter() - started
        time.sleep(POLL_SECONDS)
    ended = time.perf_counter() - started
    if proc.returncode != 0:
        raise RuntimeError("%s ended with %d" % (args, proc.returncode))
    return first, ended


def main():
    real = fetch_real_java()
    prefix = harness.WinePrefix(harness.BUILD / "bench" / "prefix").ensure()
    try:
        folder = prefix.drive_c / "bench-real-java"
        folder.mkdir(parents=True, exist_ok=True)
        jar = build_app_jar(folder)
        real.install(prefix, prefix.c_path(folder) + "\\runtime")
        exe = harness.pack(folder / "RealApp.exe", jar=jar, example_host="",
                           strings={3: template("args"), 18: "runtime"})
        javaw = prefix.c_path(folder) + "\\runtime\\bin\\javaw.exe"
        direct_args = [javaw, "-Drealapp.mode=args", "-jar", prefix.c_path(jar)]
        runs = {"launcher": [], "direct": []}
        starts = {"launcher": ([exe], folder / "quill_log.txt"), "direct": (direct_args, folder / "stdout.txt")}
        # One of each first, unmeasured: the prefix's first JVM start reads
        # the runtime's files from disk.
        for name in ("launcher", "direct"):
            timed_start(prefix, starts[name][0], folder, starts[name][1])
        for i in range(PAIRS):
            order = ("launcher", "direct") if i % 2 == 0 else ("direct", "launcher")
            for name in order:
                args, output = starts[name]
                runs[name].append(timed_start(prefix, args, folder, output))
        print("real Java %s, javaw.exe -jar, median of %d interleaved runs each:" % (real.version, PAIRS))
        medians = {}
        for name in ("launcher", "direct"):
            firsts = [r[0] for r in runs[name]]
            ends = [r[1] for r in runs[name]]
            medians[name] = (statistics.median(firsts), statistics.median(ends))
            print("  %-8s to the first output line %7.1f ms, to the end %7.1f ms" %
                  (name, medians[name][0] * 1000, medians[name][1] * 1000))
        print("  ratio    to the first output line %7.3f,    to the end %7.3f" %
              (medians["launcher"][0] / medians["direct"][0], medians["launcher"][1] / medians["direct"][1]))
    finally:
        prefix.close()


if __name__ == "__main__":
    main()
