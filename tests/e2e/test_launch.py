"""Launcher mode from end to end: a packed launcher under Wine picks a
registered stand-in runtime, extracts its JAR, runs it with the user's
arguments and relays its output into quill_log.txt; the message boxes of the
required-file check and of a missing runtime, read and answered with the UI
driver; and the failures of extraction that can be provoked."""
import re
import shutil
import time
from pathlib import Path

import pytest

import harness
from launch_support import (Run, make_jar, pack_launcher, register_runtime, run_in_folder, run_launcher,
                            temp_folder)


def log_has(run, line):
    return line in run.lines


# --- runtime selection ------------------------------------------------------------

SELECTION_CASES = [
    # (id, registered versions, settings, version expected to run, "Found adequate JRE" line)
    ("highest_of_three", ["1.7", "11.0", "1.8"], {}, "11.0", "Found adequate JRE (11.0 >= 1.8)"),
    ("jmin_equals_jmax", ["11.0", "1.8.0_251", "1.9", "1.7"], {6: "1", 7: "8"}, "1.8.0_251",
     "Found adequate JRE (1.8 >= 1.8 >= 1.8)"),
    ("jmax_minor_minus_one", ["11.0", "10.0.2", "1.8"], {6: "11", 7: "-1"}, "10.0.2",
     "Found adequate JRE (11.-1 >= 10.0 >= 1.8)"),
    ("numbers_not_texts", ["1.7", "1.10"], {}, "1.10", "Found adequate JRE (1.10 >= 1.8)"),
]


@pytest.mark.parametrize("case", SELECTION_CASES, ids=[c[0] for c in SELECTION_CASES])
def test_selection_runs_the_highest_adequate_runtime(wine64, app_dir, case):
    name, versions, strings, expected, found_line = case
    homes = {}
    for version in versions:
        home = "C:\\java\\sel_%s_%s" % (name, version.replace(".", "_"))
        homes[version] = (home, register_runtime(wine64, version, home))
    jar = make_jar(app_dir / "app.jar")
    exe = pack_launcher(app_dir, "Sel%s.exe" % name[:8], jar=jar, strings=strings)

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    assert log_has(run, found_line), run
    report = run.standin()
    expected_exe = homes[expected][0] + "\\bin\\javaw.exe"
    assert report.get("exe") == expected_exe, "ran %r, expected %r\n%r" % (report.get("exe"), expected_exe, run)
    assert log_has(run, '"%s" -jar "%s"' % (expected_exe, report["args"][1])), run
    # Only the chosen stand-in was started (registry runtimes are not probed).
    for version, (home, bin_dir) in homes.items():
        starts = harness.standin_starts(bin_dir)
        assert len(starts) == (1 if version == expected else 0), "%s started %r" % (version, starts)


# --- the embedded JAR -------------------------------------------------------------

def test_jar_arrives_byte_for_byte_as_one_quoted_argument(wine64, app_dir):
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    jar = make_jar(app_dir / "app.jar", payload_bytes=123457, seed=7)
    exe = pack_launcher(app_dir, "JarCopy.exe", jar=jar)
    temp_windows, temp_unix = temp_folder(wine64)
    folder = temp_unix / "JarCopy_Numo"
    if folder.exists():
        shutil.rmtree(folder)

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    expected_path = temp_windows + "JarCopy_Numo\\temp file.jar"
    report = run.standin()
    assert report["args"] == ["-jar", expected_path], report
    assert report["size"] == jar.stat().st_size, report
    assert report["sha256"] == harness.sha256_file(jar), report
    for line in ["Extracting RCDATA at slot 1...", "Temp file successfully extracted.",
                 '"C:\\java\\jre8\\bin\\javaw.exe" -jar "%s"' % expected_path,
                 "Java application has terminated.", "Temp file successfully deleted.",
                 "main() returning with exit code 0"]:
        assert log_has(run, line), "missing %r in %r" % (line, run)
    # The file is gone after the run; its folder stays.
    assert folder.is_dir(), folder
    assert not (folder / "temp file.jar").exists(), list(folder.iterdir())


def test_strp_cuts_the_end_of_the_inserted_path(wine64, app_dir):
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Strp4.exe", jar=make_jar(app_dir / "app.jar"), strings={14: "4"})
    temp_windows, _ = temp_folder(wine64)

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    report = run.standin()
    assert report["args"] == ["-jar", temp_windows + "Strp4_Numo\\temp file"], report
    # The file itself was written under its full name and deleted afterwards.
    assert log_has(run, "Temp file successfully extracted."), run
    assert log_has(run, "Temp file successfully deleted."), run


def test_template_without_placeholder_still_extracts(wine64, app_dir):
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "NoPlace.exe", jar=make_jar(app_dir / "app.jar"), strings={3: "-cp lib app.Main"})
    _, temp_unix = temp_folder(wine64)

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    assert run.standin()["args"] == ["-cp", "lib", "app.Main"], run
    assert log_has(run, '"C:\\java\\jre8\\bin\\javaw.exe" -cp lib app.Main'), run
    assert log_has(run, "Temp file successfully extracted."), run
    assert log_has(run, "Temp file successfully deleted."), run
    assert (temp_unix / "NoPlace_Numo").is_dir()


def test_template_conversions_are_copied_not_formatted(wine64, app_dir):
    # "%s %s", "%n" and "%d" would be undefined or harmful as a print format;
    # only "%s" and "%%" are expanded.
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Conv.exe", jar=make_jar(app_dir / "app.jar"),
                        strings={3: '-jar "%s" "%s" %n %d 100%% %x'})
    temp_windows, _ = temp_folder(wine64)

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    path = temp_windows + "Conv_Numo\\temp file.jar"
    assert run.standin()["args"] == ["-jar", path, path, "%n", "%d", "100%", "%x"], run


NO_EXTRACTION_CASES = [
    # (id, with JAR, temp, expected log line)
    ("neither", False, "", "No RCDATA to extract."),
    ("resource_without_temp", True, "", "Warning: RCDATA was found but temp file name was not defined."),
    ("temp_without_resource", False, "temp file.jar", "Warning: Temp file name was defined but RCDATA was not found!"),
]


@pytest.mark.parametrize("case", NO_EXTRACTION_CASES, ids=[c[0] for c in NO_EXTRACTION_CASES])
def test_without_resource_or_temp_the_command_line_stays(wine64, app_dir, case):
    name, with_jar, temp, expected = case
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    jar = make_jar(app_dir / "app.jar") if with_jar else None
    exe = pack_launcher(app_dir, "NoEx%s.exe" % name[:6], jar=jar, strings={13: temp})
    _, temp_unix = temp_folder(wine64)
    folder = temp_unix / ("NoEx%s_Numo" % name[:6])
    if folder.exists():
        shutil.rmtree(folder)

    run = run_launcher(wine64, exe, ["one arg"])

    assert run.returncode == 0, run
    assert log_has(run, expected), run
    # The "%s" of the template stays in place; nothing is extracted or deleted.
    assert log_has(run, '"C:\\java\\jre8\\bin\\javaw.exe" -jar "%s" "one arg"'), run
    assert run.standin()["args"] == ["-jar", "%s", "one arg"], run
    assert not log_has(run, "Extracting RCDATA at slot 1..."), run
    assert not any("Temp file successfully" in line for line in run.lines), run
    assert not folder.exists()


# --- the user's arguments ------------------------------------------------------------

ARGUMENT_CASES = [
    ("none", []),
    ("plain", ["alpha", "beta"]),
    ("blanks", ["C:\\My Documents\\report 1.txt", "a", "b c"]),
    ("quotes_and_backslashes", ['say "hi"', 'C:\\dir\\', 'C:\\my dir\\', 'a\\"b', '\\\\server\\share x\\\\', '"']),
    ("empty", ["", "x", ""]),
    ("percent_and_token", ["%s", "100%", "_installJRE_"]),
    ("install_token_alone", ["_installJRE_"]),
    ("tab", ["a\tb"]),
]


@pytest.mark.parametrize("case", ARGUMENT_CASES, ids=[c[0] for c in ARGUMENT_CASES])
def test_arguments_arrive_exactly_as_given(wine64, app_dir, case):
    name, args = case
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Args.exe", jar=make_jar(app_dir / "app.jar"))
    temp_windows, _ = temp_folder(wine64)

    run = run_launcher(wine64, exe, args)

    assert run.returncode == 0, run
    got = run.standin()["args"]
    assert got == ["-jar", temp_windows + "Args_Numo\\temp file.jar"] + args, "got %r for %r" % (got, args)


# --- working folder, standard input, console --------------------------------------------

CWD_CASES = [
    # (id, launcher name, string 15, started by its bare file name, where the
    # Java program starts: the launcher's "program" folder or its "current" one)
    ("cwd_1_starts_java_in_the_program_folder", "Cwd1", "1", False, "program"),
    ("cwd_0_inherits_the_launcher_current_folder", "Cwd0", "0", False, "current"),
    # Started by file name alone (found through PATH), exeDir is empty: the
    # Java program starts in the launcher's current folder, where the log is too.
    ("cwd_1_with_a_bare_program_name_passes_no_folder", "Bare", "1", True, "current"),
]


@pytest.mark.parametrize("case", CWD_CASES, ids=[c[0] for c in CWD_CASES])
def test_working_folder_of_the_java_program(wine64, app_dir, case):
    _, name, cwd, bare, starts_in = case
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, name + ".exe", jar=make_jar(app_dir / "app.jar"), strings={15: cwd})
    elsewhere = app_dir / "elsewhere"
    elsewhere.mkdir()

    if bare:
        result = run_in_folder(wine64, wine64.c_path(elsewhere), [exe.name, "x"],
                               env={"WINEPATH": wine64.c_path(app_dir)})
        log = elsewhere / "quill_log.txt"
        assert log.exists(), list(elsewhere.iterdir())
        run = Run(result, log)
    else:
        run = run_launcher(wine64, exe, cwd=elsewhere)

    assert run.returncode == 0, run
    report = run.standin()
    assert report["cwd"] == wine64.c_path(app_dir if starts_in == "program" else elsewhere), report
    # The stand-in is a GUI program like javaw.exe: no standard input, no console.
    assert report["stdin"] == "none", report
    assert report["console"] == "none", report
    if bare:
        assert run.lines[0] == "Output redirected to quill_log.txt", run
        assert "STANDIN arg[3]=<x>" in run.lines, run


def test_console_runtime_gets_no_console_window(wine64, app_dir):
    # A console-subsystem program in the place of javaw.exe: CREATE_NO_WINDOW
    # keeps it from opening a console window.
    # Wine: such a program sees a standard input handle although none was
    # given (Wine hands a console program its own console handles when the
    # given ones are empty), so stdin is checked only with the GUI stand-in.
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\con8")
    shutil.copyfile(harness.STANDIN / "java.exe", bin_dir / "javaw.exe")
    exe = pack_launcher(app_dir, "Console.exe", jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    assert run.standin()["console"] == "none", run


# --- the relay ----------------------------------------------------------------------

def relayed_block(run):
    """The bytes relayed between the stand-in's report and the end line."""
    raw = run.raw
    end = raw.rindex(b"Java application has terminated.")
    last_report = raw.rindex(b"STANDIN ", 0, end)
    start = raw.index(b"\n", last_report) + 1
    return raw[start:end]


def test_silent_program(wine64, app_dir):
    register_runtime(wine64, "1.8", "C:\\java\\jre8", run_silent=1)
    exe = pack_launcher(app_dir, "Silent.exe", jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    i = run.lines.index("Launching!")
    assert run.lines[i + 1] == "", run
    assert run.lines[i + 2].startswith('"C:\\java\\jre8\\bin\\javaw.exe" -jar '), run
    assert run.lines[i + 3] == "Java application has terminated.", run


def generated_output(count):
    """What the stand-in prints for run_output_bytes=count."""
    chunk = bytes((0x0A if i % 64 == 63 else ord("a") + i % 26) for i in range(65536))
    whole, rest = divmod(count, len(chunk))
    return chunk * whole + chunk[:rest]


def test_ten_megabytes_of_output_arrive_whole(wine64, app_dir):
    size = 10 * 1024 * 1024
    register_runtime(wine64, "1.8", "C:\\java\\jre8", run_output_bytes=size)
    exe = pack_launcher(app_dir, "Big.exe", jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe, timeout=300)

    assert run.returncode == 0, run
    block = relayed_block(run)
    # The log is a text file: each line feed is written as CR LF.
    expected = generated_output(size).replace(b"\n", b"\r\n")
    assert len(block) == len(expected), (len(block), len(expected))
    assert block == expected


def test_nul_byte_does_not_cut_the_output(wine64, app_dir):
    # The relay writes the bytes it received, NUL included, rather than the
    # text up to the first NUL of a chunk.
    register_runtime(wine64, "1.8", "C:\\java\\jre8", run_output=b"before\x00after\nnext line\n")
    exe = pack_launcher(app_dir, "Nul.exe", jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    assert relayed_block(run) == b"before\x00after\r\nnext line\r\n", relayed_block(run)


def test_non_zero_exit_of_java_still_gives_0(wine64, app_dir):
    register_runtime(wine64, "1.8", "C:\\java\\jre8", run_exit=3, run_output=b"failing now\n")
    exe = pack_launcher(app_dir, "Exit3.exe", jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    assert log_has(run, "failing now"), run
    assert run.lines[-2:] == ["main() returning with exit code 0", ""], run.lines[-3:]


def test_relay_waits_for_a_child_that_inherited_the_pipe(wine64, app_dir):
    register_runtime(wine64, "1.8", "C:\\java\\jre8", run_child_ms=2000, run_child_text=b"child says bye\n")
    exe = pack_launcher(app_dir, "Child.exe", jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    assert "child says bye" in run.lines, run
    assert run.lines.index("child says bye") < run.lines.index("Java application has terminated."), run
    assert run.lines.index("Java application has terminated.") < run.lines.index("Temp file successfully deleted."), run
    assert run.seconds >= 2.0, run.seconds


# --- message boxes ----------------------------------------------------------------------

def read_and_answer_box(prefix, display, title, shot):
    """Waits for the box, reads its text, takes a screenshot, presses OK."""
    status, out = harness.uidriver(prefix, "wait", "--title", title, "--timeout", "30")
    assert status == 0, out
    status, out = harness.uidriver(prefix, "dump", "--title", title)
    assert status == 0, out
    window, controls = harness.parse_dump(out)
    display.screenshot(shot)
    status, click = harness.uidriver(prefix, "click", "--title", title, "--button", "OK")
    assert status == 0, click
    texts = [c.get("text", "") for c in controls if c.get("class") == "Static" and c.get("text")]
    buttons = [c.get("text", "") for c in controls if c.get("class") == "Button"]
    return window, texts, buttons


REQUIRED_TEXT = ("The required file %s cannot be found.\r\nMost likely, you have not extracted the application\r\n"
                 "from the zip archive. Please unzip the application\r\nbefore running it.")


@pytest.mark.parametrize("mode", ["launcher", "installer"])
def test_required_file_box(wine64, app_dir, display, artifacts, mode):
    exe = pack_launcher(app_dir, "Req.exe", jar=make_jar(app_dir / "app.jar"), strings={2: "lib\\core.jar"})
    args = [exe] if mode == "launcher" else [exe, "_installJRE_", "C:\\Quill Runtime\\"]
    log = app_dir / ("quill_log.txt" if mode == "launcher" else "quill_inst_log.txt")

    proc = wine64.start(args)
    try:
        window, texts, buttons = read_and_answer_box(wine64, display, "Error", artifacts / ("required_%s.png" % mode))
        status = proc.wait(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()

    assert window["title"] == "Error", window
    assert texts == [REQUIRED_TEXT % "lib\\core.jar"], texts
    assert buttons == ["OK"], buttons
    assert status == 1, status
    lines = harness.read_log(log)
    assert lines[-2] == "main() returning with exit code 1", lines


@pytest.mark.parametrize("reqf", ["lib\\core.jar", "lib", "Numo-1.2.jar"])
def test_required_file_present_lets_the_run_go_on(wine64, app_dir, reqf):
    (app_dir / "lib").mkdir()
    (app_dir / "lib" / "core.jar").write_bytes(b"x")
    (app_dir / "Numo-1.2.jar").write_bytes(b"x")
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "ReqOk.exe", jar=make_jar(app_dir / "app.jar"), strings={2: reqf})

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    assert run.standin().get("exe") == "C:\\java\\jre8\\bin\\javaw.exe", run


NO_JRE_CASES = [
    ("two_numbers", {}, "Numo requires a JRE version of at least 1.8,"),
    ("four_numbers", {6: "11", 7: "0"}, "Numo requires a JRE version between 1.8 and 11.0,"),
]


@pytest.mark.parametrize("case", NO_JRE_CASES, ids=[c[0] for c in NO_JRE_CASES])
def test_no_jre_found_box(wine64, app_dir, display, artifacts, case):
    name, strings, first_line = case
    # Only runtimes outside the range: 1.7 and, for the bounded case, 12.0.
    register_runtime(wine64, "1.7", "C:\\java\\jre7")
    if strings:
        register_runtime(wine64, "12.0", "C:\\java\\jre12")
    exe = pack_launcher(app_dir, "NoJre.exe", jar=make_jar(app_dir / "app.jar"), strings=strings)

    proc = wine64.start([exe])
    try:
        window, texts, buttons = read_and_answer_box(wine64, display, "No JRE found", artifacts / ("nojre_%s.png" % name))
        status = proc.wait(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()

    expected = (first_line + "\r\nbut this was not found on your system.\r\nPlease download it here: \r\n"
                "https://www.java.com/download/")
    assert texts == [expected], texts
    assert buttons == ["OK"], buttons
    assert status == 0, status
    lines = harness.read_log(app_dir / "quill_log.txt")
    assert "No JRE available, exiting." in lines, lines
    assert lines[-2] == "main() returning with exit code 0", lines
    assert not any(line.startswith("Launching!") for line in lines), lines


# --- failures of extraction and launch ---------------------------------------------------

def test_extraction_folder_blocked_by_a_file(wine64, app_dir):
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Blocked.exe", jar=make_jar(app_dir / "app.jar"))
    temp_windows, temp_unix = temp_folder(wine64)
    blocker = temp_unix / "Blocked_Numo"
    if blocker.is_dir():
        shutil.rmtree(blocker)
    blocker.write_bytes(b"in the way")
    try:
        run = run_launcher(wine64, exe)
    finally:
        blocker.unlink()

    assert run.returncode == 1, run
    assert log_has(run, "Mkdir failed: %sBlocked_Numo" % temp_windows), run
    assert not log_has(run, "Launching!"), run
    assert harness.standin_starts(bin_dir) == []


def test_empty_resource_cannot_be_sized(wine64, app_dir):
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\jre8")
    empty = app_dir / "empty.jar"
    empty.write_bytes(b"")
    exe = pack_launcher(app_dir, "Empty.exe", jar=empty)

    run = run_launcher(wine64, exe)

    assert run.returncode == 1, run
    assert any(re.fullmatch(r"SizeofResource failed \(0x[0-9a-f]+\)!", line) for line in run.lines), run
    assert not log_has(run, "Launching!"), run
    assert harness.standin_starts(bin_dir) == []


def test_file_that_cannot_be_created_is_launched_anyway_then_reported(wine64, app_dir):
    # A folder stands where the file should be written: creating the file
    # fails, the launch still takes place, and the deletion afterwards fails.
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Dir.exe", jar=make_jar(app_dir / "app.jar"))
    temp_windows, temp_unix = temp_folder(wine64)
    in_the_way = temp_unix / "Dir_Numo" / "temp file.jar"
    in_the_way.mkdir(parents=True, exist_ok=True)
    try:
        run = run_launcher(wine64, exe)
    finally:
        shutil.rmtree(temp_unix / "Dir_Numo")

    assert run.returncode == 1, run
    assert any(re.fullmatch(r"CreateFile failed \(0x[0-9a-f]+\)!", line) for line in run.lines), run
    assert not log_has(run, "Temp file successfully extracted."), run
    assert log_has(run, "Launching!"), run
    assert run.standin()["args"] == ["-jar", temp_windows + "Dir_Numo\\temp file.jar"], run
    assert any(re.fullmatch(r"Failed to delete temp file \(0x[0-9a-f]+\)!", line) for line in run.lines), run


def test_runtime_that_cannot_be_started(wine64, app_dir):
    # javaw.exe exists but is no program.
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\broken")
    (bin_dir / "javaw.exe").write_bytes(b"this is not a program\n")
    exe = pack_launcher(app_dir, "Broken.exe", jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe)

    assert run.returncode == 1, run
    assert log_has(run, "Failed to create the process..."), run
    assert not log_has(run, "Java application has terminated."), run
    # The extracted file is cleaned up all the same.
    assert log_has(run, "Temp file successfully deleted."), run


@pytest.mark.parametrize("strp", ["-1", "9999"])
def test_strp_outside_the_path_ends_the_run(wine64, app_dir, strp):
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "StrpBad.exe", jar=make_jar(app_dir / "app.jar"), strings={14: strp})
    temp_windows, _ = temp_folder(wine64)
    path_length = len(temp_windows + "StrpBad_Numo\\temp file.jar")

    run = run_launcher(wine64, exe)

    assert run.returncode == 1, run
    assert log_has(run, "strp %s is outside 0 to %d, the length of the extraction path!" % (strp, path_length)), run
    assert not log_has(run, "Launching!"), run
    assert harness.standin_starts(bin_dir) == []


def test_inserted_path_that_does_not_fit_ends_the_run(wine64, app_dir):
    # Twenty placeholders take far more than the 512 characters of room.
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Overflow.exe", jar=make_jar(app_dir / "app.jar"), strings={3: "%s " * 20})

    run = run_launcher(wine64, exe)

    assert run.returncode == 1, run
    assert any(line.startswith("The argument template with the extraction path inserted does not fit the command line")
               for line in run.lines), run
    assert not log_has(run, "Launching!"), run
    assert harness.standin_starts(bin_dir) == []


# --- variables in the argument template -------------------------------------------------

VARIABLE_ENV = {"QUILL_TEST_DATA": "C:\\Users\\ann\\App Data", "QUILL_TEST_PERCENT": "50%s", "QUILL_TEST_UNSET": None}

VARIABLE_CASES = [
    # (id, template, with JAR, arguments the Java program gets ({path}: the
    # extracted JAR, {dir}: the launcher's folder), expected log lines)
    ("each_variable", '-Ddata="${env:QUILL_TEST_DATA}" -Ddir=${exedir} -Dname=${exename} -jar "%s"', True,
     ["-Ddata=C:\\Users\\ann\\App Data", "-Ddir={dir}", "-Dname=Vars", "-jar", "{path}"], []),
    ("unset_is_empty", '[${env:QUILL_TEST_UNSET}] -jar "%s"', True, ["[]", "-jar", "{path}"], []),
    ("value_not_expanded", '${env:QUILL_TEST_PERCENT} 100%% -jar "%s"', True, ["50%s", "100%", "-jar", "{path}"], []),
    ("unknown_and_unclosed_kept", '${nope} ${EXEDIR} -jar "%s" ${exedir', True,
     ["${nope}", "${EXEDIR}", "-jar", "{path}", "${exedir"],
     ["Unknown variable ${nope} in the argument template, kept as it is.",
      "Unknown variable ${EXEDIR} in the argument template, kept as it is.",
      "Unclosed ${ in the argument template, kept as it is."]),
    # Nothing extracted: "%s" and "%%" stay, the variables are expanded all the same.
    ("without_extraction", "-cp ${exedir}\\lib\\app.jar %s 100%% app.Main", False,
     ["-cp", "{dir}\\lib\\app.jar", "%s", "100%%", "app.Main"], ["No RCDATA to extract."]),
]


@pytest.mark.parametrize("case", VARIABLE_CASES, ids=[c[0] for c in VARIABLE_CASES])
def test_variables_in_the_arguments(wine64, app_dir, case):
    _, template, with_jar, expected, log_lines = case
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    jar = make_jar(app_dir / "app.jar") if with_jar else None
    exe = pack_launcher(app_dir, "Vars.exe", jar=jar, strings={3: template, 13: "temp file.jar" if with_jar else ""})
    temp_windows, _ = temp_folder(wine64)

    run = run_launcher(wine64, exe, ["user arg"], env=VARIABLE_ENV)

    assert run.returncode == 0, run
    path, folder = temp_windows + "Vars_Numo\\temp file.jar", wine64.c_path(app_dir)
    want = [arg.replace("{path}", path).replace("{dir}", folder) for arg in expected] + ["user arg"]
    assert run.standin()["args"] == want, run
    for line in log_lines:
        assert log_has(run, line), line
    assert log_has(run, "args: " + template), "the settings block shows the template as it is"


def test_exedir_is_the_program_folder_even_when_started_by_bare_name(wine64, app_dir):
    # exeDir is empty then (the launcher's own split of its path), but the
    # variables come from the path Windows has for the program.
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Bare.exe", jar=make_jar(app_dir / "app.jar"),
                        strings={3: '-Ddir=${exedir} -Dname=${exename} -jar "%s"'})
    elsewhere = app_dir / "elsewhere"
    elsewhere.mkdir()
    result = run_in_folder(wine64, wine64.c_path(elsewhere), [exe.name], env={"WINEPATH": wine64.c_path(app_dir)})
    run = Run(result, elsewhere / "quill_log.txt")
    assert run.returncode == 0, run
    args = run.standin()["args"]
    assert args[:2] == ["-Ddir=" + wine64.c_path(app_dir), "-Dname=Bare"], run


def test_variable_values_beyond_the_room_end_the_run(wine64, app_dir):
    # The values, like the inserted path, get 512 characters over the template.
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Long.exe", jar=make_jar(app_dir / "app.jar"),
                        strings={3: '-Dx=${env:QUILL_TEST_LONG} -jar "%s"'})

    run = run_launcher(wine64, exe, env={"QUILL_TEST_LONG": "v" * 600})

    assert run.returncode == 1, run
    assert any(line.startswith("The argument template with its variables expanded does not fit the command line")
               for line in run.lines), run
    assert not log_has(run, "Launching!"), run
    assert harness.standin_starts(bin_dir) == []
