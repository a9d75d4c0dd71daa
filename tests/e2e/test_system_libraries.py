"""System libraries come only from System32, and only when they are needed.

The launcher is often started from a Downloads folder, where anyone may have
dropped a DLL named like a system library, and its installer copy runs
elevated. Each test here plants the marker library (tests/fixtures/markerdll:
on being loaded it appends the loading program's path to <its path>.loaded)
beside the launcher under the name of every library the launcher uses or that
the system libraries load on its behalf, runs the launcher one way from that
folder, and checks that no marker was written. A trace of the loader
(WINEDEBUG=+pid,+loaddll, Wine's standard error sent to a file) shows which
libraries the launcher's own processes loaded and from where: every one from
C:\\windows\\system32, none of the user-interface, shell, COM, socket or
crypto libraries on a run that finds its runtime, and each of them once a
box, the window, the download or the digest needs it.

Wine differences met here:
- Wine takes a DLL from the program's folder only when WINEDLLOVERRIDES asks
  for the native one first ("name=n,b"); that is how Windows treats every DLL
  that is not on its KnownDLLs list, so the planted names get that override.
  (The launcher's own loads from System32 still work with it: the file Wine
  keeps there is a placeholder for its built-in library, which it then loads.)
- Two planted names are left at Wine's own order (built-in first): Wine
  resolves the delayed imports of its built-in libraries along the search
  path the process started with, program folder first, not along the one the
  launcher restricted (Windows' delay-load helper goes through LoadLibraryEx
  and so through the restriction). imm32, which every window and box brings
  in, loads ole32 that way, and shell32's folder browser comctl32; with the
  override Wine would load the planted files there. The trace then shows
  Wine's built-in library under the program folder's path, where it found the
  name. (ole32 is a KnownDLL on Windows, never looked for beside a program.)
  comctl32 also cannot take the override for the launcher's own load: with
  comctl32=n,b Wine fails even that load from System32.
- "runas" starts the installer copy at once, without an elevation prompt; the
  copy shares the launcher's standard error, so its loads are in the same trace.
"""
import re
import shutil

import pytest

import harness
import installer_support as S
from first_run_support import (BROWSER_TITLE, CONSENT_TITLE, PROGRESS_CLASS, FirstRun, make_jar, remove_runtimes,
                               remove_tree)
from launch_support import register_runtime

MARKER_DLL = harness.FIXTURES / "markerdll.dll"

# The libraries the launcher loads when it needs them (the only ones its
# template imports are kernel32, advapi32 and msvcrt).
LAZY = ["user32", "gdi32", "comctl32", "shell32", "ole32", "ws2_32", "bcrypt"]
# What the system libraries load on the launcher's behalf.
PULLED_IN = ["version", "uxtheme", "dwmapi", "userenv", "wininet", "winhttp", "cryptbase"]
PLANTED = LAZY + PULLED_IN
# Left at Wine's own order (see above): loaded through Wine's delayed imports.
DELAY_LOADED_BY_WINE = ["ole32", "comctl32"]
OVERRIDDEN = [name for name in PLANTED if name not in DELAY_LOADED_BY_WINE]

ENV = {
    "WINEDLLOVERRIDES": "mscoree,mshtml=;%s=n,b" % ",".join(OVERRIDDEN),
    "WINEDEBUG": "-all,+pid,+loaddll",
}
SYSTEM_FOLDER = "c:\\windows\\system32\\"

LOADED = re.compile(r'^([0-9a-f]+):[0-9a-f]+:trace:loaddll:\w+ Loaded L"(.*)" at [0-9A-Fa-f]+: (\w+)')


def plant(folder):
    """The marker library beside the launcher under every planted name."""
    for name in PLANTED:
        shutil.copyfile(MARKER_DLL, folder / (name + ".dll"))


def markers(folder):
    """{planted file name: the lines its marker holds}: who loaded it."""
    return {path.name[:-len(".loaded")]: path.read_text(errors="replace").splitlines()
            for path in sorted(folder.glob("*.loaded"))}


def loads_by_process(trace_path):
    """[(program path, [(library path, kind)...])] per process, in the order
    the processes first loaded anything; a process's first load is its
    program."""
    processes = {}
    for line in trace_path.read_bytes().decode("utf-8", "replace").splitlines():
        match = LOADED.match(line)
        if match:
            pid, path, kind = match.groups()
            processes.setdefault(pid, []).append((path.replace("\\\\", "\\"), kind))
    return [(loads[0][0], loads[1:]) for loads in processes.values()]


def launcher_processes(trace_path, exe):
    """The libraries each process of the launcher's program loaded, in order:
    [[(library path, kind)...]], the launcher first, then its installer copy."""
    wanted = exe.name.lower()
    found = [loads for program, loads in loads_by_process(trace_path) if program.lower().endswith("\\" + wanted)]
    assert found, "no process of %s in the trace %s" % (exe.name, trace_path)
    return found


def base_name(path):
    return path.rsplit("\\", 1)[-1].lower()[:-len(".dll")] if path.lower().endswith(".dll") else path.lower()


def check_process(loads, role, from_system32, loaded=(), not_loaded=(), only=None):
    """No library of the process is a file from outside System32 (a planted
    one is always native); the libraries the launcher loads itself come from
    System32; the other needed ones are loaded, wherever Wine found their
    names; the libraries not needed are not loaded at all (with only: nothing
    but those is loaded)."""
    print("%s loaded: %s" % (role, ", ".join("%s (%s)" % (path, kind) for path, kind in loads)))
    foreign = [path for path, kind in loads if kind != "builtin" and not path.lower().startswith(SYSTEM_FOLDER)]
    assert foreign == [], "%s loaded library files from outside System32: %r" % (role, foreign)
    first = {}
    for path, kind in loads:
        first.setdefault(base_name(path), path)
    missing = [name for name in list(from_system32) + list(loaded) if name not in first]
    assert missing == [], "%s did not load %r" % (role, missing)
    elsewhere = {name: first[name] for name in from_system32 if not first[name].lower().startswith(SYSTEM_FOLDER)}
    assert elsewhere == {}, "%s loaded these first from outside System32: %r" % (role, elsewhere)
    unwanted = sorted(set(first) & set(not_loaded))
    assert unwanted == [], "%s loaded %r" % (role, unwanted)
    if only is not None:
        assert set(first) <= set(only), "%s loaded %r as well" % (role, sorted(set(first) - set(only)))


def check_no_markers(folder):
    found = markers(folder)
    print("markers:", found)
    assert found == {}, "planted libraries were loaded: %r" % found


@pytest.fixture
def planted_dir(app_dir):
    plant(app_dir)
    return app_dir


@pytest.fixture
def no_java(wine64):
    remove_runtimes(wine64)
    yield wine64
    remove_runtimes(wine64)


@pytest.fixture
def trace(artifacts):
    path = artifacts / "wine_trace.txt"
    if path.exists():
        path.unlink()
    return path


def answer_box(prefix, title, button):
    status, text = harness.uidriver(prefix, "dump", "--title", title, "--timeout", "45", timeout=75)
    print(text)
    assert status == 0, "no %r box: %s" % (title, text)
    status, text = harness.uidriver(prefix, "click", "--title", title, "--button", button)
    assert status == 0, text


# --- launcher mode ---------------------------------------------------------------------

def test_a_run_with_its_runtime_loads_no_planted_and_no_lazy_library(wine64, planted_dir, trace):
    register_runtime(wine64, "1.8", "C:\\syslib\\jre")
    exe = harness.pack(planted_dir / "Numo.exe", jar=make_jar(planted_dir / "app.jar"), example_host="")
    proc = wine64.start([exe], env=ENV, cwd=planted_dir, stdout_path=planted_dir / "stdout.txt",
                        stderr_path=trace)
    assert proc.wait(timeout=120) == 0
    log = harness.read_log(planted_dir / "quill_log.txt")
    assert "Java application has terminated." in log, log[-10:]
    check_no_markers(planted_dir)
    [launcher] = launcher_processes(trace, exe)
    # Under Wine, kernel32, advapi32 and msvcrt bring kernelbase, sechost and
    # ucrtbase along: nothing else is loaded on the usual road.
    check_process(launcher, "launcher", from_system32=["kernel32", "advapi32", "msvcrt"], not_loaded=LAZY,
                  only=["kernelbase", "kernel32", "msvcrt", "ucrtbase", "sechost", "advapi32"])


# (download server, packer options, box title, button, log line after the
# answer): runs without a runtime that end at a box.
DIGEST = ["--sha256-64", "ab" * 32, "--sha256-32", "ab" * 32]
BOX_RUNS = {
    "no_jre_found": ("", [], "No JRE found", "OK", "No JRE available, exiting."),
    "consent_declined": ("127.0.0.9", DIGEST, CONSENT_TITLE, "Cancel", "User rejected download, exiting."),
}


@pytest.mark.parametrize("case", sorted(BOX_RUNS))
def test_a_box_loads_the_user_interface_library_from_system32(no_java, planted_dir, trace, case):
    host, options, title, button, line = BOX_RUNS[case]
    exe = harness.pack(planted_dir / "Numo.exe", example_host=host, extra_args=options)
    proc = no_java.start([exe], env=dict(ENV, JAVA_HOME=None, JRE_PATH=None, JDK_PATH=None, QUILL_PATH=None),
                         cwd=planted_dir, stdout_path=planted_dir / "stdout.txt", stderr_path=trace)
    try:
        answer_box(no_java, title, button)
        assert proc.wait(timeout=60) == 0
    finally:
        if proc.poll() is None:
            proc.kill()
    log = harness.read_log(planted_dir / "quill_log.txt")
    assert line in log, log[-10:]
    check_no_markers(planted_dir)
    [launcher] = launcher_processes(trace, exe)
    check_process(launcher, "launcher", from_system32=["user32"], not_loaded=["ws2_32", "bcrypt"])


def test_first_run_consent_browser_and_installer_copy(no_java, display, planted_dir, artifacts, http_server,
                                                       trace):
    # The whole first run from the planted folder: the consent box and the
    # folder browser in the launcher, then the installer copy (elevated on
    # Windows) downloads, checks the digest, unpacks, and the application runs.
    remove_tree(no_java, "C:\\Program Files\\Bracken")
    archive = S.runtime_zip(padding=200_000)
    (artifacts / "runtime.zip").write_bytes(archive)
    server = http_server(archive)
    run = FirstRun(no_java, display, planted_dir, artifacts, server, make_jar(artifacts / "app.jar"),
                   archive=artifacts / "runtime.zip")
    try:
        run.start(env=ENV, stderr_path=trace)
        run.consent_box()
        run.click("OK", title=CONSENT_TITLE)
        run.browser()
        run.click("OK", title=BROWSER_TITLE)
        run.progress_window()
        run.wait_ready()
        run.click("Launch Numo", cls=PROGRESS_CLASS)
        assert run.wait_exit() == 0
    finally:
        run.kill()
    log = run.log()
    print("\n".join(log[-12:]))
    assert "Installer completed with exit code 0" in log
    assert any(l.startswith("STANDIN exe=") for l in log), "the application did not run"
    check_no_markers(planted_dir)
    launcher, copy = launcher_processes(trace, run.exe)
    # ole32 for the folder browser: imm32 may have brought it in already, for the consent box.
    check_process(launcher, "launcher", from_system32=["user32", "shell32"], loaded=["ole32"],
                  not_loaded=["ws2_32", "bcrypt"])
    check_process(copy, "installer copy", from_system32=["user32", "gdi32", "comctl32", "shell32", "ws2_32", "bcrypt"])


# --- installer mode ------------------------------------------------------------------------

def test_installer_mode_download_digest_and_unpack(wine64, display, planted_dir, artifacts, http_server, trace):
    archive = S.runtime_zip(padding=200_000)
    server = http_server(archive)
    run = S.Installer(wine64, display, artifacts, planted_dir, server.host, digest=S.sha256(archive))
    try:
        run.start(env=ENV, stderr_path=trace)
        run.wait_status("JRE is ready!", timeout=60)
        run.click("Launch Numo")
        assert run.wait_exit() == 0
    finally:
        run.kill()
        run.save_log()
    assert (run.folder_unix / "jre" / "bin" / "javaw.exe").read_bytes() == (harness.STANDIN / "javaw.exe").read_bytes()
    check_no_markers(planted_dir)
    [installer] = launcher_processes(trace, run.exe)
    check_process(installer, "installer", from_system32=["user32", "gdi32", "comctl32", "shell32", "ws2_32", "bcrypt"])
