#!/usr/bin/env python3
"""Tries a packed launcher under Wine, as a user's machine would run it:

    scripts/try.sh App.exe [--java VERSION | --no-java] [--standin KEY=VALUE]... [--win32] [--timeout S] [-- ARGS]

The launcher is copied into a prefix of its own ($QUILL_BUILD/try/prefix64,
or prefix32 with --win32: 32-bit Windows; $QUILL_TRY names another folder) and run on a private display, with
the project's stand-in Java runtime registered as VERSION (default 17), or
with no runtime at all (--no-java). ARGS go to the launcher. Every window it
shows gets a screenshot (the whole display and the window alone) and, after
--answer-after seconds (default 2), is closed as a user closing it would (a
box without a way to close it is answered No, then OK). When it ends, its
log is printed (a console launcher's standard output and error too) with the
screenshots' paths and the exit status, which is also this script's.

The stand-in reports, in the log, the command line Java would have got
(STANDIN arg[i]=...), its folder and the JAR it was handed; --standin
KEY=VALUE writes a line of standin.ini beside it, which sets what it does
(an exit status, output, a window: see "Trying your launcher" in the README)."""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import harness  # noqa: E402
from first_run_support import crop  # noqa: E402

# QUILL_TRY names another folder for the prefixes and screenshots.
TRY = Path(os.environ.get("QUILL_TRY", harness.BUILD / "try"))
JRE_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment"
STANDIN_HOME = "C:\\Java\\standin"
APP_FOLDER = "C:\\try"
WINDOW_LINE = re.compile(r"WINDOW hwnd=(\S+) class=<(.*?)> title=<(.*?)> rect=(-?\d+,-?\d+,(\d+),(\d+)) pid=")


def parse_arguments():
    parser = argparse.ArgumentParser(prog="scripts/try.sh", description=__doc__.split("\n\n")[0])
    parser.add_argument("exe", type=Path, help="the packed launcher")
    java = parser.add_mutually_exclusive_group()
    java.add_argument("--java", default="17", metavar="VERSION", help="the stand-in runtime's version (default 17)")
    java.add_argument("--no-java", action="store_true", help="a machine without any Java runtime")
    parser.add_argument("--standin", action="append", default=[], metavar="KEY=VALUE",
                        help="a line of the stand-in's standin.ini, such as run_exit=3 (repeatable)")
    parser.add_argument("--win32", action="store_true", help="32-bit Windows instead of 64-bit")
    parser.add_argument("--timeout", type=float, default=120, help="seconds before the launcher is ended")
    parser.add_argument("--answer-after", type=float, default=2, help="seconds a window stays before it is closed")
    parser.epilog = "Everything after -- goes to the launcher."
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    options = parser.parse_args(argv[:split])
    options.args = argv[split + 1:]
    options.standin_settings = {}
    for line in options.standin:
        key, equals, value = line.partition("=")
        if not equals or not re.fullmatch(r"[a-z_]+", key):
            parser.error("--standin needs KEY=VALUE with KEY a stand-in setting, got %r" % line)
        options.standin_settings[key] = value
    if options.no_java and options.standin_settings:
        parser.error("--standin sets the stand-in runtime, which --no-java leaves out")
    return options


def is_console_program(path):
    data = path.read_bytes()[:4096]
    if data[:2] != b"MZ":
        raise SystemExit("try: %s is not a Windows program" % path)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<H", data, pe + 24 + 68)[0] == 3


def windows(prefix):
    status, out = harness.uidriver(prefix, "list", timeout=30)
    # hwnd -> (title, "x,y,w,h"), windows of no size left out.
    return {m.group(1): (m.group(3), m.group(4)) for m in WINDOW_LINE.finditer(out)
            if int(m.group(5)) > 0 and int(m.group(6)) > 0}


def slug(text):
    return re.sub(r"[^A-Za-z0-9]+", "-", text).strip("-").lower()[:40] or "window"


def prepare_machine(prefix, options):
    prefix.ensure()
    prefix.clean_runtime_state()
    for folder in (STANDIN_HOME, APP_FOLDER):
        shutil.rmtree(prefix.unix_path(folder), ignore_errors=True)
    if options.no_java:
        print("try: a machine without Java")
        return
    harness.install_standin(prefix, STANDIN_HOME, java_version=options.java, **options.standin_settings)
    prefix.reg_add(JRE_KEY + "\\" + options.java, "JavaHome", STANDIN_HOME, view=None if options.win32 else 64)
    print("try: the stand-in runtime %s at %s\\bin, registered under %s\\%s" % (
        options.java, STANDIN_HOME, JRE_KEY, options.java))
    for key, value in options.standin_settings.items():
        print("try: the stand-in's %s=%s" % (key, value))


def watch_windows(prefix, display, proc, options, shots_dir):
    """Screenshots each window the launcher shows and closes it after a while;
    returns the screenshots and whether the run had to be ended."""
    before = set(windows(prefix))
    seen, shots = {}, []
    deadline = time.time() + options.timeout
    while proc.poll() is None:
        if time.time() > deadline:
            print("try: the launcher did not end within %.0f s; ending it" % options.timeout)
            proc.kill()
            subprocess.run(["wineserver", "-k"], env=prefix.env(), timeout=60)
            return shots, True
        now = windows(prefix)
        for hwnd, (title, rect) in now.items():
            if hwnd in before or hwnd in seen:
                continue
            time.sleep(0.5)  # drawn whole
            number = len(shots) + 1
            full = display.screenshot(shots_dir / ("%02d-%s-display.png" % (number, slug(title))))
            alone = shots_dir / ("%02d-%s.png" % (number, slug(title)))
            crop(full, rect, alone)
            shots.append((title, alone))
            print("try: window %r -> %s" % (title, alone))
            seen[hwnd] = (title, time.time())
        for hwnd, (title, since) in list(seen.items()):
            if hwnd in now and time.time() - since > options.answer_after:
                harness.uidriver(prefix, "close", "--title", title, timeout=30)
                time.sleep(1)
                if hwnd in windows(prefix):
                    for button in ("No", "OK"):
                        harness.uidriver(prefix, "click", "--title", title, "--button", button, timeout=30)
                seen[hwnd] = (title, float("inf"))
        time.sleep(0.3)
    return shots, False


def print_file(title, path):
    if not path.exists():
        return
    text = path.read_bytes().decode("utf-8", "replace").replace("\r\n", "\n").rstrip("\n")
    print("--- %s (%s)" % (title, path))
    print(text)


def main():
    options = parse_arguments()
    exe = options.exe.resolve()
    if not exe.is_file():
        raise SystemExit("try: no such file: %s" % options.exe)
    console = is_console_program(exe)
    arch = "win32" if options.win32 else "win64"
    prefix = harness.WinePrefix(TRY / ("prefix%s" % arch[3:]), arch)
    display = harness.Display().start()
    prefix.display = display.name
    shots_dir = TRY / "shots" / exe.stem
    shutil.rmtree(shots_dir, ignore_errors=True)
    shots_dir.mkdir(parents=True)
    try:
        prepare_machine(prefix, options)
        app = prefix.unix_path(APP_FOLDER)
        app.mkdir(parents=True)
        shutil.copy2(exe, app / exe.name)
        kind = "console" if console else "windowed"
        print("try: running the %s launcher %s\\%s %s" % (kind, APP_FOLDER, exe.name, " ".join(options.args)))
        stdout, stderr = TRY / "stdout.txt", TRY / "stderr.txt"
        # The console launcher logs only when asked to.
        env = {"QUILL_LOG": "1"} if console else None
        proc = prefix.start([app / exe.name] + options.args, env=env, cwd=app, stdout_path=stdout,
                            stderr_path=stderr)
        shots, ended = watch_windows(prefix, display, proc, options, shots_dir)
        status = proc.wait(timeout=60)
        if console:
            print_file("standard output", stdout)
            print_file("standard error", stderr)
        print_file("the launcher's log", app / "quill_log.txt")
        print_file("the installer copy's log", app / "quill_inst_log.txt")
        print("---")
        print("try: %d window(s)%s" % (len(shots), ": screenshots in %s" % shots_dir if shots else ""))
        print("try: exit status %d%s" % (status, " (ended by try)" if ended else ""))
        return 1 if ended else status
    finally:
        prefix.close()
        display.stop()


if __name__ == "__main__":
    sys.exit(main())
