"""Launcher mode from end to end: a packed launcher under Wine picks a
registered stand-in runtime, extracts its JAR, runs it with the user's
arguments and relays its output into quill_log.txt; the message boxes of the
required-file check and of a missing runtime, read and answered with the UI
driver; and the failures of extraction that can be provoked."""
import os
import re
import shutil
import time
from pathlib import Path

import pytest

import harness
import link_support as L
from launch_support import (Run, make_jar, pack_launcher, read_and_answer_box, register_runtime, run_folders,
                            run_in_folder, run_launcher, run_path, temp_folder)


def log_has(run, line):
    return line in run.lines


# --- runtime selection ------------------------------------------------------------

def java_order(version):
    """major, minor, micro and update of a version text, as numbers."""
    fields = version.split(".") + ["0", "0"]
    micro, _, update = fields[2].partition("_")
    return int(fields[0]), int(fields[1]), int(micro or 0), int(update or 0)


SELECTION_CASES = [
    # (id, registered versions, settings, version expected to run, "Found adequate JRE" line,
    #  the versions passed over before it, each with its reason)
    ("highest_of_three", ["1.7", "11.0", "1.8"], {}, "11.0", "Found adequate JRE (11.0 >= 1.8)", []),
    ("jmin_equals_jmax", ["11.0", "1.8.0_251", "1.9", "1.7"], {6: "1", 7: "8"}, "1.8.0_251",
     "Found adequate JRE (1.8 >= 1.8 >= 1.8)", [("11.0", "above the maximum 1.8"), ("1.9", "above the maximum 1.8")]),
    ("jmax_minor_minus_one", ["11.0", "10.0.2", "1.8"], {6: "11", 7: "-1"}, "10.0.2",
     "Found adequate JRE (11.-1 >= 10.0 >= 1.8)", [("11.0", "above the maximum 11.-1")]),
    ("numbers_not_texts", ["1.7", "1.10"], {}, "1.10", "Found adequate JRE (1.10 >= 1.8)", []),
    # The third field orders by its numbers: the newest update of Java 8 wins.
    ("java8_updates", ["1.8.0_45", "1.8.0_392", "1.8.0_251"], {}, "1.8.0_392", "Found adequate JRE (1.8 >= 1.8)", []),
    ("micro_versions", ["11.0.2", "11.0.20", "17", "17.0.1"], {6: "11", 7: "0"}, "11.0.20",
     "Found adequate JRE (11.0 >= 11.0 >= 1.8)", [("17.0.1", "above the maximum 11.0"), ("17", "above the maximum 11.0")]),
]


@pytest.mark.parametrize("case", SELECTION_CASES, ids=[c[0] for c in SELECTION_CASES])
def test_selection_runs_the_highest_adequate_runtime(wine64, app_dir, case):
    name, versions, strings, expected, found_line, passed_over = case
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
    # The summary shows every version as it was found, highest first; the
    # runtimes passed over before the pick are named with the reason.
    summary = [line for line in run.lines if line.startswith("JRE version ")]
    ordered = sorted(versions, key=java_order, reverse=True)
    assert summary == ["JRE version %s (32-bit) at %s\\bin" % (v, homes[v][0]) for v in ordered], run
    got = [line for line in run.lines if line.startswith("Passed over JRE ")]
    want = ["Passed over JRE %s at %s\\bin: %s" % (v, homes[v][0], why) for v, why in passed_over]
    assert got == want, run
    assert run.lines.index(found_line) > max([run.lines.index(line) for line in got] + [0]), run


# A vendor key names Java 8 as 8.0.392.8: it counts as 1.8.0_392 and so ranks
# above the JavaSoft key's 1.8.0_251 (and not, as a real number, below it).
def test_vendor_java8_key_ranks_by_its_update(wine64, app_dir):
    javasoft = "C:\\java\\order_javasoft_251"
    register_runtime(wine64, "1.8.0_251", javasoft)
    vendor = "C:\\java\\order_adoptium_392"
    harness.install_standin(wine64, vendor)
    wine64.reg_add("HKEY_LOCAL_MACHINE\\SOFTWARE\\Eclipse Adoptium\\JDK\\8.0.392.8\\hotspot\\MSI", "Path",
                   vendor + "\\", view=64)
    exe = pack_launcher(app_dir, "Vendor8.exe", jar=make_jar(app_dir / "app.jar"), strings={6: "1", 7: "8"})

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    summary = [line for line in run.lines if line.startswith("JRE version ")]
    assert summary == ["JRE version 1.8.0_392 (32-bit) at %s\\\\bin" % vendor,
                       "JRE version 1.8.0_251 (32-bit) at %s\\bin" % javasoft], run
    # The folder's doubled backslash is the key's trailing one; Windows reads
    # the path either way.
    assert run.standin().get("exe", "").replace("\\\\", "\\") == vendor + "\\bin\\javaw.exe", run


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
    report = run.standin()
    assert report["args"][0] == "-jar" and len(report["args"]) == 2, report
    # The file keeps its name, in a folder of this run's own.
    extracted = report["args"][1]
    assert run_path(temp_windows, "JarCopy_Numo", "temp file.jar").fullmatch(extracted), report
    assert report["size"] == jar.stat().st_size, report
    assert report["sha256"] == harness.sha256_file(jar), report
    for line in ["Extracting RCDATA at slot 1...", "Temp file successfully extracted.",
                 '"C:\\java\\jre8\\bin\\javaw.exe" -jar "%s"' % extracted,
                 "Java application has terminated with exit code 0.", "Temp file successfully deleted.",
                 "main() returning with exit code 0"]:
        assert log_has(run, line), "missing %r in %r" % (line, run)
    # The file and the run's folder are gone after the run; the application's
    # folder stays.
    assert folder.is_dir(), folder
    assert list(folder.iterdir()) == [], list(folder.iterdir())


def test_strp_cuts_the_end_of_the_inserted_path(wine64, app_dir):
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Strp4.exe", jar=make_jar(app_dir / "app.jar"), strings={14: "4"})
    temp_windows, _ = temp_folder(wine64)

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    report = run.standin()
    assert report["args"][0] == "-jar" and len(report["args"]) == 2, report
    assert run_path(temp_windows, "Strp4_Numo", "temp file").fullmatch(report["args"][1]), report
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
    assert run_folders(temp_unix, "NoPlace_Numo") == [], run


def test_template_conversions_are_copied_not_formatted(wine64, app_dir):
    # "%s %s", "%n" and "%d" would be undefined or harmful as a print format;
    # only "%s" and "%%" are expanded.
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Conv.exe", jar=make_jar(app_dir / "app.jar"),
                        strings={3: '-jar "%s" "%s" %n %d 100%% %x'})
    temp_windows, _ = temp_folder(wine64)

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    args = run.standin()["args"]
    path = args[1] if len(args) > 1 else ""
    assert run_path(temp_windows, "Conv_Numo", "temp file.jar").fullmatch(path), run
    assert args == ["-jar", path, path, "%n", "%d", "100%", "%x"], run


def wait_for_report(log_path, key, timeout=60):
    """The stand-in's report line "STANDIN <key>=..." once the log holds it."""
    def found():
        if not log_path.exists():
            return None
        for line in harness.read_log(log_path):
            if line.startswith("STANDIN %s=" % key):
                return line[len("STANDIN %s=" % key):]
        return None
    return harness.wait_for(found, timeout=timeout, what="%s in %s" % (key, log_path))


def test_two_runs_at_once_each_run_their_own_jar(wine64, app_dir):
    # Two launchers with the same program and application name (one in each
    # of two folders) and different JARs. The first one's Java holds its JAR
    # open while the second starts; each Java program reads its own bytes, and
    # the second run's clean-up leaves the first one's folder alone.
    signals = wine64.drive_c / "signals" / app_dir.name
    shutil.rmtree(signals, ignore_errors=True)
    signals.mkdir(parents=True)
    register_runtime(wine64, "1.8", "C:\\java\\hold8", run_hold_jar=wine64.c_path(signals))
    temp_windows, temp_unix = temp_folder(wine64)
    runs = {}
    for which, seed in (("first", 1), ("second", 2)):
        folder = app_dir / which
        folder.mkdir()
        jar = make_jar(folder / "app.jar", payload_bytes=50000 + seed, seed=seed)
        runs[which] = {"jar": jar, "exe": pack_launcher(folder, "Twin.exe", jar=jar), "log": folder / "quill_log.txt"}
    procs = []
    try:
        for which in ("first", "second"):
            run = runs[which]
            procs.append(wine64.start([run["exe"]], cwd=run["exe"].parent))
            run["proc"] = procs[-1]
            report = wait_for_report(run["log"], "jar")
            assert wait_for_report(run["log"], "hold") == "holding"
            path, size, digest = re.fullmatch(r"(.*) size=(\d+) sha256=([0-9a-f]+)", report).groups()
            run["path"], run["digest"] = path, digest
            print(which, "runs", report)
            assert run_path(temp_windows, "Twin_Numo", "temp file.jar").fullmatch(path), report
            assert digest == harness.sha256_file(run["jar"]), (which, report)
        assert runs["first"]["path"] != runs["second"]["path"]
        # Both JARs are in place while both programs run.
        for run in runs.values():
            assert wine64.unix_path(run["path"]).read_bytes() == run["jar"].read_bytes()

        # The second ends first; the first one's JAR and folder stay meanwhile.
        (signals / (runs["second"]["digest"] + ".go")).write_bytes(b"")
        assert runs["second"]["proc"].wait(timeout=60) == 0
        first_jar = wine64.unix_path(runs["first"]["path"])
        assert first_jar.read_bytes() == runs["first"]["jar"].read_bytes()
        assert not wine64.unix_path(runs["second"]["path"]).parent.exists()

        (signals / (runs["first"]["digest"] + ".go")).write_bytes(b"")
        assert runs["first"]["proc"].wait(timeout=60) == 0
    finally:
        for proc in procs:
            if proc.poll() is None:
                proc.kill()

    # Both files and folders are gone; both logs are complete.
    assert run_folders(temp_unix, "Twin_Numo") == [], run_folders(temp_unix, "Twin_Numo")
    for which, run in runs.items():
        lines = harness.read_log(run["log"])
        print(which, "\n".join(lines))
        assert not wine64.unix_path(run["path"]).parent.exists(), run["path"]
        for line in ["STANDIN hold=released", "Java application has terminated with exit code 0.",
                     "Temp file successfully deleted."]:
            assert line in lines, (which, line)
        assert lines[-2:] == ["main() returning with exit code 0", ""], (which, lines[-3:])
        assert not any(line.startswith(("Failed", "CreateFile", "Removed the leftover")) for line in lines), lines


def test_leftovers_of_ended_runs_are_removed(wine64, app_dir):
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Left.exe", jar=make_jar(app_dir / "app.jar"))
    temp_windows, temp_unix = temp_folder(wine64)
    folder = temp_unix / "Left_Numo"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    # Two ended runs (one with its lock left behind), a lock without folder.
    (folder / "abc-1").mkdir()
    (folder / "abc-1" / "temp file.jar").write_bytes(b"old JAR")
    (folder / "abc-2" / "lib").mkdir(parents=True)
    (folder / "abc-2" / "lib" / "x.jar").write_bytes(b"old")
    (folder / "abc-2.lock").write_bytes(b"")
    (folder / "abc-3.lock").write_bytes(b"")
    # A run folder's name on a link to a folder outside: not followed.
    outside = wine64.drive_c / "outside" / app_dir.name
    shutil.rmtree(outside, ignore_errors=True)
    outside.mkdir(parents=True)
    (outside / "precious.txt").write_bytes(b"keep")
    os.symlink(outside, folder / "abc-4")
    # A link inside an ended run's folder: clean-up takes the folder's own
    # files and never follows the link into what it leads to.
    linked = wine64.drive_c / "outside" / (app_dir.name + "_linked")
    shutil.rmtree(linked, ignore_errors=True)
    (linked / "deeper").mkdir(parents=True)
    (linked / "precious.txt").write_bytes(b"keep")
    (linked / "deeper" / "more.txt").write_bytes(b"keep too")
    (folder / "abc-5").mkdir()
    (folder / "abc-5" / "temp file.jar").write_bytes(b"old JAR")
    os.symlink(linked, folder / "abc-5" / "lib")
    linked_before, _ = L.tree_digest(linked)
    # What is not a run's stays.
    (folder / "keep me").mkdir()
    (folder / "keep me" / "notes.txt").write_bytes(b"mine")
    (folder / "temp file.jar").write_bytes(b"not in a run folder")

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    for name in ("abc-1", "abc-2"):
        assert log_has(run, "Removed the leftover folder %sLeft_Numo\\%s\\" % (temp_windows, name)), run
    left = sorted(p.name for p in folder.iterdir())
    print(left)
    assert (outside / "precious.txt").read_bytes() == b"keep"
    assert L.tree_digest(linked)[0] == linked_before, "what the link inside a run folder leads to changed"
    # The link itself stays (it is neither followed nor deleted), and with it
    # the folder that holds it; its own file is gone.
    assert left == ["abc-4", "abc-5", "keep me", "temp file.jar"], left
    assert sorted(p.name for p in (folder / "abc-5").iterdir()) == ["lib"]
    assert (folder / "abc-5" / "lib").is_symlink()
    assert (folder / "keep me" / "notes.txt").read_bytes() == b"mine"
    assert run.standin()["size"] == (app_dir / "app.jar").stat().st_size, run


def test_quoted_folder_path_keeps_the_arguments_apart(wine64, app_dir):
    # strp 7 cuts "app.jar" off the path: the template gets the run's folder,
    # which ends in a backslash, right before its closing quote. A user
    # argument full of quotes must stay one argument and add no option.
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Quote.exe", jar=make_jar(app_dir / "app.jar"),
                        strings={3: '-Dapp.home="%s" -cp lib Main', 13: "app.jar", 14: "7"})
    temp_windows, _ = temp_folder(wine64)
    hostile = ['x" -javaagent:C:\\evil.jar "-Dy=\\"z', "-javaagent:C:\\evil.jar", '\\"', 'end\\']

    run = run_launcher(wine64, exe, hostile)

    assert run.returncode == 0, run
    args = run.standin()["args"]
    print(args)
    assert len(args) == 4 + len(hostile), args
    assert re.fullmatch("-Dapp.home=" + run_path(temp_windows, "Quote_Numo", "").pattern, args[0]), args
    assert args[1:] == ["-cp", "lib", "Main"] + hostile, args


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
    # The packer refuses a JAR with "%s" but no temp: --unchecked packs the
    # launcher this test is about all the same.
    exe = pack_launcher(app_dir, "NoEx%s.exe" % name[:6], jar=jar, strings={13: temp}, extra_args=["--unchecked"])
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
    assert got[:1] == ["-jar"] and run_path(temp_windows, "Args_Numo", "temp file.jar").fullmatch(got[1]), got
    assert got[2:] == args, "got %r for %r" % (got, args)


# --- working folder, standard input, console --------------------------------------------

CWD_CASES = [
    # (id, launcher name, string 15, started by its bare file name, where the
    # Java program starts: the launcher's "program" folder or its "current" one)
    ("cwd_1_starts_java_in_the_program_folder", "Cwd1", "1", False, "program"),
    ("cwd_0_inherits_the_launcher_current_folder", "Cwd0", "0", False, "current"),
    # Started by file name alone (found through PATH): the program folder is
    # the one Windows reports, so the Java program starts there all the same,
    # and the log is beside the program.
    ("cwd_1_with_a_bare_program_name_starts_java_in_the_program_folder", "Bare", "1", True, "program"),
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
        log = app_dir / "quill_log.txt"
        assert log.exists() and not (elsewhere / "quill_log.txt").exists(), list(elsewhere.iterdir())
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
        assert run.lines[0] == "Output redirected to %s\\quill_log.txt" % wine64.c_path(app_dir), run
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
    end = raw.rindex(b"Java application has terminated with exit code ")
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
    assert run.lines[i + 3] == "Java application has terminated with exit code 0.", run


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
    # Byte for byte: the line feeds stay line feeds.
    expected = generated_output(size)
    assert len(block) == len(expected), (len(block), len(expected))
    assert block == expected


# What a Java program prints reaches the log unchanged, whatever its line
# ends: the log is written in text mode for the launcher's own lines, but not
# for the program's bytes.
OUTPUT_CASES = [
    ("crlf", b"first line\r\nsecond line\r\n"),
    ("lf", b"first line\nsecond line\n"),
    ("bare_cr", b"progress 10%\rprogress 90%\rdone\n"),
    ("nul_bytes", b"before\x00after\nnext\x00\x00line\n"),
    ("mixed_and_high_bytes", b"\r\n\n\r\r\n\xe9\xff\x1a\x00 end"),
]


@pytest.mark.parametrize("case", OUTPUT_CASES, ids=[c[0] for c in OUTPUT_CASES])
def test_output_reaches_the_log_byte_for_byte(wine64, app_dir, case):
    name, output = case
    register_runtime(wine64, "1.8", "C:\\java\\jre8", run_output=output)
    exe = pack_launcher(app_dir, "Bytes.exe", jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    assert relayed_block(run) == output, relayed_block(run)
    # The launcher's own lines keep their CR LF, before and after the relay.
    assert b"\r\nLaunching!\r\n\r\n" in run.raw, run.raw[:400]
    assert run.raw.endswith(output + b"Java application has terminated with exit code 0.\r\n"
                            b"Temp file successfully deleted.\r\nmain() returning with exit code 0\r\n"), run.raw[-300:]


# A run that started the Java program ends with the program's exit code.
@pytest.mark.parametrize("code", [0, 3, 255])
def test_exit_status_is_the_java_programs(wine64, app_dir, code):
    register_runtime(wine64, "1.8", "C:\\java\\jre8", run_exit=code, run_output=b"exiting now\n")
    exe = pack_launcher(app_dir, "Exit%d.exe" % code, jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe)

    assert run.returncode == code, run
    assert log_has(run, "exiting now"), run
    assert log_has(run, "Java application has terminated with exit code %d." % code), run
    assert run.lines[-2:] == ["main() returning with exit code %d" % code, ""], run.lines[-3:]


def test_relay_waits_for_a_child_that_inherited_the_pipe(wine64, app_dir):
    register_runtime(wine64, "1.8", "C:\\java\\jre8", run_child_ms=2000, run_child_text=b"child says bye\n")
    exe = pack_launcher(app_dir, "Child.exe", jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    assert "child says bye" in run.lines, run
    end = run.lines.index("Java application has terminated with exit code 0.")
    assert run.lines.index("child says bye") < end < run.lines.index("Temp file successfully deleted."), run
    assert run.seconds >= 2.0, run.seconds


def test_log_follows_the_program_while_it_runs(wine64, app_dir):
    # The launcher's log is buffered until it waits; the Java program's output
    # is written out as each piece arrives, so the log shows it while the
    # program still runs (here it sleeps for eight seconds after printing).
    register_runtime(wine64, "1.8", "C:\\java\\jre8", run_output=b"working on it\n", run_sleep_ms=8000)
    exe = pack_launcher(app_dir, "Live.exe", jar=make_jar(app_dir / "app.jar"))
    log = app_dir / "quill_log.txt"
    proc = wine64.start([exe], cwd=app_dir, stdout_path=app_dir / "stdout.txt")
    try:
        harness.wait_for(lambda: log.exists() and b"working on it" in log.read_bytes(), timeout=7,
                         what="the program's output in the log")
        running = proc.poll() is None
        lines = harness.read_log(log)
        print("log while the program runs:\n" + "\n".join(lines))
        assert running, "the launcher had already ended"
        # Everything logged before the program started is there too.
        assert lines[0] == "Output redirected to %s\\quill_log.txt" % wine64.c_path(app_dir), lines[:3]
        assert lines[1].startswith("Quill launcher "), lines[:3]
        assert lines[2] == "Running in launcher mode.", lines[:3]
        assert "Found adequate JRE (1.8 >= 1.8)" in lines and "Launching!" in lines, lines
        assert "Java application has terminated." not in lines, lines
        assert proc.wait(timeout=60) == 0
    finally:
        if proc.poll() is None:
            proc.kill()
    assert harness.read_log(log)[-2] == "main() returning with exit code 0"


# --- message boxes ----------------------------------------------------------------------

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
    assert status == 1, status
    lines = harness.read_log(app_dir / "quill_log.txt")
    # Each runtime found is named with the reason it was not taken.
    reasons = ["Passed over JRE 1.7 at C:\\java\\jre7\\bin: below the minimum 1.8"]
    if strings:
        reasons.insert(0, "Passed over JRE 12.0 at C:\\java\\jre12\\bin: above the maximum 11.0")
    assert [line for line in lines if line.startswith("Passed over ")] == reasons, lines
    assert "No JRE available, exiting." in lines, lines
    assert lines[-2] == "main() returning with exit code 1", lines
    assert not any(line.startswith("Launching!") for line in lines), lines


# --- exit statuses ------------------------------------------------------------------------

DIGEST = "ab" * 32  # a well-formed digest, so that a download is offered

# (id, stand-in settings or None for no runtime, settings, download host, box to
#  answer and its button, exit status)
EXIT_STATUS_CASES = [
    ("java_exits_0", dict(run_exit=0), {}, "", None, None, 0),
    ("java_exits_3", dict(run_exit=3), {}, "", None, None, 3),
    ("java_exits_255", dict(run_exit=255), {}, "", None, None, 255),
    ("no_runtime", None, {}, "", "No JRE found", "OK", 1),
    ("consent_refused", None, {17: DIGEST}, "127.0.0.9", "Download required", "Cancel", 1),
    ("required_file_missing", dict(run_exit=0), {2: "missing.jar"}, "", "Error", "OK", 1),
]


@pytest.mark.parametrize("case", EXIT_STATUS_CASES, ids=[c[0] for c in EXIT_STATUS_CASES])
def test_exit_status(wine64, app_dir, case):
    # A run that started the Java program ends with the program's exit code;
    # every run that did not start it ends with 1.
    name, standin, strings, host, box, button, expected = case
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\jre8", run_output=b"exiting now\n", **standin) \
        if standin is not None else None
    exe = pack_launcher(app_dir, "Status.exe", jar=make_jar(app_dir / "app.jar"), strings=strings,
                        example_host=host)

    proc = wine64.start([exe], cwd=app_dir)
    try:
        if box:
            status, out = harness.uidriver(wine64, "click", "--title", box, "--button", button)
            assert status == 0, out
        status = proc.wait(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()

    lines = harness.read_log(app_dir / "quill_log.txt")
    print("\n".join(lines))
    assert status == expected, status
    assert lines[-2:] == ["main() returning with exit code %d" % expected, ""], lines[-3:]
    if box:
        assert not any(line.startswith("Launching!") for line in lines), lines
        assert bin_dir is None or harness.standin_starts(bin_dir) == []
    else:
        assert "exiting now" in lines, lines
        assert "Java application has terminated with exit code %d." % expected in lines, lines


# --- failures of extraction and launch ---------------------------------------------------

def fill_up_at(limit):
    """For a program whose file writes fail past limit bytes, as on a full disk:
    the file size limit of the process (its signal ignored, so that the write
    fails with an error instead of ending the process)."""
    import resource
    import signal

    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def start_with_limit(prefix, exe, limit):
    import subprocess
    out = open(exe.parent / "stdout.txt", "wb")
    try:
        return subprocess.Popen(["wine", str(exe)], env=prefix.env(), cwd=exe.parent, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.DEVNULL, preexec_fn=fill_up_at(limit))
    finally:
        out.close()


WRITE_FAILURE_CASES = [
    # (id, how the temporary folder fails the launcher, log line pattern, the folder the box names
    #  (relative to the temporary folder; <run> for the run's folder))
    ("read_only_app_folder", "read-only",
     r"Failed to create a folder for this run in .*\\WriteFail_Numo\\ \(0x5\)!", "WriteFail_Numo\\"),
    # Wine: a write past the file size limit fails with 0x1f (general failure);
    # a full disk on Windows gives 0x70 (disk full). Both are shown as given.
    ("disk_full", "full", r"WriteFile failed at byte 524288 \(0x[0-9a-f]+\)!", "WriteFail_Numo\\<run>\\"),
]


@pytest.mark.parametrize("case", WRITE_FAILURE_CASES, ids=[c[0] for c in WRITE_FAILURE_CASES])
def test_application_that_cannot_be_written_is_not_started(wine64, app_dir, display, artifacts, case):
    name, how, log_pattern, box_folder = case
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "WriteFail.exe", jar=make_jar(app_dir / "app.jar", payload_bytes=2 * 1024 * 1024))
    temp_windows, temp_unix = temp_folder(wine64)
    folder = temp_unix / "WriteFail_Numo"
    if folder.is_file():
        folder.unlink()
    elif folder.exists():
        subprocess_run(["chattr", "-i", folder])
        shutil.rmtree(folder)
    if how == "file":
        folder.write_bytes(b"in the way")
    elif how == "read-only":
        # Read-only even for root: the launcher cannot create anything in it.
        folder.mkdir()
        subprocess_run(["chattr", "+i", folder])
    try:
        proc = start_with_limit(wine64, exe, 512 * 1024) if how == "full" else wine64.start([exe], cwd=app_dir)
        try:
            window, texts, buttons = read_and_answer_box(wine64, display, "Error", artifacts / ("%s.png" % name))
            status = proc.wait(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
        left = run_folders(temp_unix, "WriteFail_Numo") if folder.is_dir() else []
    finally:
        if how == "read-only":
            subprocess_run(["chattr", "-i", folder])
        if folder.is_file():
            folder.unlink()

    lines = harness.read_log(app_dir / "quill_log.txt")
    print("\n".join(lines))
    assert status == 1, status
    assert any(re.fullmatch(log_pattern, line) for line in lines), lines
    # The box names the folder and what the system said, with its code.
    assert len(texts) == 1, texts
    text_folder = re.escape(temp_windows + box_folder).replace(re.escape("<run>"), r"[0-9a-f]{1,8}-[0-9a-f]{1,8}")
    assert re.fullmatch(r"Numo cannot be started: its application file cannot be written to the folder\r\n"
                        + text_folder + r"\r\n\r\n.+ \(0x[0-9a-f]+\)", texts[0], re.S), texts
    assert buttons == ["OK"], buttons
    # Nothing was started, and the run left nothing behind.
    assert not any(line.startswith("Launching!") for line in lines), lines
    assert harness.standin_starts(bin_dir) == []
    assert left == [], left
    assert lines[-2] == "main() returning with exit code 1", lines


def test_a_file_at_the_application_folders_name_sends_the_run_below_the_temporary_folder(wine64, app_dir):
    # Not a folder that can be opened as one: not used (and not touched); the
    # run's folder goes directly below the temporary folder, made the same way.
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "WriteFail.exe", jar=make_jar(app_dir / "app.jar"))
    temp_windows, temp_unix = temp_folder(wine64)
    folder = temp_unix / "WriteFail_Numo"
    if folder.is_dir():
        shutil.rmtree(folder)
    folder.write_bytes(b"in the way")
    try:
        run = run_launcher(wine64, exe)
        assert folder.read_bytes() == b"in the way"
    finally:
        folder.unlink()
    assert run.returncode == 0, run
    assert re.fullmatch(re.escape("The application folder %sWriteFail_Numo\\ is not used: it is not a folder that can "
                                  "be opened (" % temp_windows) + r"0x[0-9a-f]+\)\. This run's folder goes directly "
                        r"below the temporary folder\.", next(line for line in run.lines if "is not used" in line)), run
    extraction = next(line for line in run.lines if line.startswith("Extraction path: "))
    assert re.fullmatch(re.escape("Extraction path: " + temp_windows) + r"[0-9a-f]{1,8}-[0-9a-f]{1,8}\\temp file\.jar",
                        extraction), extraction
    assert "Java application has terminated with exit code 0." in run.lines, run


def subprocess_run(args):
    import subprocess
    subprocess.run([str(a) for a in args], check=True)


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


def test_runtime_that_cannot_be_started(wine64, app_dir):
    # javaw.exe exists but is no program.
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\broken")
    (bin_dir / "javaw.exe").write_bytes(b"this is not a program\n")
    exe = pack_launcher(app_dir, "Broken.exe", jar=make_jar(app_dir / "app.jar"))

    run = run_launcher(wine64, exe)

    assert run.returncode == 1, run
    assert log_has(run, "Failed to create the process..."), run
    assert not any(line.startswith("Java application has terminated") for line in run.lines), run
    # The extracted file is cleaned up all the same.
    assert log_has(run, "Temp file successfully deleted."), run


@pytest.mark.parametrize("strp", ["-1", "9999"])
def test_strp_outside_the_path_ends_the_run(wine64, app_dir, strp):
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "StrpBad.exe", jar=make_jar(app_dir / "app.jar"), strings={14: strp})
    temp_windows, temp_unix = temp_folder(wine64)

    run = run_launcher(wine64, exe)

    assert run.returncode == 1, run
    paths = [line[len("Extraction path: "):] for line in run.lines if line.startswith("Extraction path: ")]
    assert len(paths) == 1 and run_path(temp_windows, "StrpBad_Numo", "temp file.jar").fullmatch(paths[0]), run
    assert log_has(run, "strp %s is outside 0 to %d, the length of the extraction path!" % (strp, len(paths[0]))), run
    assert not log_has(run, "Launching!"), run
    assert harness.standin_starts(bin_dir) == []
    assert run_folders(temp_unix, "StrpBad_Numo") == [], run


def test_inserted_path_that_does_not_fit_ends_the_run(wine64, app_dir):
    # Forty placeholders take far more than the 1,536 bytes (512 characters
    # of up to three bytes) of room.
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Overflow.exe", jar=make_jar(app_dir / "app.jar"), strings={3: "%s " * 40})

    run = run_launcher(wine64, exe)

    assert run.returncode == 1, run
    assert any(line.startswith("The argument template with the extraction path inserted does not fit the command line")
               for line in run.lines), run
    assert not log_has(run, "Launching!"), run
    assert harness.standin_starts(bin_dir) == []
    assert run_folders(temp_folder(wine64)[1], "Overflow_Numo") == [], run


# --- variables in the argument template -------------------------------------------------

VARIABLE_ENV = {"QUILL_TEST_DATA": "C:\\Users\\ann\\App Data", "QUILL_TEST_PERCENT": "50%s", "QUILL_TEST_UNSET": None,
                "QUILL_TEST_SLASH": "C:\\data\\", "QUILL_TEST_NAME": "\u041e\u0442\u0447\u0451\u0442 \U0001f600"}

VARIABLE_CASES = [
    # (id, template, with JAR, arguments the Java program gets ({path}: the
    # extracted JAR, {dir}: the launcher's folder), expected log lines)
    ("each_variable", '-Ddata="${env:QUILL_TEST_DATA}" -Ddir=${exedir} -Dname=${exename} -jar "%s"', True,
     ["-Ddata=C:\\Users\\ann\\App Data", "-Ddir={dir}", "-Dname=Vars", "-jar", "{path}"], []),
    # A value ending in a backslash before a quote gets it doubled, as the
    # inserted path does: the quote still closes and the next argument stays apart.
    ("value_ending_in_backslash_before_a_quote", '-Dd="${env:QUILL_TEST_SLASH}" -jar "%s"', True,
     ["-Dd=C:\\data\\", "-jar", "{path}"], []),
    # The value is read whole in any script.
    ("value_in_any_script", '"-Dn=${env:QUILL_TEST_NAME}" -jar "%s"', True,
     ["-Dn=\u041e\u0442\u0447\u0451\u0442 \U0001f600", "-jar", "{path}"], []),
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
    # The packer refuses unknown and unclosed forms; --unchecked packs them
    # anyway, so that what the launcher makes of them can be seen.
    exe = pack_launcher(app_dir, "Vars.exe", jar=jar, strings={3: template, 13: "temp file.jar" if with_jar else ""},
                        extra_args=["--unchecked"] if "${nope}" in template else [])
    temp_windows, _ = temp_folder(wine64)

    run = run_launcher(wine64, exe, ["user arg"], env=VARIABLE_ENV)

    assert run.returncode == 0, run
    # The JAR is in a folder of the run's own.
    path = run_path(temp_windows, "Vars_Numo", "temp file.jar")
    want = [arg.replace("{dir}", wine64.c_path(app_dir)) for arg in expected] + ["user arg"]
    got = run.standin()["args"]
    assert len(got) == len(want), (got, want, run)
    for arg, wanted in zip(got, want):
        assert path.fullmatch(arg) if wanted == "{path}" else arg == wanted, (arg, wanted, run)
    for line in log_lines:
        assert log_has(run, line), line
    assert log_has(run, "args: " + template), "the settings block shows the template as it is"


def test_exedir_is_the_program_folder_even_when_started_by_bare_name(wine64, app_dir):
    # The program's folder and name are the path Windows has for the program,
    # whatever name started it; the log is beside the program.
    register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Bare.exe", jar=make_jar(app_dir / "app.jar"),
                        strings={3: '-Ddir=${exedir} -Dname=${exename} -jar "%s"'})
    elsewhere = app_dir / "elsewhere"
    elsewhere.mkdir()
    result = run_in_folder(wine64, wine64.c_path(elsewhere), [exe.name], env={"WINEPATH": wine64.c_path(app_dir)})
    run = Run(result, app_dir / "quill_log.txt")
    assert run.returncode == 0, run
    assert not (elsewhere / "quill_log.txt").exists()
    args = run.standin()["args"]
    assert args[:2] == ["-Ddir=" + wine64.c_path(app_dir), "-Dname=Bare"], run


def test_variable_values_beyond_the_room_end_the_run(wine64, app_dir):
    # The values, like the inserted path, get 1,536 bytes over the template.
    bin_dir = register_runtime(wine64, "1.8", "C:\\java\\jre8")
    exe = pack_launcher(app_dir, "Long.exe", jar=make_jar(app_dir / "app.jar"),
                        strings={3: '-Dx=${env:QUILL_TEST_LONG} -jar "%s"'})

    run = run_launcher(wine64, exe, env={"QUILL_TEST_LONG": "v" * 1600})

    assert run.returncode == 1, run
    assert any(line.startswith("The argument template with its variables expanded does not fit the command line")
               for line in run.lines), run
    assert not log_has(run, "Launching!"), run
    assert harness.standin_starts(bin_dir) == []
    assert run_folders(temp_folder(wine64)[1], "Long_Numo") == [], run
