"""Any name works: the launcher in a folder, with a user argument, an
application name, a temporary folder and an install folder whose names are
written in Cyrillic, Greek, CJK or with an emoji. The launcher declares the
UTF-8 code page, so every one of them travels as UTF-8 from end to end; the
stand-in runtime reports what it received in UTF-8 (read in UTF-16), so that
the bytes can be compared exactly.

Wine differences met here:
- A process that Wine starts from the Unix side takes TEMP and TMP from
  HKEY_CURRENT_USER\\Environment, not from the Unix environment: the test of a
  temporary folder sets them there (as a user's own variables on Windows) and
  puts the old values back.
- Wine 8's GetEnvironmentVariableA counts UTF-16 units instead of bytes under
  the UTF-8 code page, cutting every non-ASCII value short; the launcher reads
  its variables in UTF-16 (common/environment), which is how QUILL_PATH below
  a non-ASCII folder is found again on the next start.
"""
import hashlib
import shutil
from pathlib import Path

import pytest

import harness
from first_run_support import (FirstRun, consent_text, make_jar as make_first_run_jar, remove_runtimes, remove_tree,
                               runtime_archive, standin_report)
from launch_support import (make_jar, read_and_answer_box, register_runtime, run_folders, run_launcher, run_path,
                            temp_folder)

# One row per script: the launcher's folder, its file name (without .exe),
# the application's name, a user argument, the folder chosen for a download,
# and the jdir below it.
SCRIPTS = {
    "cyrillic": dict(folder="Программы Иванова", exe="Запуск", name="Бухгалтерия",
                     argument="C:\\docs\\отчёт.txt", install="Программы", jdir="\\Бракен"),
    "greek": dict(folder="Εφαρμογές", exe="Εκκίνηση", name="Λογιστική",
                  argument="Ωμέγα λόγος", install="Προγράμματα", jdir="\\Σφενδάμι"),
    "cjk": dict(folder="应用程序", exe="启动器", name="会计软件",
                argument="报告 文件.txt", install="程序文件", jdir="\\蕨类"),
    "emoji": dict(folder="Apps 😀", exe="Start 🚀", name="Numo 😀",
                  argument="🎉 \"quoted\" party\\", install="Tools 🧰", jdir="\\Bracken 🌿"),
}
IDS = sorted(SCRIPTS)


def url_encode(text):
    """What the launcher sends as appName: every UTF-8 byte outside the
    unreserved characters as %XX."""
    safe = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"
    return "".join(chr(b) if b in safe else "%%%02X" % b for b in text.encode("utf-8"))


@pytest.fixture
def runtime(wine64):
    """A stand-in runtime 1.8 at an ASCII path, so that only the names under
    test are outside ASCII."""
    register_runtime(wine64, "1.8", "C:\\java\\names8")
    return wine64


def named_app_dir(prefix, script, which="folder"):
    return harness.fresh_app_dir(prefix, "names_%s/%s" % (script, SCRIPTS[script][which]))


def log_lines(app_dir):
    return [line for line in harness.read_log(Path(app_dir) / "quill_log.txt") if line]


# --- the launcher in such a folder -------------------------------------------------

@pytest.mark.parametrize("script", IDS)
def test_launcher_in_a_folder_with_such_a_name(runtime, script):
    s = SCRIPTS[script]
    app_dir = named_app_dir(runtime, script)
    jar = make_jar(app_dir / "app.jar", seed=3)
    exe = harness.pack(app_dir / (s["exe"] + ".exe"), jar=jar, example_host="")
    windows_dir = runtime.c_path(app_dir)
    temp_windows, _ = temp_folder(runtime)

    # Started from another folder: cwd 1 must give Java the launcher's own.
    run = run_launcher(runtime, exe, cwd=runtime.drive_c)

    print("\n".join(run.lines))
    assert run.returncode == 0, run
    assert run.lines[0] == "Output redirected to %s\\quill_log.txt" % windows_dir, run.lines[:2]
    report = run.standin()
    print("stand-in report:", report)
    assert report["cwd"] == windows_dir, report
    assert run_path(temp_windows, s["exe"] + "_Numo", "temp file.jar").fullmatch(report["jar"]), report
    assert (report["size"], report["sha256"]) == (jar.stat().st_size, harness.sha256_file(jar)), report
    assert "Temp file successfully deleted." in run.lines
    assert [line for line in run.lines if line][-1] == "main() returning with exit code 0", run.lines[-3:]


@pytest.mark.parametrize("script", IDS)
def test_argument_variables_in_such_a_script(runtime, script):
    # ${exedir} and ${exename} come from the path Windows reports for the
    # program, ${env:...} from a variable read whole: each reaches Java as it is.
    s = SCRIPTS[script]
    app_dir = named_app_dir(runtime, script)
    exe = harness.pack(app_dir / (s["exe"] + ".exe"), jar=make_jar(app_dir / "app.jar"), example_host="",
                       strings={3: '"-Ddir=${exedir}" "-Dname=${exename}" "-Dv=${env:QUILL_TEST_NAMED}" -jar "%s"'})

    run = run_launcher(runtime, exe, env={"QUILL_TEST_NAMED": s["name"]})

    assert run.returncode == 0, run
    args = run.standin()["args"]
    print("arguments:", args)
    assert args[:3] == ["-Ddir=" + runtime.c_path(app_dir), "-Dname=" + s["exe"], "-Dv=" + s["name"]], args


# --- such a user argument ---------------------------------------------------------------

@pytest.mark.parametrize("script", IDS)
def test_user_argument_with_such_a_name_arrives_byte_for_byte(runtime, app_dir, script):
    argument = SCRIPTS[script]["argument"]
    exe = harness.pack(app_dir / "Args.exe", jar=make_jar(app_dir / "app.jar"), example_host="")

    run = run_launcher(runtime, exe, args=[argument, "plain", argument + " " + argument])

    assert run.returncode == 0, run
    report = run.standin()
    print("arguments received:", report["args"])
    # The stand-in's report is its UTF-16 arguments written as UTF-8.
    want = [argument, "plain", argument + " " + argument]
    assert report["args"][2:] == want, report["args"]
    got = [a.encode("utf-8") for a in report["args"][2:]]
    assert got == [w.encode("utf-8") for w in want]


# --- such an application name ------------------------------------------------------------

@pytest.mark.parametrize("script", IDS)
def test_application_name_in_the_temporary_folder_and_the_request(runtime, app_dir, script):
    name = SCRIPTS[script]["name"]
    jar = make_jar(app_dir / "app.jar", seed=5)
    exe = harness.pack(app_dir / "Named.exe", jar=jar, example_host="127.0.0.9", strings={1: name})
    temp_windows, temp_unix = temp_folder(runtime)

    run = run_launcher(runtime, exe)

    assert run.returncode == 0, run
    assert "name: " + name in run.lines, run
    url = next(line for line in run.lines if line.startswith("url: "))
    print(url)
    assert "?appName=%s&arch=win64&appHash=" % url_encode(name) in url, url
    report = run.standin()
    assert run_path(temp_windows, "Named_" + name, "temp file.jar").fullmatch(report["jar"]), report
    assert report["sha256"] == harness.sha256_file(jar), report
    # The application's folder below the temporary folder is left; the run's
    # own folder and the file in it are gone.
    assert (temp_unix / ("Named_" + name)).is_dir()
    assert run_folders(temp_unix, "Named_" + name) == [], list((temp_unix / ("Named_" + name)).iterdir())


@pytest.mark.parametrize("script", IDS)
def test_application_name_in_the_no_jre_box(wine64, app_dir, display, artifacts, script):
    name = SCRIPTS[script]["name"]
    exe = harness.pack(app_dir / "NoJre.exe", jar=make_jar(app_dir / "app.jar"), example_host="",
                       strings={1: name})
    proc = wine64.start([exe])
    try:
        _, texts, _ = read_and_answer_box(wine64, display, "No JRE found", artifacts / ("nojre_%s.png" % script))
        # The application did not run: status 1.
        assert proc.wait(timeout=30) == 1
    finally:
        if proc.poll() is None:
            proc.kill()
    print("box text:", texts)
    assert texts == [name + " requires a JRE version of at least 1.8,\r\nbut this was not found on your system."
                     "\r\nPlease download it here: \r\nhttps://www.java.com/download/"], texts


# --- such a temporary folder ---------------------------------------------------------------

def environment_value(prefix, name):
    """(type, data) of a value of HKCU\\Environment, or None."""
    result = prefix.reg("query", "HKEY_CURRENT_USER\\Environment", "/v", name, check=False)
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0].lower() == name.lower():
            return parts[1], parts[2]
    return None


@pytest.fixture
def user_temp(runtime):
    """Sets the user's TEMP and TMP to a folder given by the test (as the
    user's own variables), and puts the old values back afterwards."""
    old = {name: environment_value(runtime, name) for name in ("TEMP", "TMP")}
    made = []

    def set_to(windows_folder):
        unix = runtime.unix_path(windows_folder)
        unix.mkdir(parents=True, exist_ok=True)
        made.append(unix.parent)
        for name in old:
            runtime.reg_add("HKEY_CURRENT_USER\\Environment", name, windows_folder)
        return unix

    yield set_to
    for name, value in old.items():
        if value is None:
            runtime.reg_delete("HKEY_CURRENT_USER\\Environment", name)
        else:
            runtime.reg_add("HKEY_CURRENT_USER\\Environment", name, value[1], kind=value[0])
    for folder in made:
        shutil.rmtree(folder, ignore_errors=True)


@pytest.mark.parametrize("script", IDS)
def test_temporary_folder_with_such_a_name(runtime, user_temp, app_dir, script):
    s = SCRIPTS[script]
    temp_windows = "C:\\users\\%s %s\\Temp" % (s["name"], script)
    temp_unix = user_temp(temp_windows)
    jar = make_jar(app_dir / "app.jar", seed=9)
    exe = harness.pack(app_dir / "Temp.exe", jar=jar, example_host="")

    run = run_launcher(runtime, exe)

    print("\n".join(run.lines))
    assert run.returncode == 0, run
    report = run.standin()
    assert run_path(temp_windows + "\\", "Temp_Numo", "temp file.jar").fullmatch(report["jar"]), report
    assert (report["size"], report["sha256"]) == (jar.stat().st_size, harness.sha256_file(jar)), report
    assert "Temp file successfully deleted." in run.lines, run
    assert (temp_unix / "Temp_Numo").is_dir() and run_folders(temp_unix, "Temp_Numo") == []


# --- such an install folder, chosen in the browser, and such a name on the way --------------

@pytest.fixture
def machine(wine64):
    remove_runtimes(wine64)
    yield wine64
    remove_runtimes(wine64)


@pytest.mark.parametrize("script", IDS)
def test_first_run_into_an_install_folder_with_such_a_name(machine, display, artifacts, http_server, script):
    s = SCRIPTS[script]
    chosen = "C:\\%s %s" % (s["install"], script)
    install_folder = chosen + s["jdir"] + "\\"
    runtime_bin = install_folder + "jre\\bin"
    remove_tree(machine, chosen)
    # The browser lists the folders that exist when it opens.
    machine.unix_path(chosen).mkdir(parents=True)
    archive = runtime_archive(artifacts / "runtime.zip")
    server = http_server(archive.read_bytes())
    app_dir = named_app_dir(machine, script)
    jar = make_first_run_jar(artifacts / "app.jar")
    run = FirstRun(machine, display, app_dir, artifacts, server, jar, exe_name=s["exe"] + ".exe",
                   strings={1: s["name"], 12: s["jdir"]}, archive=archive)
    try:
        # Consent, the folder chosen in the browser, Launch: the button's
        # label carries the name too.
        status = run.install_and_launch(folder=chosen, launch_label="Launch " + s["name"])
        print("consent box:", run.consent[1])
        assert run.consent[1] == [consent_text(s["name"], server.host)], run.consent
        log, inst = run.log(), run.inst_log()
        print("launcher log:\n" + "\n".join(log))
        print("installer log:\n" + "\n".join(inst))
        assert status == 0
        assert "User selected directory " + chosen in log
        assert 'Installation path: "%s"' % install_folder in inst, inst

        # The request carried the name as percent-encoded UTF-8.
        assert len(server.requests) == 1, server.requests
        print("request:", server.requests[0][:300])
        assert server.requests[0].startswith(
            b"GET /Deployment/jre_win_x64.zip?appName=%s&arch=win64&appHash=" % url_encode(s["name"]).encode())

        # The runtime landed there, QUILL_PATH holds it, and it ran the application.
        assert machine.unix_path(runtime_bin + "\\javaw.exe").read_bytes() == \
            (harness.STANDIN / "javaw.exe").read_bytes()
        recorded = machine.reg_text("HKEY_CURRENT_USER\\Environment", "QUILL_PATH")
        print("QUILL_PATH:", recorded)
        assert recorded == runtime_bin, recorded
        report = standin_report(log)
        print("stand-in report:", report)
        assert report.get("exe") == runtime_bin + "\\javaw.exe", report
        assert report.get("sha256") == hashlib.sha256(jar.read_bytes()).hexdigest(), report

        # The next start finds it through QUILL_PATH: no box, no download.
        run.start()
        status = run.wait_exit(timeout=60)
        log = run.log()
        print("second run log:\n" + "\n".join(log))
        assert status == 0
        assert not any(line.startswith(("Requesting admin", "User selected")) for line in log), log
        assert "Value: " + runtime_bin in log, log
        assert "Found adequate JRE (1.8 >= 1.8)" in log, log
        assert standin_report(log).get("exe") == runtime_bin + "\\javaw.exe"
        assert len(server.requests) == 1, "the second run downloaded again"
    finally:
        run.kill()
        remove_tree(machine, chosen)


# --- what the Java program prints ------------------------------------------------------------

def test_java_output_is_relayed_byte_for_byte(wine64, app_dir):
    # The log is UTF-8, and the program's output goes into it unchanged,
    # whatever the program's encoding: UTF-8 (a Java program given
    # -Dsun.stdout.encoding=UTF-8), Windows-1252 or Windows-1251 (what javaw
    # prints by default on such systems).
    printed = (b"<<" + "Отчёт Ωμέγα 测试 😀".encode("utf-8") + b"|" + "café €".encode("cp1252") + b"|" +
               "Отчёт".encode("cp1251") + b">>")
    register_runtime(wine64, "1.8", "C:\\java\\names8", run_output=printed)
    exe = harness.pack(app_dir / "Output.exe", jar=make_jar(app_dir / "app.jar"), example_host="")

    run = run_launcher(wine64, exe)

    assert run.returncode == 0, run
    print("relayed:", run.raw[run.raw.find(b"<<"):run.raw.find(b">>") + 2])
    assert printed in run.raw, run.raw[-400:]
