#!/usr/bin/env python3
"""Unpacking a runtime-sized archive: the machine's JDK copied under jre/ and
zipped by Info-ZIP (folder entries included).

1. Natively: the ZIP reader's extraction ($QUILL_BUILD/native/bench/
   zip_extract_native) against Info-ZIP `unzip -q` on the same archive; wall
   time of each whole process, median of RUNS runs after one warm-up each,
   runs of the two interleaved, a fresh output folder every time.
   The reader runs with the installer's pool size (the processor count, at
   most 8) and, for comparison, with one thread.
2. Under Wine, in one prefix: uzStart/uzRun (tests/fixtures/uzdriver, from
   uzStart to the final event) against a bare loop of the reader doing the
   same extraction ($QUILL_BUILD/win/bench/bare_unzip), each timed inside the
   program; median of RUNS runs after a warm-up. With --old-uzdriver EXE (the
   uzdriver fixture of an earlier build), that build's uzRun runs in the same
   rounds. The uzdriver's peak working set (the archive in memory included)
   is printed too.

Usage: QUILL_BUILD=build python3 bench/unpack/run.py [--old-uzdriver EXE] [JDK folder]"""
import os
import shutil
import statistics
import subprocess
import sys
import time
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402

RUNS = 7
ARGS = sys.argv[1:]
OLD_UZDRIVER = None
if ARGS[:1] == ["--old-uzdriver"]:
    OLD_UZDRIVER, ARGS = Path(ARGS[1]), ARGS[2:]
JDK = Path(ARGS[0] if ARGS else "/usr/lib/jvm/java-17-openjdk-amd64")
WORK = harness.BUILD / "bench" / "unpack"
NATIVE_EXTRACT = harness.BUILD / "native" / "bench" / "zip_extract_native"
BARE = harness.WIN_BUILD / "bench" / "bare_unzip.exe"
UZDRIVER = harness.FIXTURES / "uzdriver.exe"


def make_archive():
    archive = WORK / "jdk-jre-javaw.zip"
    if archive.exists():
        return archive
    source = WORK / "source"
    if source.exists():
        shutil.rmtree(source)
    # Links are followed (a runtime archive holds plain files); links to
    # nothing (the JDK's src.zip) are left out.
    shutil.copytree(JDK, source / "jre", symlinks=False, ignore_dangling_symlinks=True)
    # The unpacker takes only an archive with a Windows runtime in it: the
    # Linux launcher stands in for javaw.exe (its bytes do not matter here).
    shutil.copyfile(source / "jre" / "bin" / "java", source / "jre" / "bin" / "javaw.exe")
    subprocess.run(["zip", "-q", "-r", str(archive), "jre"], cwd=source, check=True)
    shutil.rmtree(source)
    return archive


def describe(archive):
    entries = zipfile.ZipFile(archive).infolist()
    files = [e for e in entries if not e.is_dir()]
    unpacked = sum(e.file_size for e in files)
    return len(entries), len(files), unpacked


def timed(command, out):
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def native(archive):
    out = WORK / "out"
    reader = [str(NATIVE_EXTRACT), str(archive), str(out)]
    single = reader + ["1"]
    unzip = ["unzip", "-q", "-o", str(archive), "-d", str(out)]
    for command in (reader, single, unzip):
        timed(command, out)
    reader_times, single_times, unzip_times = [], [], []
    for _ in range(RUNS):
        reader_times.append(timed(reader, out))
        single_times.append(timed(single, out))
        unzip_times.append(timed(unzip, out))
    shutil.rmtree(out)
    return statistics.median(reader_times), statistics.median(single_times), statistics.median(unzip_times)


PEAKS = []


def wine_run(prefix, exe, archive, out_unix, out_windows, marker):
    if out_unix.exists():
        shutil.rmtree(out_unix)
    result = prefix.run([exe, harness.WinePrefix.windows_path(archive), out_windows], timeout=900,
                        stdout_path=WORK / "wine-stdout.txt")
    assert result.returncode == 0, result
    lines = result.stdout.decode("cp1252", "replace").splitlines()
    for line in lines:
        if line.startswith("UZDRIVER MEMORY peak_working_set="):
            PEAKS.append(int(line.split("=")[1]))
    for line in lines:
        if line.startswith(marker):
            return float(line.split()[-1]) / 1000
    raise AssertionError("no %r line: %r" % (marker, result))


def wine(archive):
    prefix = harness.WinePrefix(harness.BUILD / "bench" / "prefix").ensure()
    try:
        out_unix = prefix.drive_c / "bench-unpack" / "out"
        out_windows = "C:\\bench-unpack\\out"
        out_unix.parent.mkdir(parents=True, exist_ok=True)
        uz = lambda: wine_run(prefix, UZDRIVER, archive, out_unix, out_windows, "UZDRIVER MS")
        bare = lambda: wine_run(prefix, BARE, archive, out_unix, out_windows, "BARE MS")
        old = lambda: wine_run(prefix, OLD_UZDRIVER, archive, out_unix, out_windows, "UZDRIVER MS")
        uz()
        bare()
        if OLD_UZDRIVER:
            old()
        uz_times, bare_times, old_times = [], [], []
        for _ in range(RUNS):
            uz_times.append(uz())
            bare_times.append(bare())
            if OLD_UZDRIVER:
                old_times.append(old())
        shutil.rmtree(out_unix)
        return (statistics.median(uz_times), statistics.median(bare_times),
                statistics.median(old_times) if old_times else None)
    finally:
        prefix.close()


def main():
    WORK.mkdir(parents=True, exist_ok=True)
    archive = make_archive()
    entries, files, unpacked = describe(archive)
    print("archive: %s, %.1f MB, %d entries (%d files), %.1f MB unpacked"
          % (archive.name, archive.stat().st_size / 1e6, entries, files, unpacked / 1e6))
    reader, single, unzip = native(archive)
    print("native, median of %d runs (whole process), %d processors:" % (RUNS, os.cpu_count()))
    print("  ZIP reader, pool (zip_extract_native):  %.0f ms" % (reader * 1000))
    print("  ZIP reader, one thread:                 %.0f ms" % (single * 1000))
    print("  Info-ZIP unzip -q:                      %.0f ms" % (unzip * 1000))
    print("  ratio reader pool / unzip: %.2f (one thread: %.2f)" % (reader / unzip, single / unzip))
    uz, bare, old = wine(archive)
    print("Wine, median of %d runs (extraction inside the program):" % RUNS)
    print("  uzStart/uzRun (uzdriver):        %.0f ms" % (uz * 1000))
    print("  bare reader loop (bare_unzip):   %.0f ms" % (bare * 1000))
    print("  ratio uzRun / bare loop: %.2f" % (uz / bare))
    if old is not None:
        print("  earlier build's uzRun (%s): %.0f ms" % (OLD_UZDRIVER, old * 1000))
        print("  ratio uzRun / earlier build: %.2f" % (uz / old))
    if PEAKS:
        print("uzdriver peak working set: %d bytes (archive %d bytes in memory)"
              % (max(PEAKS), archive.stat().st_size))


if __name__ == "__main__":
    main()
