"""First run on a machine without Java: the consent box, the folder browser,
the installer copy with its progress window, and the application run with the
runtime it installed. Everything is answered through the UI driver, as a user
would; the runtime archive comes from the project's test HTTP server and holds
the stand-in runtime.

The launcher starts the installer copy elevated (ShellExecuteEx, "runas") only
when the user cannot write the install folder, and with the user's own rights
otherwise. Wine differences met here:
- Every folder can be written under Wine (no ACLs; the tests run as root), so
  the elevated road is taken by making the launcher's write probe fail: a
  folder takes the probe file's name (first_run_support.block_write_probe).
- ShellExecuteExA with the verb "runas" starts the program at once and hands
  back its process handle: there is no elevation prompt. So the elevated and
  the unelevated roads differ here only in how the copy is started and in the
  launcher's log line, and the case "the user refuses elevation" ("User
  refused elevation.", exit status 1) cannot be produced.
- Both copies run as the same user, so the case that the launcher's own
  registration of the runtime is for (an elevated copy that ran as another
  user and wrote that user's QUILL_PATH) cannot be produced either; the
  launcher's line after the copy's exit shows that it read its own value, and
  a copy whose own registration fails shows the launcher adding the folder.

The copy started through the shell has no standard handles (as an elevated
copy on Windows), so its C runtime's stdout stream has no descriptor; Wine's
msvcrt refuses to reopen such a stream, so start-up first gives it one (the NUL
device) and the copy writes quill_inst_log.txt beside the launcher's log."""
import hashlib
import re
import shutil

import pytest

import harness
from first_run_support import (BROWSER_PROMPT, BROWSER_TITLE, CONSENT_TITLE, DOWNLOADED_GREETING,
                               ELEVATED_START, PROBE_NAME, PROGRESS_CLASS, UNELEVATED_START, FirstRun,
                               bare_machine, block_write_probe, consent_text, remove_runtimes, remove_tree, make_jar,
                               runtime_archive, standin_report, start_line)

DEFAULT_FOLDER = "C:\\Program Files\\Bracken"
PRESELECTED_CHAIN_END = "/<Program Files>"


@pytest.fixture
def machine(wine64):
    """The 64-bit prefix with no runtime, no QUILL_PATH and no earlier install."""
    yield from bare_machine(wine64, DEFAULT_FOLDER)


@pytest.fixture
def archive(artifacts):
    return runtime_archive(artifacts / "runtime.zip")


@pytest.fixture
def server(http_server, archive):
    return http_server(archive.read_bytes())


@pytest.fixture
def jar(artifacts):
    return make_jar(artifacts / "app.jar", payload_bytes=30000, seed=8)


@pytest.fixture
def first_run(machine, display, app_dir, artifacts, server, jar, archive):
    """Makes runs of a launcher on the machine, packed for the test's server,
    first_run(strings=None); after the test ends what is still running."""
    made = []

    def make(strings=None):
        run = FirstRun(machine, display, app_dir, artifacts, server, jar, strings=strings, archive=archive)
        made.append(run)
        return run

    yield make
    for run in made:
        run.kill()


def norm(path):
    """A Windows path compared without case and without doubled backslashes."""
    return re.sub(r"\\+", r"\\", path).lower()


def printed_log(run):
    log = run.log()
    print("log:\n" + "\n".join(log))
    return log


def printed_logs(run):
    """The launcher's log and the installer copy's, both printed."""
    log, inst = run.log(), run.inst_log()
    print("launcher log:\n" + "\n".join(log))
    print("installer log:\n" + "\n".join(inst))
    return log, inst


def check_installation_failed(status, log):
    """The installer copy ended with 1, and the launcher, told so, with 1 too."""
    assert status == 1
    assert "Installer completed with exit code 1" in log
    assert "Installation did not complete successfully." in log


def check_no_installer_copy(run, log, server):
    """The launcher ended without starting an installer copy: no start line
    (elevated or not), no installer log, nothing downloaded."""
    assert start_line(log) is None, log
    assert not run.inst_log_path.exists(), "an installer copy was started"
    assert server.requests == [], server.requests


def check_application_ran_with(run, log, runtime_bin, jar):
    """The stand-in in runtime_bin ran the extracted application."""
    report = standin_report(log)
    print("stand-in report:", report)
    assert norm(report.get("exe", "")) == norm(runtime_bin + "\\javaw.exe"), report
    # Extracted into a folder of the run's own below the application's folder.
    assert re.search(r"\\Numo_Numo\\[0-9a-f]{1,8}-[0-9a-f]{1,8}\\temp file\.jar$", report.get("jar", "")), report
    assert report.get("size") == jar.stat().st_size, report
    assert report.get("sha256") == hashlib.sha256(jar.read_bytes()).hexdigest(), report
    assert DOWNLOADED_GREETING in log, log[-20:]


def test_full_flow(machine, first_run, server, jar):
    # The elevated road: the user cannot write the folder (see the module's
    # notes on Wine).
    block_write_probe(machine, DEFAULT_FOLDER)
    run = first_run()
    run.start()
    window, texts, buttons = run.consent_box()
    print("consent box:", window, texts, buttons)
    assert window["title"] == CONSENT_TITLE
    assert texts == [consent_text("Numo", server.host)]
    assert buttons == ["OK", "Cancel"]
    run.click("OK", title=CONSENT_TITLE)

    window, controls, chain = run.browser()
    statics = [c["text"] for c in controls if c["class"] == "Static" and c.get("visible") == "1" and c["text"]]
    print("browser:", window["title"], statics, chain)
    assert statics == [BROWSER_PROMPT]
    # %ProgramW6432% is C:\Program Files in a 64-bit prefix; Wine names
    # the drive item " (C:)" (an empty volume label).
    assert chain.endswith("(C:)>" + PRESELECTED_CHAIN_END), chain
    assert [c["text"] for c in controls if c["class"] == "Button"][-2:] == ["OK", "Cancel"]
    run.click("OK", title=BROWSER_TITLE)

    run.progress_window()
    window, found = run.wait_ready()
    run.screenshot("ready", window)
    run.click("Launch Numo", cls=PROGRESS_CLASS)
    status = run.wait_exit()

    log, inst = printed_logs(run)
    assert status == 0
    assert "User selected directory C:\\Program Files" in log
    assert ("Cannot write C:\\Program Files\\Bracken\\quill_write_probe.tmp without elevation (0x50)."
            in log)
    assert start_line(log) == ELEVATED_START % '_installJRE_ "C:\\Program Files\\Bracken\\\\"'
    # The elevated copy records nothing in QUILL_PATH (it may run as the
    # administrator who approved it); after its exit the launcher, the user
    # at the keyboard, records the folder in its own user's.
    assert "Started with administrator rights: QUILL_PATH is left to the launcher that started this copy." in inst
    assert not any("QUILL_PATH" in line and "left to the launcher" not in line for line in inst), inst
    exited = log.index("Installer completed with exit code 0")
    assert log[exited + 1] == "Added C:\\Program Files\\Bracken\\jre\\bin to QUILL_PATH.", \
        log[exited:exited + 3]
    assert [line for line in log if line][-1] == "main() returning with exit code 0"
    # The logs as a publisher reads them: no runtime said in words (not an
    # empty summary), each registry search once with its view, no server
    # address before the settings name one, the unpacking's success as such.
    first_search = log.index("No runtime found.")
    assert "Summary:" not in log[:first_search], log[:first_search]
    searches = [line for line in log[:first_search] if line.startswith("Searching HKEY_")]
    assert searches and len(set(searches)) == len(searches), searches
    assert all(line.endswith((" (64-bit view)", " (32-bit view)")) for line in searches), searches
    assert "jmax: no upper bound" in log, log[:40]
    assert "Unzipper thread joined: the archive was unpacked." in inst, inst
    assert not any(line.startswith("Unzipper thread joined with") for line in log + inst)

    # What the installer copy received and did: the runtime below the
    # folder, its bin folder recorded.
    recorded = machine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH")
    print("QUILL_PATH:", recorded)
    assert recorded == DEFAULT_FOLDER + "\\jre\\bin", recorded
    runtime = machine.unix_path(DEFAULT_FOLDER + "\\jre\\bin\\javaw.exe")
    assert runtime.read_bytes() == (harness.STANDIN / "javaw.exe").read_bytes()
    check_application_ran_with(run, log, DEFAULT_FOLDER + "\\jre\\bin", jar)
    assert len(server.requests) == 1, server.requests
    print("request:", server.requests[0][:200])
    assert server.requests[0].startswith(b"GET /Deployment/jre_win_x64.zip?appName=Numo&arch=win64&appHash=")


def test_second_run_finds_the_runtime_through_quill_path(machine, first_run, server, jar):
    # The unprivileged install: the user can write the folder (as every
    # folder under Wine), so the copy is started without elevation.
    run = first_run()
    assert run.install_and_launch() == 0
    first_log = printed_log(run)
    assert start_line(first_log) == UNELEVATED_START % '_installJRE_ "C:\\Program Files\\Bracken\\\\"'
    assert "Installer completed with exit code 0" in first_log
    assert "QUILL_PATH already holds C:\\Program Files\\Bracken\\jre\\bin." in first_log
    check_application_ran_with(run, first_log, DEFAULT_FOLDER + "\\jre\\bin", jar)
    # Recorded once: by the copy; the launcher found it there.
    recorded = machine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH")
    print("QUILL_PATH:", recorded)
    assert recorded == "C:\\Program Files\\Bracken\\jre\\bin", recorded
    assert not machine.unix_path(DEFAULT_FOLDER + "\\" + PROBE_NAME).exists(), "the probe was left"

    # The same launcher again: no box of any kind (a box would hold the run
    # until the time-out), the runtime found and started at once.
    run.start()
    status = run.wait_exit(timeout=60)
    log = run.log()
    print("second run log:\n" + "\n".join(log))
    assert status == 0
    assert not any(line.startswith(("Requesting admin", "Starting installer", "User rejected", "User selected",
                                    "User cancelled"))
                   for line in log), log
    assert "Found adequate JRE (1.8 >= 1.8)" in log
    check_application_ran_with(run, log, DEFAULT_FOLDER + "\\jre\\bin", jar)
    assert len(server.requests) == 1, "the second run downloaded again"


def test_launcher_records_the_runtime_when_the_copy_could_not(machine, first_run, jar):
    # The copy builds QUILL_PATH from its own environment, which it inherits
    # from the launcher: a value there too long to take one more folder makes
    # its registration fail. The launcher then reads its user's value from the
    # registry (which holds none) and records the folder itself, once.
    appended = ";C:\\Program Files\\Bracken\\jre\\bin"
    too_long = "D:\\" + "x" * (32768 - 3 - len(appended))
    run = first_run()
    status = run.install_and_launch(env={"QUILL_PATH": too_long})
    log, inst = run.log(), run.inst_log()
    print("launcher log (long lines cut):\n" + "\n".join(line[:200] for line in log))
    assert status == 0
    assert "The new QUILL_PATH value would be longer than 32767 characters; not written." in inst
    exited = log.index("Installer completed with exit code 0")
    assert log[exited + 1] == "Added C:\\Program Files\\Bracken\\jre\\bin to QUILL_PATH.", log[exited:exited + 3]
    recorded = machine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH")
    print("QUILL_PATH:", recorded)
    assert recorded == "C:\\Program Files\\Bracken\\jre\\bin", recorded
    check_application_ran_with(run, log, DEFAULT_FOLDER + "\\jre\\bin", jar)


@pytest.mark.parametrize("elevated", [True, False], ids=["runas", "unelevated"])
def test_installer_copy_that_cannot_be_started_is_explained(machine, first_run, server, elevated):
    # The program file is renamed while the consent box is up (Wine lets a
    # running program's file be renamed), so that the copy's start fails with
    # "file not found", as it would for a program on a mapped drive that the
    # elevated side cannot see.
    if elevated:
        block_write_probe(machine, DEFAULT_FOLDER)
    run = first_run()
    texts, status = run.refused_in_a_box(on_consent=lambda: run.exe.rename(run.exe.with_name("Renamed.exe")))
    log = printed_log(run)
    assert status == 1
    failure = "ShellExecuteEx failed (0x2)!" if elevated else "CreateProcess failed (0x2)!"
    assert failure in log
    assert log[log.index(failure) - 1] == (ELEVATED_START if elevated else UNELEVATED_START) % \
        '_installJRE_ "C:\\Program Files\\Bracken\\\\"'
    assert len(texts) == 1 and texts[0].startswith("The installer could not be started (error 0x2):\r\n"), texts
    assert len(texts[0]) > len("The installer could not be started (error 0x2):\r\n"), "the reason is missing"
    assert not any(line.startswith("Installer completed") for line in log)
    assert not run.inst_log_path.exists()
    assert server.requests == []


@pytest.mark.parametrize("answer", ["Cancel", "close"])
def test_consent_refused(first_run, server, answer):
    run = first_run()
    run.start()
    run.consent_box()
    if answer == "close":
        status, text = run.driver("close", "--title", CONSENT_TITLE)
        assert status == 0, text
    else:
        run.click("Cancel", title=CONSENT_TITLE)
    status = run.wait_exit(timeout=30)
    log = printed_log(run)
    # The application did not run: the launcher says so to whoever started it.
    assert status == 1
    assert "User rejected download, exiting." in log
    assert not any(line.startswith(("User selected", "User cancelled", "Requesting admin")) for line in log)
    assert run.absent(BROWSER_TITLE, 1)
    check_no_installer_copy(run, log, server)


def test_cancel_in_browser(first_run, server):
    run = first_run()
    run.start_to_browser()
    run.click("Cancel", title=BROWSER_TITLE)
    status = run.wait_exit(timeout=30)
    log = printed_log(run)
    assert status == 1
    assert "User cancelled folder selection." in log
    check_no_installer_copy(run, log, server)


def close_progress_window(run, shot, window):
    """The user closes the progress window (after its screenshot): the install
    fails and the launcher ends with 1. Returns the launcher's log."""
    run.screenshot(shot, window)
    status, out = run.driver("close", "--class", PROGRESS_CLASS)
    assert status == 0, out
    status = run.wait_exit(timeout=30)
    log, _ = printed_logs(run)
    check_installation_failed(status, log)
    return log


def test_installer_window_closed_before_launch(first_run):
    run = first_run()
    run.start_to_browser()
    run.click("OK", title=BROWSER_TITLE)
    run.progress_window()
    # Closed when the runtime is already unpacked: the launcher must not
    # use it all the same.
    window, _ = run.wait_ready()
    log = close_progress_window(run, "ready-then-closed", window)
    assert not any(line.startswith("STANDIN ") for line in log), "the application was started"


@pytest.mark.parametrize("existed", [False, True], ids=["made_by_the_run_is_removed", "there_before_is_kept"])
def test_failed_install_leaves_no_empty_folder(machine, first_run, server, existed):
    # The download fails (404), the user closes the progress window: nothing
    # is installed, and the install folder the launcher's probe made goes
    # again. A folder that was there before the run is not the run's to remove.
    from http_test_server import Reply
    folder = machine.unix_path(DEFAULT_FOLDER)
    if existed:
        folder.mkdir(parents=True)
    server.queue(*[Reply(status=404)] * 8)
    run = first_run()
    run.start_to_browser()
    run.click("OK", title=BROWSER_TITLE)
    run.progress_window()

    def failed():
        window, found = run.progress_controls()
        text = found.get("static", {}).get("text", "")
        return (window, text) if text.startswith("HTTP error 404") else None

    window, text = harness.wait_for(failed, timeout=60, what="the 404 in the progress window")
    log = close_progress_window(run, "download-failed", window)
    assert folder.is_dir() == existed, sorted(folder.parent.iterdir())
    removed = "Removed the empty folder " + DEFAULT_FOLDER
    assert (removed in log) == (not existed), log
    if existed:
        assert list(folder.iterdir()) == []
    # Program Files itself, which the run did not make, stays.
    assert folder.parent.is_dir()


def run_to_the_copys_required_file_box(first_run, app_dir):
    """A run whose installer copy stops at its required-file check: the file
    is there when the launcher checks it and gone before the consent is
    given. Returns the run and the copy's box (window, controls)."""
    needed = app_dir / "needed.txt"
    needed.write_text("present when the launcher starts\n")
    run = first_run(strings={2: "needed.txt"})
    run.start()
    run.consent_box()
    # The launcher has passed its own check; the copy will not find the file.
    needed.unlink()
    run.click("OK", title=CONSENT_TITLE)
    run.browser()
    run.click("OK", title=BROWSER_TITLE)
    window, controls = run.wait_window(title="Error")
    return run, window, controls


def test_installer_copy_stops_at_its_required_file_check(first_run, app_dir, server):
    run, window, controls = run_to_the_copys_required_file_box(first_run, app_dir)
    run.screenshot("installer-required-file", window)
    texts = [c["text"] for c in controls if c["class"].lower() == "static" and c["text"]]
    print("installer's box:", texts)
    assert texts == ["The required file needed.txt cannot be found.\r\nMost likely, you have not extracted the "
                     "application\r\nfrom the zip archive. Please unzip the application\r\nbefore running it."]
    run.click("OK", title="Error")
    status = run.wait_exit(timeout=30)
    log, inst = printed_logs(run)
    check_installation_failed(status, log)
    assert server.requests == []


def test_installer_copy_writes_its_own_log_beside_the_launchers(machine, first_run, app_dir):
    # The shortest road to a running copy: it stops at its required-file check.
    run, _, _ = run_to_the_copys_required_file_box(first_run, app_dir)
    run.click("OK", title="Error")
    assert run.wait_exit(timeout=30) == 1
    assert "Installer completed with exit code 1" in run.log()
    inst = run.inst_log()
    print("installer log:\n" + "\n".join(inst))
    assert inst, "no quill_inst_log.txt beside quill_log.txt"
    assert inst[0] == "Output redirected to %s" % machine.c_path(run.inst_log_path), inst[0]
    assert "Running in installer mode." in inst
    assert 'Installation path: "C:\\Program Files\\Bracken\\"' in inst
    assert [line for line in inst if line][-1] == "main() returning with exit code 1"


@pytest.mark.parametrize("elevated", [True, False], ids=["runas", "unelevated"])
def test_installer_copy_is_the_program_file_itself(machine, display, app_dir, artifacts, server, jar, archive,
                                                   elevated):
    # The copy is started from the program's own file as the system names it,
    # not from the first command-line argument (any parent chooses that): the
    # launcher is started with a first argument naming a program in another
    # folder, which nothing follows (its own log stays beside it too). The path is taken as written, with
    # no environment substitution: the unelevated copy lies in a folder whose
    # name holds %TEMP%. (Wine's ShellExecuteEx expands %...% in the program
    # path whatever the caller asks, which Windows does only when asked, so
    # on the elevated road the folder holds none.)
    real = app_dir / ("program" if elevated else "pct%TEMP%folder")
    decoy = app_dir / "decoy"
    real.mkdir()
    decoy.mkdir()
    if elevated:
        block_write_probe(machine, DEFAULT_FOLDER)
    run = FirstRun(machine, display, real, artifacts, server, jar, archive=archive)
    try:
        status = run.install_and_launch(argv0=machine.c_path(decoy) + "\\Numo.exe")
    finally:
        run.kill()
    log = harness.read_log(real / "quill_log.txt")
    inst = run.inst_log()
    print("launcher log:\n" + "\n".join(log))
    print("installer log:\n" + "\n".join(inst[:4]))
    assert status == 0
    assert start_line(log) == (ELEVATED_START if elevated else UNELEVATED_START) % \
        '_installJRE_ "C:\\Program Files\\Bracken\\\\"'
    assert "Installer completed with exit code 0" in log
    # The copy ran from the real program file: its log lies beside it.
    assert inst and inst[0] == "Output redirected to %s" % machine.c_path(run.inst_log_path), inst[:1]
    assert sorted(p.name for p in decoy.iterdir()) == []
    check_application_ran_with(run, log, DEFAULT_FOLDER + "\\jre\\bin", jar)


# chosen folder, jdir, the install folder's text in the launcher, the
# parameters text, what the installer copy receives (its install folder), the
# runtime's bin folder, whether the copy is started elevated.
FOLDER_CASES = {
    "blanks": ("C:\\Quill Cases\\With Blanks", "\\Bracken", "C:\\Quill Cases\\With Blanks\\Bracken\\",
               '_installJRE_ "C:\\Quill Cases\\With Blanks\\Bracken\\\\"', "C:\\Quill Cases\\With Blanks\\Bracken\\",
               "C:\\Quill Cases\\With Blanks\\Bracken\\jre\\bin", True),
    "empty-jdir": ("C:\\Quill Cases\\Plain", "", "C:\\Quill Cases\\Plain\\",
                   '_installJRE_ "C:\\Quill Cases\\Plain\\\\"', "C:\\Quill Cases\\Plain\\",
                   "C:\\Quill Cases\\Plain\\jre\\bin", False),
    "jdir-trailing-backslash": ("C:\\Quill Cases\\Programs", "Bracken\\", "C:\\Quill Cases\\Programs\\Bracken\\",
                                '_installJRE_ "C:\\Quill Cases\\Programs\\Bracken\\\\"',
                                "C:\\Quill Cases\\Programs\\Bracken\\",
                                "C:\\Quill Cases\\Programs\\Bracken\\jre\\bin", False),
    # The separator rule looks only at jdir: C:\ and \Bracken give C:\\Bracken\.
    "drive-root": ("C:\\", "\\QuillRootCase", "C:\\\\QuillRootCase\\", '_installJRE_ "C:\\\\QuillRootCase\\\\"',
                   "C:\\\\QuillRootCase\\", "C:\\QuillRootCase\\jre\\bin", True),
    # The drive root with an empty jdir gives C:\\: both trailing backslashes
    # are doubled in the parameters, so the copy receives C:\\ rather than a
    # text with a literal quote at its end.
    "drive-root-empty-jdir": ("C:\\", "", "C:\\\\", '_installJRE_ "C:\\\\\\\\"', "C:\\\\", "C:\\jre\\bin",
                              False),
}


@pytest.mark.parametrize("case", sorted(FOLDER_CASES))
def test_install_folder_cases(machine, first_run, jar, case):
    chosen, jdir, install_folder, parameters, copy_argument, runtime_bin, elevated = FOLDER_CASES[case]
    remove_tree(machine, runtime_bin[:-len("\\jre\\bin")] + "\\jre")
    if chosen != "C:\\":
        remove_tree(machine, chosen)
        # The browser lists the folders that exist when it opens.
        machine.unix_path(chosen).mkdir(parents=True)
    if elevated:
        block_write_probe(machine, install_folder)
    run = first_run(strings={12: jdir})
    run.start_to_browser()
    chain = run.select_folder(chosen)
    print("tree after selecting %s: %s" % (chosen, chain))
    run.click("OK", title=BROWSER_TITLE)
    run.progress_window()
    window, _ = run.wait_ready()
    run.click("Launch Numo", cls=PROGRESS_CLASS)
    status = run.wait_exit()
    log, inst = printed_logs(run)
    try:
        assert status == 0
        assert "User selected directory %s" % chosen in log
        assert start_line(log) == (ELEVATED_START if elevated else UNELEVATED_START) % parameters
        # The copy records its install folder joined with jre\bin as it
        # received it.
        recorded = machine.reg_query("HKEY_CURRENT_USER\\Environment", "QUILL_PATH")
        print("QUILL_PATH:", recorded)
        assert recorded == copy_argument + "jre\\bin", recorded
        assert machine.unix_path(runtime_bin + "\\javaw.exe").is_file()
        check_application_ran_with(run, log, runtime_bin, jar)
    finally:
        remove_tree(machine, runtime_bin[:-len("\\jre\\bin")] + "\\jre")
        remove_tree(machine, install_folder.rstrip("\\") + "\\" + PROBE_NAME)
        if chosen != "C:\\":
            remove_tree(machine, "C:\\Quill Cases")


def test_folder_too_long_for_the_parameters_is_refused(machine, first_run, server):
    # A chosen folder of 246 characters (the browser returns at most MAX_PATH)
    # and a jdir of 251: 246 + 251 + 1 = 498 characters, more than the 495 that
    # the 512-byte parameters text holds.
    chosen = "C:" + "".join("\\" + c * 60 for c in "dfgh")
    jdir = "\\" + "j" * 250
    remove_tree(machine, "C:\\" + "d" * 60)
    machine.unix_path(chosen).mkdir(parents=True)
    run = first_run(strings={12: jdir})
    try:
        run.start_to_browser()
        print("tree:", run.select_folder(chosen))
        run.click("OK", title=BROWSER_TITLE)
        status = run.wait_exit(timeout=30)
    finally:
        run.kill()
        remove_tree(machine, "C:\\" + "d" * 60)
    log = printed_log(run)
    install_folder = chosen + jdir + "\\"
    assert len(chosen) == 246 and len(install_folder) == 498
    assert status == 1
    assert "User selected directory %s" % chosen in log
    assert ("The install folder is too long for the installer's command line (498 characters): %s"
            % install_folder) in log
    check_no_installer_copy(run, log, server)


def test_browser_preselects_nothing_on_32_bit_windows(wine32, display, artifacts, server, jar, archive):
    # %ProgramW6432% is not defined in a 32-bit prefix: it stays unexpanded and
    # selecting that text selects nothing.
    remove_runtimes(wine32)
    app = wine32.drive_c / "apps" / "first_run_32"
    shutil.rmtree(app, ignore_errors=True)
    app.mkdir(parents=True)
    run = FirstRun(wine32, display, app, artifacts, server, jar, archive=archive)
    try:
        _, _, chain = run.start_to_browser()
        print("tree selection:", chain)
        assert "Program Files" not in chain, chain
        run.click("Cancel", title=BROWSER_TITLE)
        assert run.wait_exit(timeout=30) == 1
    finally:
        run.kill()
    assert "User cancelled folder selection." in run.log()
