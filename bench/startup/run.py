#!/usr/bin/env python3
"""Start-up-to-exit time of a launcher with the example settings and no
runtime work, against a minimal Windows program in the same prefix. Median of
several runs.

The launcher is started in installer mode: the example settings name no
archive digest, so it ends right after start-up, the settings and the
required-file check ("nothing is installed", exit status 1), without any
window, search or download."""
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402

RUNS = 15


def median_seconds(prefix, exe, args, cwd):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        result = prefix.run([exe] + args, cwd=cwd, stdout_path=cwd / "stdout.txt")
        times.append(time.perf_counter() - start)
        assert result.returncode in (0, 1), result
    return statistics.median(times)


def main():
    prefix = harness.WinePrefix(harness.BUILD / "bench" / "prefix").ensure()
    try:
        folder = prefix.drive_c / "bench-startup"
        folder.mkdir(parents=True, exist_ok=True)
        exe = harness.pack(folder / "Numo.exe", example_host="127.0.0.1")
        minimal = harness.WIN_BUILD / "bench" / "minimal.exe"
        launcher = median_seconds(prefix, exe, ["_installJRE_", "C:\\bench-startup\\rt\\"], folder)
        baseline = median_seconds(prefix, minimal, [], folder)
        print("start-up to exit, median of %d runs:" % RUNS)
        print("  launcher (example settings, no runtime work): %.1f ms" % (launcher * 1000))
        print("  minimal Windows program:                      %.1f ms" % (baseline * 1000))
        print("  ratio: %.2f" % (launcher / baseline))
    finally:
        prefix.close()


if __name__ == "__main__":
    main()
