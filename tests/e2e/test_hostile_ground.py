"""The temporary folder, the user's profile and the names a launcher uses are
ground others may have prepared: a link at the application folder's name, a
watcher that replaces the extracted JAR, a hostile value of an environment
variable in a quoted argument, and a program started by its bare name from
another folder. Links are Unix symbolic links inside the prefix, as in
test_links.py (see link_support)."""
import hashlib

import pytest

import harness
import link_support as L
from launch_support import make_jar, pack_launcher, register_runtime, run_in_folder, run_launcher, temp_folder

INSTALLED = "C:\\Quill Hostile\\jre17"
TARGETS = "C:\\Quill Hostile Targets"


def installed_runtime(prefix, **settings):
    return register_runtime(prefix, "17", INSTALLED, **settings)


def test_a_linked_application_folder_is_not_used_and_nothing_behind_it_changes(wine64, app_dir):
    installed_runtime(wine64)
    temp_windows, temp_unix = temp_folder(wine64)
    victim = wine64.unix_path(TARGETS + "\\victim")
    L.remove(victim)
    for name in ("1-2", "2019-2020", "cafe-babe", "photos"):
        (victim / name).mkdir(parents=True)
        (victim / name / "keep.txt").write_text("precious " + name)
    before, lines = L.tree_digest(victim)
    L.remove(temp_unix / "Numo_Numo")
    L.make_link(temp_unix / "Numo_Numo", victim)
    jar = make_jar(app_dir / "app.jar")
    exe = pack_launcher(app_dir, "Numo.exe", jar=jar)
    try:
        run = run_launcher(wine64, exe)
        print(run)
        assert run.returncode == 0, run
        assert L.tree_digest(victim)[0] == before, "a folder behind the link changed"
        assert ("The application folder %sNumo_Numo\\ is not used: it is a link (reparse point), which is not "
                "followed. This run's folder goes directly below the temporary folder." % temp_windows) in run.lines
        assert not any(line.startswith("Removed the leftover folder") for line in run.lines), run
        # The run still ran the packed JAR, from a folder directly below %TEMP%.
        report = run.standin()
        assert report["sha256"] == hashlib.sha256(jar.read_bytes()).hexdigest(), report
        assert report["jar"].startswith(temp_windows) and "Numo_Numo" not in report["jar"], report
    finally:
        L.remove(temp_unix / "Numo_Numo")
        L.remove(victim)


def test_the_extracted_jar_cannot_be_swapped_before_the_runtime_reads_it(wine64, app_dir):
    # The stand-in plays the watcher: before it reads the JAR it tries to
    # write into it, to replace it and to rename it away.
    installed_runtime(wine64, run_swap_jar="1")
    jar = make_jar(app_dir / "app.jar")
    exe = pack_launcher(app_dir, "Numo.exe", jar=jar)
    run = run_launcher(wine64, exe)
    print(run)
    report = run.standin()
    assert run.returncode == 0, run
    assert report.get("swap") == "refused", report
    assert report["sha256"] == hashlib.sha256(jar.read_bytes()).hexdigest(), "the runtime ran other bytes"
    assert "Temp file successfully deleted." in run.lines, run


def test_a_quoted_environment_value_stays_one_argument(wine64, app_dir):
    installed_runtime(wine64)
    hostile = '" -javaagent:C:\\evil\\agent.jar -Dy="'
    exe = pack_launcher(app_dir, "Numo.exe", jar=make_jar(app_dir / "app.jar"),
                        strings={3: '-Dapp.data="${env:NUMO_DATA}\\My App" -jar "%s"'})
    run = run_launcher(wine64, exe, env={"NUMO_DATA": hostile})
    print(run)
    args = run.standin()["args"]
    assert run.returncode == 0, run
    assert args[0] == "-Dapp.data=" + hostile + "\\My App", args
    assert args[1] == "-jar" and len(args) == 3, args
    assert not any(arg.startswith("-javaagent") for arg in args), args


def test_a_bare_name_from_path_uses_the_programs_own_folder(wine64, app_dir):
    # "mytool" typed in a command prompt standing in another folder, which
    # holds a runtime\bin\javaw.exe of its own: the runtime beside the program
    # (rtdir runtime) runs, and the log is beside the program.
    program_dir = app_dir / "tools"
    program_dir.mkdir()
    elsewhere = app_dir / "elsewhere"
    elsewhere.mkdir()
    home = wine64.c_path(program_dir) + "\\runtime"
    planted = wine64.c_path(elsewhere) + "\\runtime"
    harness.install_standin(wine64, home, bits=64)
    harness.install_standin(wine64, planted, bits=64)
    exe = pack_launcher(program_dir, "mytool.exe", jar=make_jar(app_dir / "app.jar"), strings={18: "runtime"})
    # WINEPATH: folders Wine puts in front of the Windows PATH.
    result = run_in_folder(wine64, wine64.c_path(elsewhere), ["mytool"], env={"WINEPATH": wine64.c_path(program_dir)})
    log = program_dir / "quill_log.txt"
    assert log.exists(), "no log beside the program"
    lines = harness.read_log(log)
    print("\n".join(lines))
    assert result.returncode == 0, result
    assert "Searching the bundled runtime %s\\bin" % home in lines, lines
    assert any(line == "STANDIN exe=%s\\bin\\javaw.exe" % home for line in lines), lines
    assert not (elsewhere / "quill_log.txt").exists()
    # The name loses nothing: the application folder below %TEMP% is mytool_<name>.
    assert any("\\mytool_Numo\\" in line for line in lines if line.startswith("Extraction path:")), lines


@pytest.mark.parametrize("mode", ["launcher", "installer"])
def test_the_logs_other_place_is_not_opened_through_a_link(wine64, app_dir, mode):
    # A folder at the log's name beside the program is enough to send the log
    # to %LOCALAPPDATA%\<program name>\; there a link in the log's place
    # (which the user at the keyboard can put in their own profile for an
    # elevated installer copy to write through) is not followed either.
    installed_runtime(wine64)
    log_name = "quill_log.txt" if mode == "launcher" else "quill_inst_log.txt"
    local, local_unix = wine64.local_app_data()
    fallback = local + "\\Numo\\" + log_name
    victim = wine64.unix_path(TARGETS + "\\victim.txt")
    L.remove(victim.parent)
    victim.parent.mkdir(parents=True)
    victim.write_text("an important file\n")
    before, _ = L.tree_digest(victim.parent)
    L.remove(local_unix / "Numo")
    (local_unix / "Numo").mkdir(parents=True)
    L.make_link(local_unix / "Numo" / log_name, victim)
    # The installer copy stops at the missing required file (its box answered).
    strings = {} if mode == "launcher" else {2: b"missing.jar"}
    exe = pack_launcher(app_dir, "Numo.exe", jar=make_jar(app_dir / "app.jar"), strings=strings)
    (app_dir / log_name).mkdir()
    out = app_dir / "stdout.txt"
    args = [exe] if mode == "launcher" else [exe, "_installJRE_", "C:\\Quill Runtime\\"]
    try:
        proc = wine64.start(args, cwd=app_dir, stdout_path=out)
        if mode == "installer":
            code, text = harness.uidriver(wine64, "click", "--title", "Error", "--button", "OK")
            assert code == 0, text
        status = proc.wait(timeout=120)
        text = out.read_bytes().decode("utf-8", "replace")
        print(text)
        assert L.tree_digest(victim.parent)[0] == before, "the file behind the link changed"
        assert (local_unix / "Numo" / log_name).is_symlink()
        assert status == (0 if mode == "launcher" else 1), status
        # Neither place is used: the one line says why (0x2a9: a link on the way).
        assert ("The log %s\\%s cannot be opened (0x5), nor %s (0x2a9)!" % (wine64.c_path(app_dir), log_name, fallback)
                in text.splitlines()), text
    finally:
        L.remove(local_unix / "Numo")
        L.remove(victim.parent)
