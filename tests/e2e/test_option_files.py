"""Option files under Wine: the machine's (%ProgramData%), the user's
(%APPDATA%) and, only with the setting options beside, the one beside the
program add JVM options before the template's arguments; what each file gave,
refused or could not give is in the log. The stand-in runtime reports the
arguments it received.

Wine sets APPDATA and ProgramData for every program it starts from Linux,
whatever the Linux environment says, so each test starts the launcher through
the envrun fixture with both pointing at folders of its own (a Windows
program's children inherit what it sets, as on Windows)."""
import os
import re

import pytest

import harness
from launch_support import Run, make_jar, register_runtime
from real_java_support import program_output, real_app_jar, real_java, template  # noqa: F401 (fixtures)

EXE = "Opts.exe"
MACHINE_LINES = "-Dfrom=machine\n-Xmx256m\n"
USER_LINES = "-Dfrom=user\n-Xss2m\n"
BESIDE_LINES = "-Dfrom=beside\n"


class Place:
    """The three folders of one test: the machine's and the user's data
    folders (their Windows paths) and the program's folder."""

    def __init__(self, prefix, app_dir, user_folder="roaming"):
        self.prefix = prefix
        self.app_dir = app_dir
        self.machine_dir = app_dir / "programdata"
        self.user_dir = app_dir / user_folder
        self.machine_dir.mkdir()
        self.user_dir.mkdir()
        self.program_data = prefix.c_path(self.machine_dir)
        self.app_data = prefix.c_path(self.user_dir)

    def machine_file(self, name=EXE):
        return self.machine_dir / name[:-4] / (name[:-4] + ".options")

    def user_file(self, name=EXE):
        return self.user_dir / name[:-4] / (name[:-4] + ".options")

    def beside_file(self, name=EXE):
        return self.app_dir / (name[:-4] + ".options")

    def windows(self, path):
        return self.prefix.c_path(path)

    def run(self, exe, args=(), extra_env=(), timeout=120):
        """Runs exe in its folder with the two folders set (and any other
        NAME=VALUE given); the run with its log."""
        settings = ["APPDATA=" + self.app_data, "ProgramData=" + self.program_data] + list(extra_env)
        log = exe.parent / "quill_log.txt"
        if log.exists():
            log.unlink()
        result = self.prefix.run([harness.FIXTURES / "envrun.exe"] + settings + ["--", self.windows(exe)] +
                                 list(args), cwd=exe.parent, timeout=timeout)
        return Run(result, log)


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))
    return path


def options_of(run):
    """The arguments before the template's -jar: what the option files gave."""
    args = run.standin()["args"]
    assert "-jar" in args, run
    return args[:args.index("-jar")]


@pytest.fixture
def place(wine64, app_dir):
    register_runtime(wine64, "11.0", "C:\\opts\\jre")
    return Place(wine64, app_dir)


def pack(place, strings=None, name=EXE, extra_args=()):
    jar = make_jar(place.app_dir / "app.jar", payload_bytes=2000)
    return harness.pack(place.app_dir / name, jar=jar, example_host="", strings=strings or {}, extra_args=extra_args)


# --- which files, in which order ----------------------------------------------

@pytest.mark.parametrize("files, expected", [
    (["machine"], ["-Dfrom=machine", "-Xmx256m"]),
    (["user"], ["-Dfrom=user", "-Xss2m"]),
    (["machine", "user"], ["-Dfrom=machine", "-Xmx256m", "-Dfrom=user", "-Xss2m"]),
    (["beside"], ["-Dfrom=beside"]),
    (["machine", "user", "beside"], ["-Dfrom=machine", "-Xmx256m", "-Dfrom=user", "-Xss2m", "-Dfrom=beside"]),
], ids=["machine", "user", "machine_and_user", "beside", "all_three"])
def test_each_file_alone_and_all_together(place, files, expected):
    exe = pack(place, {23: "beside"})
    paths = {"machine": place.machine_file(), "user": place.user_file(), "beside": place.beside_file()}
    texts = {"machine": MACHINE_LINES, "user": USER_LINES, "beside": BESIDE_LINES}
    for which in files:
        write(paths[which], texts[which])
    run = place.run(exe, ["after"])
    assert run.returncode == 0, run
    args = run.standin()["args"]
    # The options first, then the template's -jar "%s", then the user's own.
    assert args[:len(expected)] == expected, run
    assert args[len(expected)] == "-jar" and args[len(expected) + 1].endswith("\\temp file.jar"), run
    assert args[len(expected) + 2:] == ["after"], run
    assert "options: beside" in run.lines, run
    for which in ("machine", "user", "beside"):
        path = place.windows(paths[which])
        if which in files:
            assert "Options file %s read." % path in run.lines, run
            for number, option in enumerate(texts[which].split(), 1):
                assert "Option %s from %s line %d" % (option, path, number) in run.lines, run
        else:
            assert "Options file %s: none." % path in run.lines, run


@pytest.mark.parametrize("setting", [None, "user", "off"], ids=["default", "user", "off"])
def test_file_beside_the_program_is_ignored_unless_beside(place, setting):
    exe = pack(place, {23: setting} if setting else {})
    write(place.machine_file(), MACHINE_LINES)
    write(place.user_file(), USER_LINES)
    planted = write(place.beside_file(), "-javaagent:C:\\planted\\agent.jar\n")
    run = place.run(exe)
    assert run.returncode == 0, run
    word = setting or "user"
    assert "options: " + word in run.lines, run
    expected = [] if setting == "off" else ["-Dfrom=machine", "-Xmx256m", "-Dfrom=user", "-Xss2m"]
    assert options_of(run) == expected, run
    assert ("Options file %s ignored: a file beside the program is read only with the options setting beside "
            "(this one is %s)." % (place.windows(planted), word)) in run.lines, run
    assert not any("planted" in line for line in run.lines if line.startswith("Option ")), run
    if setting == "off":
        assert "Option files are off (options off): none is read." in run.lines, run
        assert not any(line.startswith("Options file") and "ignored" not in line for line in run.lines), run


def test_unknown_setting_word_reads_the_users_files(place):
    exe = pack(place, {23: "always"})
    write(place.user_file(), USER_LINES)
    write(place.beside_file(), BESIDE_LINES)
    run = place.run(exe)
    assert "options: always (not one of user, beside or off, so user is used)" in run.lines, run
    assert options_of(run) == ["-Dfrom=user", "-Xss2m"], run


# --- the format ---------------------------------------------------------------

def test_variables_bom_crlf_comments_and_spaces(place):
    exe = pack(place)
    text = ("\ufeff# memory for large documents\r\n"
            "\r\n"
            "   -Xmx1g   \r\n"
            "\t# an indented comment\r\n"
            "-Dapp.home=${exedir}\\data\r\n"
            "-Dapp.name=${exename}\r\n"
            "-Dcolour=${env:OPTS_COLOUR}\r\n"
            "-Dunset=${env:OPTS_NOT_SET}\r\n"
            "-Dkept=${nothing}\r\n"
            "-Dtitle=My Big App\r\n"
            "-Dquoted=say \"hi\"\r\n"
            "-Dpercent=100%s %%")
    path = write(place.user_file(), text)
    run = place.run(exe, extra_env=["OPTS_COLOUR=deep blue"])
    assert run.returncode == 0, run
    program_dir = place.windows(place.app_dir)
    assert options_of(run) == ["-Xmx1g", "-Dapp.home=%s\\data" % program_dir, "-Dapp.name=Opts",
                               "-Dcolour=deep blue", "-Dunset=", "-Dkept=${nothing}", "-Dtitle=My Big App",
                               '-Dquoted=say "hi"', "-Dpercent=100%s %%"], run
    where = place.windows(path)
    # Line numbers count from the first line, whatever the mark before it.
    assert "Option -Xmx1g from %s line 3" % where in run.lines, run
    assert "Unknown variable ${nothing} in %s line 9, kept as it is." % where in run.lines, run
    assert "Options file %s: 9 options taken, 0 lines skipped." % where in run.lines, run


@pytest.mark.parametrize("line, reason", [
    ("Xmx4g", "an option starts with -."),
    ("hello world", "an option starts with -."),
    ("${env:OPTS_EMPTY}", "an option starts with -."),
    ("-jar", "it would replace the application."),
    ("-jar C:\\other.jar", "it would replace the application."),
    ("-cp", "it would replace the application."),
    ("-classpath", "it would replace the application."),
    ("--class-path=C:\\lib", "it would replace the application."),
    ("-m", "it would replace the application."),
    ("--module", "it would replace the application."),
    ("--module=app/app.Main", "it would replace the application."),
    ("${env:OPTS_JAR}", "it would replace the application."),
])
def test_refused_lines_are_logged_and_the_rest_taken(place, line, reason):
    exe = pack(place)
    path = write(place.user_file(), "-Dbefore=1\n%s\n-Dafter=1\n" % line)
    run = place.run(exe, extra_env=["OPTS_JAR=-jar"])
    assert run.returncode == 0, run
    assert options_of(run) == ["-Dbefore=1", "-Dafter=1"], run
    shown = line.replace("${env:OPTS_EMPTY}", "").replace("${env:OPTS_JAR}", "-jar")
    assert "Options file %s line 2: %s skipped: %s" % (place.windows(path), shown, reason) in run.lines, run
    assert "Options file %s: 2 options taken, 1 lines skipped." % place.windows(path) in run.lines, run


@pytest.mark.parametrize("option", ["-javaagent:C:\\agents\\a.jar", "--module-path=C:\\mods", "-mx64m",
                                    "-Djava.class.path.extra=1", "-XX:MaxRAMPercentage=50", "--add-opens=a/b=c"])
def test_other_options_are_taken(place, option):
    # Only the options that name what runs are refused; one that merely starts
    # like them is an option like any other.
    exe = pack(place)
    write(place.user_file(), option + "\n")
    run = place.run(exe)
    assert options_of(run) == [option], run


@pytest.mark.parametrize("case", ["latin1", "overlong", "nul", "cut_sequence"])
def test_file_that_is_not_utf8_is_skipped_whole(place, case):
    exe = pack(place)
    bad = {
        "latin1": "-Dname=J\xfcrgen\n".encode("latin-1"),
        "overlong": b"-Dslash=\xc0\xaf\n",
        "nul": b"-Da=1\x00\n",
        "cut_sequence": b"-Dcut=\xe2\x82",
    }[case]
    path = write(place.user_file(), b"-Dfirst=1\n" + bad)
    write(place.machine_file(), MACHINE_LINES)
    run = place.run(exe)
    assert run.returncode == 0, run
    # Nothing of the file, not even its good first line; the other file stands.
    assert options_of(run) == ["-Dfrom=machine", "-Xmx256m"], run
    assert "Options file %s is not UTF-8 text (line 2), so none of it is used." % place.windows(path) in run.lines, run


@pytest.mark.parametrize("size, read", [(64 * 1024, True), (64 * 1024 + 1, False)], ids=["64KiB", "64KiB_and_1"])
def test_file_longer_than_64_kib_is_skipped_whole(place, size, read):
    exe = pack(place)
    head = "-Dfirst=1\n"
    filler = "#" * (size - len(head) - 1) + "\n"
    path = write(place.user_file(), head + filler)
    assert path.stat().st_size == size
    run = place.run(exe)
    assert run.returncode == 0, run
    assert options_of(run) == (["-Dfirst=1"] if read else []), run
    refusal = "Options file %s is longer than 64 KiB (%d bytes), so none of it is used." % (place.windows(path), size)
    assert (refusal in run.lines) == (not read), run


def test_options_beyond_the_command_lines_room_are_skipped(place):
    # Each line fits the file; together they would not fit the command line.
    exe = pack(place)
    lines = ["-Dfill%d=%s" % (n, "x" * 3000) for n in range(7)]
    path = write(place.user_file(), "\n".join(lines) + "\n")
    run = place.run(exe)
    assert run.returncode == 0, run
    taken = options_of(run)
    assert taken == lines[:5], [len(a) for a in taken]
    for number in (6, 7):
        assert any(line.startswith("Options file %s line %d: -Dfill" % (place.windows(path), number)) and
                   line.endswith("skipped: the options take at most 16383 characters of the command line.")
                   for line in run.lines), run


def test_user_folder_with_a_non_ascii_name(wine64, app_dir):
    register_runtime(wine64, "11.0", "C:\\opts\\jre")
    place = Place(wine64, app_dir, user_folder="Jürgen Ødegård 山田")
    exe = pack(place)
    path = write(place.user_file(), "-Duser.label=Jürgen 山田\n")
    run = place.run(exe)
    assert run.returncode == 0, run
    assert options_of(run) == ["-Duser.label=Jürgen 山田"], run
    assert "Options file %s read." % place.windows(path) in run.lines, run


JAVA_OPTION_VARIABLES = ("JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS")


@pytest.mark.parametrize("values", [
    {"JAVA_TOOL_OPTIONS": "-Dtool=1", "JDK_JAVA_OPTIONS": "-Djdk=1 -Xmx2g"},
    {"_JAVA_OPTIONS": "-Xmx3g"},
], ids=["tool_and_jdk", "underscore"])
def test_java_option_variables_are_noted(place, values):
    exe = pack(place)
    run = place.run(exe, extra_env=["%s=%s" % item for item in values.items()])
    assert run.returncode == 0, run
    for name in JAVA_OPTION_VARIABLES:
        noted = [line for line in run.lines if line.startswith(name + " is set")]
        if name in values:
            assert noted == ["%s is set (the runtime reads it itself): %s" % (name, values[name])], run
        else:
            assert noted == [], run


def test_folder_in_the_place_of_a_file_is_logged(place):
    exe = pack(place)
    place.user_file().mkdir(parents=True)
    write(place.machine_file(), MACHINE_LINES)
    run = place.run(exe)
    assert run.returncode == 0, run
    assert options_of(run) == ["-Dfrom=machine", "-Xmx256m"], run
    assert any(re.fullmatch(re.escape("Options file %s cannot be read (0x" % place.windows(place.user_file())) +
                            r"[0-9a-f]+\), so none of it is used\.", line) for line in run.lines), run


def test_machine_file_of_another_owner_is_skipped_whole(place):
    # Any user may make folders in %ProgramData%, so a file there counts only
    # from an administrator (or the user of this run). Wine difference: Wine
    # keeps no owner of its own for a file and cannot be given one (setting
    # one succeeds and changes nothing); a file of its own Unix user is owned
    # by the run's user, any other Unix user's by Anonymous (S-1-5-7). So the
    # file is handed to another Unix user here.
    exe = pack(place)
    machine = write(place.machine_file(), MACHINE_LINES)
    write(place.user_file(), USER_LINES)
    os.chown(machine, 54321, 54321)
    run = place.run(exe)
    assert run.returncode == 0, run
    assert options_of(run) == ["-Dfrom=user", "-Xss2m"], run
    assert ("Options file %s is owned by S-1-5-7, not by an administrator, so none of it is used." %
            place.windows(machine)) in run.lines, run
    # The user's file is the user's word whoever owns it.
    os.chown(place.user_file(), 54321, 54321)
    run = place.run(exe)
    assert options_of(run) == ["-Dfrom=user", "-Xss2m"], run


# --- the console launcher -----------------------------------------------------

def test_console_launcher_takes_the_same_options(place):
    exe = pack(place, {23: "beside"}, name="Tool.exe", extra_args=["--console"])
    write(place.machine_file("Tool.exe"), MACHINE_LINES)
    write(place.user_file("Tool.exe"), USER_LINES)
    write(place.beside_file("Tool.exe"), BESIDE_LINES)
    run = place.run(exe, ["x"], extra_env=["QUILL_LOG=1"])
    assert run.returncode == 0, run
    # The program's output is the console's (here a file): the stand-in's
    # report is there, the launcher's diagnostics in the log it keeps.
    output = run.result.stdout.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")
    assert any(line.startswith("STANDIN exe=") and line.endswith("\\java.exe") for line in output), output
    args = [m.group(1) for m in (re.match(r"STANDIN arg\[\d+\]=<(.*)>$", line) for line in output) if m]
    assert args[:5] == ["-Dfrom=machine", "-Xmx256m", "-Dfrom=user", "-Xss2m", "-Dfrom=beside"], output
    assert args[5] == "-jar" and args[7:] == ["x"], output
    assert "Option -Dfrom=beside from %s line 1" % place.windows(place.beside_file("Tool.exe")) in run.lines, run


# --- the real runtime ---------------------------------------------------------

MIB = 1024 * 1024


@pytest.mark.parametrize("files, heap_mib", [
    ({}, None),
    ({"user": "-Xmx320m\n"}, 320),
    ({"machine": "-Xmx192m\n"}, 192),
    ({"machine": "-Xmx192m\n", "user": "-Xmx320m\n"}, 320),
], ids=["no_file", "user", "machine", "user_after_machine"])
def test_xmx_from_an_option_file_reaches_the_real_jvm(wine64, app_dir, real_java, real_app_jar, files, heap_mib):
    # The real runtime beside the launcher (rtdir), the real application
    # printing Runtime.getRuntime().maxMemory(): the heap the JVM was given.
    place = Place(wine64, app_dir)
    real_java.install(wine64, place.windows(app_dir) + "\\runtime")
    exe = app_dir / "RealApp.exe"
    harness.pack(exe, jar=real_app_jar, example_host="", strings={3: template("memory"), 18: "runtime"})
    paths = {"machine": place.machine_file("RealApp.exe"), "user": place.user_file("RealApp.exe")}
    for which, text in files.items():
        write(paths[which], text)
    run = place.run(exe, timeout=180)
    assert run.returncode == 0, run
    output = program_output(run.raw).decode("utf-8")
    found = re.search(r"^MAXMEMORY (\d+)\r$", output, re.M)
    assert found, output
    max_memory = int(found.group(1))
    print("maxMemory", max_memory)
    if heap_mib is None:
        # The JVM's own choice, a quarter of the machine's memory: far above
        # what the files ask for, so the cases below show the files' word.
        assert max_memory > 1024 * MIB, output
    else:
        # With -Xmx the JVM reports that heap, less one survivor space with
        # the serial and parallel collectors.
        assert 0.85 * heap_mib * MIB <= max_memory <= heap_mib * MIB, (max_memory, run)
    for which, text in files.items():
        assert "Option %s from %s line 1" % (text.strip(), place.windows(paths[which])) in run.lines, run
