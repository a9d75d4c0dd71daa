"""Helpers for the launcher-mode end-to-end tests: stand-in runtimes registered
in the registry, real JAR files, a packed launcher run to its end, and the
stand-in's report read back from the launcher's log."""
import os
import random
import re
import subprocess
import zipfile
from pathlib import Path

import pytest

import harness

JRE_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment"


def register_runtime(prefix, version, home, view=64, **standin_settings):
    """A stand-in runtime at home\\bin, registered under the JavaSoft key named
    by version in the 64-bit view (or in the given one; None: the prefix's
    own, the only one of a 32-bit prefix). Returns its bin folder (Unix path)."""
    bin_dir = harness.install_standin(prefix, home, **standin_settings)
    prefix.reg_add(JRE_KEY + "\\" + version, "JavaHome", home, view=view)
    return bin_dir


def make_jar(path, payload_bytes=60000, seed=1):
    """A real JAR (a ZIP with a manifest) holding a stored block of random
    bytes, so its size and digest are easy to tell apart."""
    rng = random.Random(seed)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as jar:
        jar.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: app.Main\r\n\r\n")
        jar.writestr("app/payload.bin", bytes(rng.getrandbits(8) for _ in range(payload_bytes)))
    return Path(path)


_temp_cache = {}


def temp_folder(prefix):
    """The user's temporary folder as the prefix's programs see it (C:\\ path
    ending with a backslash) and its Unix path."""
    if prefix.path not in _temp_cache:
        out = prefix.run(["cmd", "/c", "echo", "%TEMP%"]).stdout.decode("cp1252").strip()
        windows = out.rstrip("\\") + "\\"
        _temp_cache[prefix.path] = (windows, prefix.unix_path(windows))
    return _temp_cache[prefix.path]


# The name of one run's folder below the application's temporary folder.
RUN_FOLDER = r"[0-9a-f]{1,8}-[0-9a-f]{1,8}"


def run_path(temp_windows, app_folder, tail):
    """The pattern of <temp><app_folder>\\<run folder>\\<tail>, the path one
    run extracts its JAR to."""
    return re.compile(re.escape(temp_windows + app_folder + "\\") + RUN_FOLDER + re.escape("\\" + tail))


def run_folders(temp_unix, app_folder):
    """The run folders and their locks left in <temp>/<app_folder>."""
    folder = Path(temp_unix) / app_folder
    if not folder.is_dir():
        return []
    return sorted(p.name for p in folder.iterdir() if re.fullmatch(RUN_FOLDER + r"(\.lock)?", p.name))


class Run:
    """One finished launcher run: exit status, log lines and raw log bytes."""

    def __init__(self, result, log_path, seconds=None):
        self.returncode = result.returncode
        self.result = result
        self.log_path = Path(log_path)
        self.raw = self.log_path.read_bytes() if self.log_path.exists() else b""
        self.lines = self.raw.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")
        self.seconds = seconds

    def standin(self):
        """The stand-in's report: {'exe': ..., 'args': [...], 'cwd': ..., ...}."""
        report = {"args": []}
        for line in self.lines:
            m = re.match(r"STANDIN arg\[(\d+)\]=<(.*)>$", line)
            if m:
                report["args"].append(m.group(2))
                continue
            m = re.match(r"STANDIN jar=(.*) size=(\d+) sha256=([0-9a-f]+)$", line)
            if m:
                report["jar"], report["size"], report["sha256"] = m.group(1), int(m.group(2)), m.group(3)
                continue
            m = re.match(r"STANDIN (\w+)=(.*)$", line)
            if m:
                report[m.group(1)] = m.group(2)
        return report

    def __repr__(self):
        return "Run(rc=%r, log=\n%s)" % (self.returncode, "\n".join(self.lines[-60:]))


def run_launcher(prefix, exe, args=(), cwd=None, env=None, timeout=120):
    """Runs a packed launcher to its end; its log is quill_log.txt beside it."""
    import time
    exe = Path(exe)
    log = exe.parent / "quill_log.txt"
    if log.exists():
        log.unlink()
    started = time.time()
    result = prefix.run([exe] + list(args), cwd=cwd or exe.parent, env=env, timeout=timeout)
    return Run(result, log, time.time() - started)


def run_in_folder(prefix, windows_folder, command, env=None, timeout=120):
    """Runs command (a list) through cmd from windows_folder, so that a program
    named by its bare file name is started with exactly that name."""
    return prefix.run(["cmd", "/c", "cd", "/d", windows_folder, "&&"] + list(command), env=env, timeout=timeout)


def pack_launcher(app_dir, exe_name, jar=None, strings=None, example_host="", extra_args=()):
    """A launcher with the example settings (no download host unless given),
    overridden by strings."""
    return harness.pack(Path(app_dir) / exe_name, jar=jar, strings=strings or {}, example_host=example_host,
                        extra_args=extra_args)


def read_and_answer_box(prefix, display, title, shot, button="OK"):
    """Waits for the box, reads its text, takes a screenshot, presses button.
    Returns (window, its texts, its buttons)."""
    status, out = harness.uidriver(prefix, "wait", "--title", title, "--timeout", "30")
    assert status == 0, out
    status, out = harness.uidriver(prefix, "dump", "--title", title)
    assert status == 0, out
    window, controls = harness.parse_dump(out)
    display.screenshot(shot)
    status, click = harness.uidriver(prefix, "click", "--title", title, "--button", button)
    assert status == 0, click
    texts = [c.get("text", "") for c in controls if c.get("class") == "Static" and c.get("text")]
    buttons = [c.get("text", "") for c in controls if c.get("class") == "Button"]
    return window, texts, buttons


@pytest.fixture
def browser(wine64):
    """A stand-in registered as the handler of https addresses; yields its bin
    folder, whose standin_starts.log records each address it is given. Wine 8
    looks the handler up in HKEY_CLASSES_ROOT only (Windows would take a
    per-user HKEY_CURRENT_USER\\Software\\Classes entry first), so the machine's
    handler is replaced for the test and put back after it."""
    key = "HKEY_LOCAL_MACHINE\\Software\\Classes\\https\\shell\\open\\command"
    before = wine64.reg("query", key, "/ve", check=False)
    old = None
    for line in before.stdout.decode("utf-8", "replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1] == "REG_SZ":
            old = parts[2]
    bin_dir = harness.install_standin(wine64, "C:\\browser")
    wine64.reg("add", key, "/ve", "/t", "REG_SZ", "/d", '"C:\\browser\\bin\\javaw.exe" "%1"', "/f")
    yield bin_dir
    if old is None:
        wine64.reg_delete(key)
    else:
        wine64.reg("add", key, "/ve", "/t", "REG_SZ", "/d", old, "/f")
