#!/usr/bin/env python3
"""Runtime discovery benchmark: jreSearch on a machine with 8 registry runtimes
and a PATH of 50 folders of which 5 hold a runtime that the probe must
identify, against the same search on a machine with no runtimes at all; and one
probe that has to run javaw -version (the stand-in runtime, a small Windows
program: a real JVM starts far more slowly).

The five PATH runtimes are identified in one of three ways: a java_version file
(the default), a release file in the runtime home, or neither (each one is
started with -version). Choose with --identify java_version|release|none, or
--all for every figure at once.

Timing is done inside the prefix by bench/discovery/discovery_bench.exe; the
median of RUNS searches in one process is reported."""
import argparse
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402

RUNS = 21
BENCH = harness.WIN_BUILD / "bench" / "discovery_bench.exe"
DRIVER = harness.FIXTURES / "jredriver.exe"
ROOT = "C:\\bench-discovery"
RESULT = re.compile(r"(\w+) runs=(\d+) median_ms=([\d.]+) min_ms=([\d.]+) max_ms=([\d.]+) entries=(\d+)")

REGISTRY = [  # (root, key, subkey, view)
    ("HKEY_LOCAL_MACHINE", "Java Runtime Environment", "1.8.0_251", 64),
    ("HKEY_LOCAL_MACHINE", "Java Runtime Environment", "1.8", 64),
    ("HKEY_LOCAL_MACHINE", "Java Development Kit", "11.0.2", 64),
    ("HKEY_LOCAL_MACHINE", "Java Development Kit", "17.0.9", 64),
    ("HKEY_LOCAL_MACHINE", "Java Runtime Environment", "1.7.0_80", 32),
    ("HKEY_LOCAL_MACHINE", "Java Development Kit", "1.6.0_45", 32),
    ("HKEY_CURRENT_USER", "Java Runtime Environment", "1.8.0_202", 64),
    ("HKEY_CURRENT_USER", "Java Development Kit", "21", 64),
]


def clean(prefix):
    assert prefix.run([DRIVER, "--clean-registry"]).returncode == 0
    folder = prefix.unix_path(ROOT)
    if folder.exists():
        import shutil
        shutil.rmtree(folder)


def populate(prefix, identify):
    """8 registry runtimes and 50 PATH folders, 5 of them runtimes; returns
    the PATH value (for WINEPATH)."""
    by_view = {32: "", 64: ""}
    for i, (root, key, subkey, view) in enumerate(REGISTRY):
        home = "%s\\reg%d" % (ROOT, i)
        harness.install_standin(prefix, home)
        by_view[view] += '[%s\\SOFTWARE\\JavaSoft\\%s\\%s]\n"JavaHome"="%s"\n\n' % (
            root, key, subkey, home.replace("\\", "\\\\"))
    for view, text in by_view.items():
        prefix.reg_import(text, view=view)
    folders = []
    for i in range(50):
        home = "%s\\path%02d" % (ROOT, i)
        if i % 10 == 5:
            bin_dir = harness.install_standin(prefix, home, version_output=b'java version "1.8.0_%d"\n' % i)
            if identify == "java_version":
                (bin_dir / "java_version").write_text("1.8.0_%d" % i)
            elif identify == "release":
                (bin_dir.parent / "release").write_text(
                    'IMPLEMENTOR="Bench"\nJAVA_VERSION="1.8.0_%d"\nOS_NAME="Windows"\n' % i)
        else:
            prefix.unix_path(home + "\\bin").mkdir(parents=True, exist_ok=True)
        folders.append(home + "\\bin")
    return ";".join(folders)


def measure(prefix, args, env=None):
    log = ROOT + "-log.txt"
    result = prefix.run([BENCH, args[0], str(RUNS), log] + args[1:], env=env, timeout=600)
    match = RESULT.search(result.stderr.decode(errors="replace"))
    assert result.returncode == 0 and match, result
    return float(match.group(3)), int(match.group(6))


def scenario(prefix, identify):
    clean(prefix)
    path = populate(prefix, identify)
    env = {name: None for name in ("JAVA_HOME", "JRE_PATH", "JDK_PATH", "QUILL_PATH")}
    env["WINEPATH"] = path
    return measure(prefix, ["search"], env=env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--identify", choices=("java_version", "release", "none"), default="java_version")
    parser.add_argument("--all", action="store_true")
    options = parser.parse_args()
    prefix = harness.WinePrefix(harness.BUILD / "bench" / "prefix-discovery").ensure()
    try:
        ways = ("java_version", "release", "none") if options.all else (options.identify,)
        figures = [(way,) + scenario(prefix, way) for way in ways]
        clean(prefix)
        bare_env = {name: None for name in ("JAVA_HOME", "JRE_PATH", "JDK_PATH", "QUILL_PATH", "WINEPATH")}
        empty, empty_entries = measure(prefix, ["search"], env=bare_env)
        home = ROOT + "\\probe"
        harness.install_standin(prefix, home, version_output=b'java version "1.8.0_251"\n')
        one_probe, _ = measure(prefix, ["probe", home + "\\bin"])
        print("jreSearch, median of %d runs in one process:" % RUNS)
        for way, ms, entries in figures:
            print("  8 registry + 5 of 50 PATH folders, identified by %-13s %8.2f ms (%d entries)"
                  % (way + ":", ms, entries))
        print("  no runtimes at all:%s %8.2f ms (%d entries)" % (" " * 44, empty, empty_entries))
        print("jreProbe running javaw -version (stand-in runtime): %.2f ms" % one_probe)
    finally:
        clean(prefix)
        prefix.close()


if __name__ == "__main__":
    main()
