"""The console launcher (quill-pack --console) under Wine: in a terminal
(tmux gives it a pseudo-terminal, which Wine makes its console) the Java
program's output appears on the screen, it reads what the user types, and its
exit status is the launcher's; the diagnostics stay off the screen, in the log
only with QUILL_LOG=1; failures are lines on standard error; the download path
stays windowed."""
import re
import shutil
import time

import pytest

import harness
from console_support import Terminal
from first_run_support import FirstRun, remove_runtimes, runtime_archive, standin_report
import link_support as L
from launch_support import browser  # noqa: F401 (fixture)
from launch_support import make_jar, register_runtime, run_folders, run_path, temp_folder

# The log's start line, its second line.
START_LINE = re.compile(r"Quill launcher 1\.0\.0, started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(local time\)")

LOG = "quill_log.txt"


def pack_console(app_dir, name="Tool.exe", strings=None, jar=True, extra=()):
    jar_path = make_jar(app_dir / "tool.jar", payload_bytes=20000, seed=5) if jar else None
    return harness.pack(app_dir / name, jar=jar_path, example_host="", strings=strings,
                        extra_args=["--console"] + list(extra))


def log_lines(app_dir):
    return [line for line in harness.read_log(app_dir / LOG) if line]


@pytest.fixture
def console_runtime(wine64):
    """A registered stand-in runtime whose java.exe greets, asks for a line
    and ends with status 7."""
    bin_dir = register_runtime(wine64, "11.0", "C:\\console\\jre", run_output=b"Hello from the console program\n",
                               run_read_line=1, run_exit=7)
    return wine64, bin_dir


# --- in a terminal -------------------------------------------------------------------

# Only QUILL_LOG=1 keeps the log: any other value (10 here) is as good as none.
@pytest.mark.parametrize("quill_log", [None, "1", "10"], ids=["without_QUILL_LOG", "with_QUILL_LOG_1", "with_QUILL_LOG_10"])
def test_program_shares_the_terminal(console_runtime, app_dir, quill_log):
    prefix, bin_dir = console_runtime
    exe = pack_console(app_dir)
    with Terminal(prefix, [exe.name, "first", "two words"], cwd=app_dir, env={"QUILL_LOG": quill_log}) as term:
        term.wait_for("STANDIN prompt>")
        term.type_line("typed by the user")
        status = term.wait_exit()
        screen = term.screen()
    print(screen)
    # The program's exit status is the launcher's.
    assert status == 7, screen
    # Its output reached the terminal directly, and so did what was typed.
    for line in ["STANDIN exe=C:\\console\\jre\\bin\\java.exe", "STANDIN arg[3]=<first>", "STANDIN arg[4]=<two words>",
                 "STANDIN stdin=present", "STANDIN console=present", "Hello from the console program",
                 "STANDIN read=<typed by the user>"]:
        assert line in screen, line
    assert len(harness.standin_starts(bin_dir)) == 1
    # The launcher's own lines never reach the program's terminal.
    for diagnostic in ["Running in launcher mode.", "Loaded info from string table:", "Launching!", "main() returning"]:
        assert diagnostic not in screen, diagnostic
    if quill_log != "1":
        assert not (app_dir / LOG).exists(), "no log without QUILL_LOG=1"
        return
    lines = log_lines(app_dir)
    print("\n".join(lines))
    assert lines[0] == "Output redirected to %s\\%s" % (prefix.c_path(app_dir), LOG), lines[:3]
    assert START_LINE.fullmatch(lines[1]), lines[:3]
    assert lines[2] == "Running in launcher mode.", lines[:3]
    temp_windows, _ = temp_folder(prefix)
    # The JAR is in a folder of the run's own.
    jar = run_path(temp_windows, "Tool_Numo", "temp file.jar").pattern
    command = re.compile(re.escape('"C:\\console\\jre\\bin\\java.exe" -jar "') + jar + re.escape('" first "two words"'))
    assert any(command.fullmatch(line) for line in lines), lines
    assert "Java application has terminated with exit code 7." in lines, lines
    assert "Temp file successfully deleted." in lines, lines
    assert lines[-1] == "main() returning with exit code 7", lines[-3:]
    # Nothing is relayed: the program's output is on the screen only.
    assert not any(line.startswith("STANDIN") or "Hello from" in line for line in lines), lines


def test_no_runtime_is_an_error_line_in_the_terminal(wine64, app_dir):
    exe = pack_console(app_dir)
    with Terminal(wine64, [exe.name], cwd=app_dir, env={"JAVA_HOME": None, "JRE_PATH": None, "JDK_PATH": None,
                                                       "QUILL_PATH": None}) as term:
        status = term.wait_exit()
        screen = term.screen()
    print(screen)
    assert status == 1, screen
    assert ("No JRE found: Numo requires a JRE version of at least 1.8, but this was not found on your system. "
            "Please download it here: https://www.java.com/download/") in screen, screen
    assert "Running in launcher mode." not in screen, screen


# Ctrl+C reaches every program attached to the console, the launcher
# included: the Java program ends of it (the stand-in with status 130, as
# Java does), while the launcher outlives it to return that status and delete
# the extracted JAR (ended by the event itself, it would leave both undone).
# Wine 8's console on a pseudo-terminal does not turn a Ctrl+C typed in the
# terminal into CTRL_C_EVENT (the terminal echoes ^C and nothing ends), so the
# stand-in presses it itself with GenerateConsoleCtrlEvent, which sends the
# same event to every program of the console. (Wine's default handling of the
# event also ends a program with status 0, where Windows gives
# STATUS_CONTROL_C_EXIT: one more reason for the stand-in's own status.)
def test_ctrl_c_reaches_the_program_and_the_launcher_outlives_it(wine64, app_dir):
    bin_dir = register_runtime(wine64, "11.0", "C:\\console\\interrupted", run_output=b"pressing Ctrl+C\n",
                               run_ctrl_c=1, run_sleep_ms=30000)
    exe = pack_console(app_dir)
    temp_windows, temp_unix = temp_folder(wine64)
    with Terminal(wine64, [exe.name], cwd=app_dir, env={"QUILL_LOG": "1"}) as term:
        status = term.wait_exit(timeout=25)
        screen = term.screen()
    print(screen)
    lines = log_lines(app_dir)
    print("\n".join(lines[-6:]))
    assert "pressing Ctrl+C" in screen and "STANDIN ctrl_c=received" in screen, screen
    assert status == 130, (status, screen)
    assert lines[-1] == "main() returning with exit code 130", lines[-4:]
    assert "Temp file successfully deleted." in lines, lines
    assert run_folders(temp_unix, "Tool_Numo") == [], run_folders(temp_unix, "Tool_Numo")
    assert len(harness.standin_starts(bin_dir)) == 1


# --- standard handles as files ---------------------------------------------------------

ERROR_CASES = [
    # (id, runtime: None, "javaw only" or "full", strings, exit status, standard error)
    ("no_runtime", None, {}, 1,
     "No JRE found: Numo requires a JRE version of at least 1.8, but this was not found on your system. "
     "Please download it here: https://www.java.com/download/\n"),
    # A runtime without java.exe cannot run a console program.
    ("runtime_without_java_exe", "javaw only", {}, 1,
     "No JRE found: Numo requires a JRE version of at least 1.8, but this was not found on your system. "
     "Please download it here: https://www.java.com/download/\n"),
    ("required_file_missing", "full", {2: "missing.jar"}, 1,
     "Error: The required file missing.jar cannot be found. Most likely, you have not extracted the application "
     "from the zip archive. Please unzip the application before running it.\n"),
    ("strp_beyond_the_path", "full", {14: "9999"}, 1, None),
]


@pytest.mark.parametrize("case", ERROR_CASES, ids=[c[0] for c in ERROR_CASES])
@pytest.mark.parametrize("quill_log", [None, "1"], ids=["quiet", "logged"])
def test_failures_are_lines_on_standard_error(wine64, app_dir, case, quill_log):
    name, runtime, strings, status, stderr = case
    if runtime:
        bin_dir = register_runtime(wine64, "11.0", "C:\\console\\err_" + name)
        if runtime == "javaw only":
            (bin_dir / "java.exe").unlink()
    exe = pack_console(app_dir, strings=strings)
    out = app_dir / "stdout.txt"
    env = {"QUILL_LOG": quill_log, "JAVA_HOME": None, "JRE_PATH": None, "JDK_PATH": None, "QUILL_PATH": None}
    result = wine64.run([exe], cwd=app_dir, env=env, stdout_path=out)
    err = result.stderr.decode("utf-8").replace("\r\n", "\n")
    print(name, result.returncode, repr(err))
    assert result.returncode == status, result
    if stderr is None:
        # The length of the path in the run's own folder, in characters.
        strp = re.fullmatch(r"strp 9999 is outside 0 to (\d+), the length of the extraction path!\n", err)
        assert strp and int(strp.group(1)) > len(temp_folder(wine64)[0] + "Tool_Numo\\1-1\\temp file.jar"), err
        stderr = err
    assert err == stderr, err
    # Standard output carries none of the launcher's diagnostics.
    assert out.read_bytes() == b"", out.read_bytes()
    if quill_log is None:
        assert not (app_dir / LOG).exists()
    else:
        lines = log_lines(app_dir)
        assert stderr.rstrip("\n") in lines, lines
        assert lines[-1] == "main() returning with exit code %d" % status, lines[-3:]
        if runtime == "javaw only":
            assert "Passed over JRE 11.0 at C:\\console\\err_%s\\bin: it has no java.exe" % name in lines, lines


def test_the_highest_runtime_with_java_exe_runs(wine64, app_dir):
    newest = register_runtime(wine64, "17.0", "C:\\console\\javaw_only")
    (newest / "java.exe").unlink()
    register_runtime(wine64, "11.0", "C:\\console\\full", run_output=b"from 11\n")
    exe = pack_console(app_dir)
    out = app_dir / "stdout.txt"
    result = wine64.run([exe], cwd=app_dir, env={"QUILL_LOG": "1"}, stdout_path=out)
    text = out.read_bytes().decode("utf-8")
    lines = log_lines(app_dir)
    assert result.returncode == 0, result
    assert "STANDIN exe=C:\\console\\full\\bin\\java.exe" in text, text
    assert "Passed over JRE 17.0 at C:\\console\\javaw_only\\bin: it has no java.exe" in lines, lines
    assert "Found adequate JRE (11.0 >= 1.8)" in lines, lines
    assert harness.standin_starts(newest) == []


# The program's standard output and standard error are its own and stay
# apart (app.exe >out.txt 2>err.txt): neither is the other's, nor the log's.
@pytest.mark.parametrize("quill_log", [None, "1"], ids=["quiet", "logged"])
def test_program_errors_reach_standard_error_apart_from_its_output(wine64, app_dir, quill_log):
    register_runtime(wine64, "11.0", "C:\\console\\streams", run_output=b"to standard output\n",
                     run_error=b"to standard error\n", run_exit=3)
    exe = pack_console(app_dir)
    out = app_dir / "stdout.txt"
    result = wine64.run([exe], cwd=app_dir, env={"QUILL_LOG": quill_log}, stdout_path=out)
    text = out.read_bytes().decode("utf-8")
    err = result.stderr.decode("utf-8")
    print(result.returncode, repr(err), text)
    assert result.returncode == 3, result
    assert err == "to standard error\n", err
    assert "to standard output\n" in text and "STANDIN exe=C:\\console\\streams\\bin\\java.exe" in text, text
    assert "to standard error" not in text, text
    if quill_log:
        lines = log_lines(app_dir)
        assert lines[-1] == "main() returning with exit code 3", lines[-3:]
        assert not any("to standard" in line for line in lines), lines
    else:
        assert not (app_dir / LOG).exists()


# The runtime preference keeps its order when the console launcher passes over
# a runtime without java.exe: the next one it allows runs, and the log gives
# each reason. (id, rtpref, runtimes as (version, home, bits, has java.exe,
# bundled), the home that runs, the reasons by home)
PREFERENCE_CASES = [
    ("64_first_the_next_64_bit", "64/32",
     [("21.0", "C:\\console\\p32", 32, True, False), ("17.0", "C:\\console\\p64a", 64, False, False),
      ("11.0", "C:\\console\\p64b", 64, True, False)],
     "C:\\console\\p64b",
     {"C:\\console\\p64a": ("17.0", "it has no java.exe"),
      "C:\\console\\p32": ("21.0", "32-bit, and 64-bit ones come first")}),
    # Every runtime without java.exe is passed over, not only the first.
    ("two_in_a_row_without_java_exe", "any",
     [("21.0", "C:\\console\\row_a", 64, False, False), ("17.0", "C:\\console\\row_b", 64, False, False),
      ("11.0", "C:\\console\\row_c", 64, True, False), ("1.8", "C:\\console\\row_d", 64, True, False)],
     "C:\\console\\row_c",
     {"C:\\console\\row_a": ("21.0", "it has no java.exe"), "C:\\console\\row_b": ("17.0", "it has no java.exe")}),
    ("bundled_without_java_exe_the_installed_one", "any",
     [("11.0.21", "bundled", 64, False, True), ("17.0.9", "C:\\console\\installed", 64, True, False)],
     "C:\\console\\installed", {"bundled": ("11.0.21", "it has no java.exe")}),
]


@pytest.mark.parametrize("case", PREFERENCE_CASES, ids=[c[0] for c in PREFERENCE_CASES])
def test_runtime_preference_holds_past_a_runtime_without_java_exe(wine64, app_dir, case):
    _, rtpref, runtimes, runs, reasons = case
    bundled_home = wine64.c_path(app_dir) + "\\runtime"
    homes = {}
    for version, home, bits, console_java, bundled in runtimes:
        if bundled:
            bin_dir = harness.install_standin(wine64, bundled_home, bits=bits,
                                              release='JAVA_VERSION="%s"\n' % version)
            homes[home] = bundled_home
        else:
            bin_dir = register_runtime(wine64, version, home, view=bits, bits=bits)
            homes[home] = home
        if not console_java:
            (bin_dir / "java.exe").unlink()
    exe = pack_console(app_dir, strings={18: "runtime", 19: rtpref})
    out = app_dir / "stdout.txt"
    result = wine64.run([exe], cwd=app_dir, env={"QUILL_LOG": "1"}, stdout_path=out)
    text = out.read_bytes().decode("utf-8")
    lines = log_lines(app_dir)
    print(result.returncode, text, "\n".join(lines))
    assert result.returncode == 0, result
    assert "STANDIN exe=%s\\bin\\java.exe" % runs in text, text
    passed = sorted(line for line in lines if line.startswith("Passed over JRE "))
    assert passed == sorted("Passed over JRE %s at %s\\bin: %s" % (version, homes[home], why)
                            for home, (version, why) in reasons.items()), passed


# The publisher's words and address: the console launcher has no box to answer
# Yes or No, so its line on standard error names the address, and nothing is
# opened (the browser stand-in records any start).
NO_JRE_WORDS = "Numo needs Java %s from Example Corp.\r\nOpen the support page?"
SUPPORT = "https://support.example.com/numo/java?from=console"
NO_JRE_CASES = [
    ("text_and_address", {20: NO_JRE_WORDS, 21: SUPPORT},
     "No JRE found: Numo needs Java at least 1.8 from Example Corp. Open the support page? %s\n" % SUPPORT),
    ("address_only", {21: SUPPORT},
     "No JRE found: Numo requires a JRE version of at least 1.8, but this was not found on your system. "
     "Please download it here: %s\n" % SUPPORT),
    ("text_naming_the_address", {20: "Get Java %s at " + SUPPORT, 21: SUPPORT},
     "No JRE found: Get Java at least 1.8 at %s\n" % SUPPORT),
    ("text_only", {20: "Numo needs Java %s."}, "No JRE found: Numo needs Java at least 1.8.\n"),
]


@pytest.mark.parametrize("case", NO_JRE_CASES, ids=[c[0] for c in NO_JRE_CASES])
def test_no_jre_in_the_publishers_words_names_the_address(wine64, app_dir, browser, case):
    name, strings, stderr = case
    exe = pack_console(app_dir, strings=strings)
    out = app_dir / "stdout.txt"
    env = {"QUILL_LOG": "1", "JAVA_HOME": None, "JRE_PATH": None, "JDK_PATH": None, "QUILL_PATH": None}
    result = wine64.run([exe], cwd=app_dir, env=env, stdout_path=out)
    err = result.stderr.decode("utf-8").replace("\r\n", "\n")
    lines = log_lines(app_dir)
    print(name, result.returncode, repr(err), "\n".join(lines[-5:]))
    assert result.returncode == 1, result
    assert err == stderr, err
    assert out.read_bytes() == b"", out.read_bytes()
    assert lines[-2:] == ["No JRE available, exiting.", "main() returning with exit code 1"], lines[-3:]
    if 21 in strings:
        assert "The console launcher opens no address: %s is named on standard error." % SUPPORT in lines, lines
    # Long enough for a browser the shell had been asked to start.
    time.sleep(2)
    assert harness.standin_starts(browser) == [], harness.standin_starts(browser)
    assert not any(line.startswith("Opening ") or line.startswith("User chose") for line in lines), lines


def test_output_redirected_to_files_goes_to_the_program(wine64, app_dir):
    # As "Tool.exe > out.txt" in a command prompt: the program writes into the
    # files the launcher was given.
    register_runtime(wine64, "11.0", "C:\\console\\files", run_output=b"into the file\n", run_exit=3)
    exe = pack_console(app_dir)
    out = app_dir / "stdout.txt"
    result = wine64.run([exe, "x"], cwd=app_dir, stdout_path=out)
    text = out.read_bytes().decode("utf-8")
    print(result, text)
    assert result.returncode == 3, result
    assert "STANDIN arg[3]=<x>" in text and "into the file" in text, text
    assert result.stderr == b"", result


# Where the log beside the program cannot be opened (a folder of its name
# stands there), or only through a link (a link to a file elsewhere, left as
# it is), it goes to %LOCALAPPDATA%\<exe name>\; only where that fails too is
# there a line on standard error, naming both.
@pytest.mark.parametrize("blocker", ["folder", "link"])
@pytest.mark.parametrize("fallback_opens", [True, False], ids=["fallback_opens", "neither_opens"])
def test_log_that_cannot_be_opened_is_a_line_on_standard_error(wine64, app_dir, fallback_opens, blocker):
    # The program runs all the same, and the launcher's lines stay out of its output.
    register_runtime(wine64, "11.0", "C:\\console\\nolog", run_output=b"still running\n", run_exit=4)
    exe = pack_console(app_dir)
    victim = app_dir.parent / (app_dir.name + "_victim") / "victim.txt"
    if blocker == "folder":
        (app_dir / LOG).mkdir()
    else:
        victim.parent.mkdir(parents=True, exist_ok=True)
        victim.write_text("an important file\n")
        L.make_link(app_dir / LOG, victim)
    before, _ = L.tree_digest(victim.parent)
    local, local_unix = wine64.local_app_data()
    fallback = local + "\\Tool\\" + LOG
    fallback_unix = local_unix / "Tool"
    if fallback_unix.exists():
        shutil.rmtree(fallback_unix)
    if not fallback_opens:
        (fallback_unix / LOG).mkdir(parents=True)
    out = app_dir / "stdout.txt"
    try:
        result = wine64.run([exe], cwd=app_dir, env={"QUILL_LOG": "1"}, stdout_path=out)
        logged = log_lines(fallback_unix) if fallback_opens else []
    finally:
        shutil.rmtree(fallback_unix, ignore_errors=True)
    err = result.stderr.decode("utf-8")
    text = out.read_bytes().decode("utf-8")
    print(result.returncode, repr(err), text, "\n".join(logged))
    assert result.returncode == 4, result
    assert "still running" in text and "Running in launcher mode." not in text, text
    assert L.tree_digest(victim.parent)[0] == before, "the file behind the link changed"
    beside = wine64.c_path(app_dir) + "\\" + LOG
    if blocker == "link":
        assert (app_dir / LOG).is_symlink()
    if fallback_opens:
        assert err == "", err
        if blocker == "folder":
            assert re.fullmatch(re.escape("Output redirected to %s (%s cannot be written (" % (fallback, beside)) +
                                r"0x[0-9a-f]+\)\)", logged[0]), logged[:2]
        else:
            assert logged[0] == "Output redirected to %s (%s is reached through a link, which is not followed)" % (
                fallback, beside), logged[:2]
        assert logged[-1] == "main() returning with exit code 4", logged[-3:]
    elif blocker == "folder":
        assert re.fullmatch(r"The log %s cannot be opened \(0x[0-9a-f]+\), nor %s \(0x[0-9a-f]+\)!\r?\n" % (
            re.escape(beside), re.escape(fallback)), err), err
    else:
        # 0x2a9: the system's code for a link that is not followed; 0x5: a
        # folder stands where the other log would be.
        assert err.replace("\r\n", "\n") == "The log %s cannot be opened (0x2a9), nor %s (0x5)!\n" % (
            beside, fallback), err


def test_single_instance_console_program_exits_0_when_running(wine64, app_dir):
    # A console program has no window of its own to bring forward; the second
    # start still leaves it alone.
    bin_dir = register_runtime(wine64, "11.0", "C:\\console\\single", run_read_line=1, run_exit=5)
    exe = pack_console(app_dir, strings={22: "1"})
    with Terminal(wine64, [exe.name], cwd=app_dir) as first:
        first.wait_for("STANDIN prompt>")
        with Terminal(wine64, [exe.name], cwd=app_dir) as second:
            assert second.wait_exit() == 0, second.screen()
            assert second.screen().strip() == "", "nothing on the second one's screen: %r" % second.screen()
        assert len(harness.standin_starts(bin_dir)) == 1
        first.type_line("done")
        assert first.wait_exit() == 5
    # Once the first has ended, a start runs the program again.
    with Terminal(wine64, [exe.name], cwd=app_dir) as third:
        third.wait_for("STANDIN prompt>")
        third.type_line("again")
        assert third.wait_exit() == 5
    assert len(harness.standin_starts(bin_dir)) == 2


# --- the download path ---------------------------------------------------------------------

def test_download_path_stays_windowed(wine64, display, artifacts, http_server, app_dir):
    # No runtime: the console launcher asks in a box, lets the user pick the
    # folder, and its installer copy (the console program itself, started
    # with _installJRE_) shows the progress window and writes its own log; then
    # java.exe of the new runtime runs in the launcher's standard handles.
    # (Under Wine the copy is started at once, without elevation; on Windows
    # the elevated copy gets a console of its own, which it gives up first
    # thing, so a console window may flash before the progress window.)
    remove_runtimes(wine64)
    archive = runtime_archive(artifacts / "runtime.zip", with_console_java=True)
    server = http_server(archive.read_bytes())
    run = FirstRun(wine64, display, app_dir, artifacts, server, make_jar(app_dir / "tool.jar"), exe_name="Tool.exe",
                   archive=archive, pack_args=["--console"], start_env={"QUILL_LOG": "1"})
    status = run.install_and_launch(launch_label="Launch Numo")
    stdout = (artifacts / "launcher_stdout.txt").read_bytes().decode("utf-8").replace("\r\n", "\n").split("\n")
    print("\n".join(run.log()[-30:]))
    print("\n".join(stdout))
    assert status == 0, run.log()
    report = standin_report(stdout)
    assert report.get("exe", "").endswith("\\Bracken\\jre\\bin\\java.exe"), report
    assert "Hello from the downloaded runtime" in stdout, stdout
    inst = [line for line in run.inst_log() if line]
    assert START_LINE.fullmatch(inst[1]) and inst[2] == "Running in installer mode.", inst[:3]
    assert inst[-1] == "main() returning with exit code 0", inst[-3:]
    lines = run.log()
    assert "Installer completed with exit code 0" in lines, lines
    assert re.search(r"java\.exe\" -jar ", "\n".join(lines)), lines
