#!/usr/bin/env python3
"""Packing a 50 MB JAR into a launcher, against copying the same file.

    QUILL_BUILD=... /usr/bin/python3 bench/pack/run.py [--runs N] [--mb M]

Times (median of N runs, wall clock) the native packer called directly, the
tools/quill-pack front (a shell script), and `cp` of the JAR; prints
the packer's peak memory. Files live in $QUILL_BUILD/bench-pack."""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("QUILL_BUILD", ROOT / "build"))


def timed(argv, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times), min(times), max(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--mb", type=int, default=50)
    options = parser.parse_args()

    work = BUILD / "bench-pack"
    work.mkdir(parents=True, exist_ok=True)
    jar = work / "app.jar"
    if not jar.exists() or jar.stat().st_size != options.mb * 1024 * 1024:
        with open(jar, "wb") as f:
            for _ in range(options.mb):
                f.write(os.urandom(1024 * 1024))
    template = BUILD / "win" / "quill-template.exe"
    packer = BUILD / "native" / "quill-pack-native"
    # Through the front once, so that it builds the packer if needed.
    front = [str(ROOT / "tools" / "quill-pack"), "--out", str(work / "front.exe"), "--example", "127.0.0.9",
             "--jar", str(jar)]
    subprocess.run(front, check=True)
    direct = [str(packer), "--template", str(template), "--default-icon", str(ROOT / "resources" / "quill.ico"),
              "--out", str(work / "direct.exe"), "--example", "127.0.0.9", "--jar", str(jar)]
    copy = ["cp", str(jar), str(work / "copy.jar")]

    small = work / "small.jar"
    small.write_bytes(os.urandom(300 * 1024))
    small_direct = [a if a != str(jar) else str(small) for a in direct]
    small_front = [a if a != str(jar) else str(small) for a in front]

    rows = [("cp of the JAR", timed(copy, options.runs)),
            ("quill-pack-native", timed(direct, options.runs)),
            ("tools/quill-pack", timed(front, options.runs))]
    peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    packed_size = (work / "direct.exe").stat().st_size
    small_rows = [("quill-pack-native", timed(small_direct, options.runs)),
                  ("tools/quill-pack", timed(small_front, options.runs))]
    print("JAR %d MiB, %d runs, output %d bytes" % (options.mb, options.runs, packed_size))
    for name, (median, low, high) in rows:
        print("  %-20s median %7.1f ms  (min %.1f, max %.1f)" % (name, median * 1000, low * 1000, high * 1000))
    print("  largest child peak memory: %.0f MiB" % (peak_kb / 1024))
    print("JAR 300 KiB, %d runs" % options.runs)
    for name, (median, low, high) in small_rows:
        print("  %-20s median %7.1f ms  (min %.1f, max %.1f)" % (name, median * 1000, low * 1000, high * 1000))
    for name in ("front.exe", "direct.exe", "copy.jar", "small.jar"):
        (work / name).unlink()


if __name__ == "__main__":
    sys.exit(main())
