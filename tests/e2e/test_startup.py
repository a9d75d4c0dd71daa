"""Start-up, run modes, logging and settings of the real launcher under Wine."""
import os
import pty
import re
import select
import shutil
import subprocess
import time

import pytest

import harness
from harness import djb2
from launch_support import make_jar, register_runtime

EXAMPLE_HOST = "127.0.0.9"  # never contacted by these tests
LOG = "quill_log.txt"
INSTALL_LOG = "quill_inst_log.txt"
ARCHS = [32, 64]  # a test parametrized over "arch" runs on both Windows


EXAMPLE_HASH_TEXTS = [b"Numo", b"", b'-jar "%s"', b"1", b"8", b"-1", b"-1", b"-1", b"\\Bracken",
                      b"temp file.jar", b"0", b"1"]


@pytest.fixture
def arch():
    """The Windows a test runs on: 64-bit, unless it is parametrized over ARCHS."""
    return 64


@pytest.fixture
def runtime(request, arch):
    """The prefix of the test's Windows with a registered stand-in runtime, so
    that a launcher-mode run ends without any box (version 11.0 fits every
    range the settings tests set)."""
    prefix = request.getfixturevalue("wine%d" % arch)
    register_runtime(prefix, "11.0", "C:\\startup\\jre8", view=64 if arch == 64 else None)
    return prefix


def run_to_file(prefix, exe, args=(), env=None):
    """Runs with standard output sent to a file (not a console), returning
    (exit status, what reached that file)."""
    out = exe.parent / "stdout.txt"
    result = prefix.run([exe] + list(args), env=env, cwd=exe.parent, stdout_path=out)
    return result.returncode, out.read_bytes()


def log_lines(folder, name=LOG):
    return [line for line in harness.read_log(folder / name) if line != ""]


def start_writing_to(prefix, exe, fd):
    """Starts the launcher with its standard output on the descriptor fd,
    which is closed here so that only the launcher holds it."""
    proc = subprocess.Popen(["wine", str(exe)], env=prefix.env(), cwd=exe.parent, stdin=subprocess.DEVNULL,
                            stdout=fd, stderr=subprocess.DEVNULL)
    os.close(fd)
    return proc


START_LINE = re.compile(r"Quill launcher 1\.0\.0, started (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) \(local time\)")


def assert_start_line(line):
    """The second line of every log: the version and the local time of the start."""
    import datetime
    match = START_LINE.fullmatch(line)
    assert match, line
    started = datetime.datetime.strptime(match.group(1), "%Y-%m-%d %H:%M:%S")
    assert abs((datetime.datetime.now() - started).total_seconds()) < 300, (line, datetime.datetime.now())


# --- logging and output ----------------------------------------------------------

def test_log_begins_with_redirect_line_and_ends_with_exit_code(runtime, app_dir):
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST)
    status, stdout = run_to_file(runtime, exe)
    assert status == 0
    assert stdout == b"", "standard output should have been replaced by the log, got %r" % stdout
    lines = log_lines(app_dir)
    assert lines[0] == "Output redirected to %s%s" % (runtime.c_path(app_dir) + "\\", LOG), lines[:3]
    assert_start_line(lines[1])
    assert lines[2] == "Running in launcher mode.", lines[:3]
    assert lines[-1] == "main() returning with exit code 0", lines[-3:]


def test_pipe_as_standard_output_is_replaced_by_the_log(runtime, app_dir):
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST)
    read_end, write_end = os.pipe()
    proc = start_writing_to(runtime, exe, write_end)
    assert proc.wait(timeout=120) == 0
    # Wait for the process, not for end of file: a Wine helper may hold the pipe.
    got = b""
    while select.select([read_end], [], [], 0.5)[0]:
        chunk = os.read(read_end, 65536)
        if not chunk:
            break
        got += chunk
    os.close(read_end)
    assert got == b"", got
    assert log_lines(app_dir)[0].startswith("Output redirected to ")


def test_console_output_stays_on_the_console(runtime, app_dir):
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST)
    master, slave = pty.openpty()
    proc = start_writing_to(runtime, exe, slave)
    # Read while the launcher runs: a full terminal buffer would stop its
    # writes (and the launcher) before it could end.
    got = b""
    deadline = time.time() + 120
    while time.time() < deadline:
        if select.select([master], [], [], 0.5)[0]:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                chunk = b""
            got += chunk
            if chunk:
                continue
        if proc.poll() is not None:
            break
    assert proc.wait(timeout=10) == 0
    while select.select([master], [], [], 0.5)[0]:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        got += chunk
    os.close(master)
    # Wine's console draws text with terminal control sequences; a blank comes
    # out as "erase, move one right".
    text = got.decode("utf-8", "replace").replace("\x1b[K\x1b[1C", " ")
    text = re.sub(r"\x1b\[[0-9?;]*[A-Za-z]", "", text)
    assert "Running in launcher mode." in text, text
    assert "main() returning with exit code 0" in text, text
    assert not (app_dir / LOG).exists(), "no log file is made when output goes to a console"


@pytest.mark.parametrize("mode", ["launcher", "installer"])
def test_log_of_a_read_only_program_folder_goes_to_local_app_data(runtime, app_dir, mode):
    # As for a standard user in Program Files: nothing can be created beside
    # the program, so the log goes to %LOCALAPPDATA%\<program name>\.
    local, _ = runtime.local_app_data()
    log_name = LOG if mode == "launcher" else INSTALL_LOG
    fallback = local + "\\Numo\\" + log_name
    fallback_unix = runtime.unix_path(fallback)
    if fallback_unix.parent.exists():
        shutil.rmtree(fallback_unix.parent)
    # The installer copy stops at the missing required file (its box answered).
    strings = {} if mode == "launcher" else {2: b"missing.jar"}
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST, jar=make_jar(app_dir / "app.jar"),
                       strings=strings)
    (app_dir / "app.jar").unlink()
    out = harness.E2E_ROOT / ("stdout-readonly-%s-%s.txt" % (mode, harness.WORKER))
    args = [exe] if mode == "launcher" else [exe, "_installJRE_", "C:\\Quill Runtime\\"]
    subprocess.run(["chattr", "+i", str(app_dir)], check=True)
    try:
        proc = runtime.start(args, cwd=app_dir, stdout_path=out)
        if mode == "installer":
            answer_required_file_box(runtime, proc)
        status = proc.wait(timeout=120)
        beside = list(app_dir.iterdir())
    finally:
        subprocess.run(["chattr", "-i", str(app_dir)], check=True)

    assert status == (0 if mode == "launcher" else 1), status
    assert sorted(p.name for p in beside) == ["Numo.exe"], beside
    assert out.read_bytes() == b"", out.read_bytes()
    lines = [line for line in harness.read_log(fallback_unix) if line]
    print("\n".join(lines))
    # The first line says where the log is and why, the second is the start line.
    assert re.fullmatch(re.escape("Output redirected to %s (%s\\%s cannot be written (" % (
        fallback, runtime.c_path(app_dir), log_name)) + r"0x[0-9a-f]+\)\)", lines[0]), lines[0]
    assert_start_line(lines[1])
    assert lines[2] == "Running in %s mode." % mode, lines[:4]
    if mode == "launcher":
        assert "Java application has terminated with exit code 0." in lines, lines
    assert lines[-1] == "main() returning with exit code %d" % status, lines[-3:]


def test_each_start_truncates_the_log_of_its_mode(runtime, app_dir):
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST)
    for _ in range(2):
        assert run_to_file(runtime, exe)[0] == 0
    lines = log_lines(app_dir)
    assert lines.count("Running in launcher mode.") == 1, lines
    assert sum(line.startswith("main() returning") for line in lines) == 1, lines


def answer_required_file_box(prefix, proc):
    code, text = harness.uidriver(prefix, "click", "--title", "Error", "--button", "OK")
    assert code == 0, text
    return proc.wait(timeout=60)


@pytest.mark.parametrize("args,installer", [
    (["_installJRE_"], False),
    (["_INSTALLJRE_", "C:\\x\\"], False),
    (["_installjre_", "C:\\x\\"], False),
    (["_installJRE_", "C:\\x\\"], True),
    (["_installJRE_", "C:\\x\\", "ignored", "too"], True),
    (["other", "_installJRE_", "C:\\x\\"], False),
])
def test_mode_choice(wine64, app_dir, args, installer):
    # A required file that is missing stops both modes at the same box, so each
    # run ends the same way whatever the mode goes on to do.
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST, strings={2: b"missing.jar"})
    proc = wine64.start([exe] + args, cwd=app_dir, stdout_path=app_dir / "stdout.txt")
    assert answer_required_file_box(wine64, proc) == 1
    if installer:
        assert not (app_dir / LOG).exists()
        lines = log_lines(app_dir, INSTALL_LOG)
        assert_start_line(lines[1])
        assert lines[2:4] == ["Running in installer mode.", 'Installation path: "%s"' % args[1]], lines[:4]
        assert not any("ignored" in line for line in lines), lines
    else:
        assert not (app_dir / INSTALL_LOG).exists()
        assert log_lines(app_dir)[2] == "Running in launcher mode."
    assert log_lines(app_dir, INSTALL_LOG if installer else LOG)[-1] == "main() returning with exit code 1"


def test_the_two_modes_keep_separate_logs(runtime, app_dir):
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST, strings={2: b"here.jar"})
    (app_dir / "here.jar").write_bytes(b"x")
    assert run_to_file(runtime, exe)[0] == 0
    (app_dir / "here.jar").unlink()
    proc = runtime.start([exe, "_installJRE_", "C:\\Some Folder\\"], cwd=app_dir)
    assert answer_required_file_box(runtime, proc) == 1
    assert log_lines(app_dir)[2] == "Running in launcher mode."
    assert log_lines(app_dir)[-1] == "main() returning with exit code 0"
    install = log_lines(app_dir, INSTALL_LOG)
    assert install[2:4] == ["Running in installer mode.", 'Installation path: "C:\\Some Folder\\"'], install
    assert install[-1] == "main() returning with exit code 1"


def test_a_forged_first_argument_names_nothing(runtime, app_dir):
    # The program path is the one Windows reports, never argv[0]: a parent
    # that gives an overlong name of another folder neither ends the run nor
    # moves its log.
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST)
    elsewhere = app_dir / "elsewhere"
    elsewhere.mkdir()
    argv0 = runtime.c_path(elsewhere) + "\\" + "n" * 800 + ".exe"
    out = app_dir / "stdout.txt"
    result = runtime.run([harness.FIXTURES / "argv0run.exe", runtime.c_path(exe), argv0], stdout_path=out)
    assert result.returncode == 0, result
    lines = log_lines(app_dir)
    assert lines[0] == "Output redirected to %s\\%s" % (runtime.c_path(app_dir), LOG), lines[:3]
    assert lines[-1] == "main() returning with exit code 0", lines[-3:]
    assert list(elsewhere.iterdir()) == []


# --- settings ------------------------------------------------------------------------

def settings_lines(lines):
    start = lines.index("Loaded info from string table:")
    return lines[start + 1:start + 11]


def test_example_settings_and_request_path(runtime, app_dir):
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST)
    assert run_to_file(runtime, exe)[0] == 0
    lines = log_lines(app_dir)
    assert "Process is running on 64 bit windows." in lines
    assert settings_lines(lines) == [
        "cwd: 1", "name: Numo", "reqf: ", "temp: temp file.jar", "strp: 0", 'args: -jar "%s"',
        "jmin: 1.8", "jmax: no upper bound", "jdir: \\Bracken",
        "url: http://%s/Deployment/jre_win_x64.zip?appName=Numo&arch=win64&appHash=%d"
        % (EXAMPLE_HOST, djb2(EXAMPLE_HASH_TEXTS)),
    ]


# The download address: strings 8 and 9 on 32-bit Windows, 10 and 11 on 64-bit.
@pytest.mark.parametrize("arch,url", [
    (32, "http://host-eight/nine.zip?appName=Numo&arch=win32"),
    (64, "http://host-ten/eleven.zip?appName=Numo&arch=win64"),
], ids=["32_bit_windows_reads_strings_8_and_9", "64_bit_windows_reads_strings_10_and_11"])
def test_download_address_strings_of_the_running_windows(runtime, arch, url):
    app_dir = harness.fresh_app_dir(runtime, "arch%d" % arch)
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST,
                       strings={8: b"host-eight", 9: b"/nine.zip", 10: b"host-ten", 11: b"/eleven.zip"})
    assert run_to_file(runtime, exe)[0] == 0
    lines = log_lines(app_dir)
    assert "Process is running on %d bit windows." % arch in lines
    assert settings_lines(lines)[-1] == "url: %s&appHash=%d" % (url, djb2(EXAMPLE_HASH_TEXTS)), lines


def example_with(overrides):
    texts = dict(zip([1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15],
                     [b"Numo", b"", b'-jar "%s"', b"1", b"8", b"-1", b"-1", b"\\Bracken", b"temp file.jar", b"0", b"1"]))
    texts.update(overrides)
    # Each text enters the hash as loaded: cut to its load limit less one,
    # and then back to the last whole UTF-8 character.
    limits = {1: 64, 2: 128, 3: 4096, 12: 256, 13: 128}
    texts = {k: v[:limits.get(k, 11) - 1].decode("utf-8", "ignore").encode() for k, v in texts.items()}
    return djb2([texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7], texts[7], texts[12],
                 texts[13], texts[14], texts[15]])


# Each case: string overrides -> (log line index within the settings block, expected line), and
# whether the hash must differ from the example's.
SETTINGS_CASES = {
    "name_cut_to_63": ({1: b"N" * 70}, {1: "name: " + "N" * 63}),
    "name_with_blank_is_encoded": ({1: b"My App"}, {9: "appName=My%20App&"}),
    # A name beyond ASCII goes to the server as its UTF-8 bytes, each escaped.
    "utf8_name_is_escaped": ({1: "Caf\u00e9 \u041e\u0442 \u6d4b \U0001f600".encode()},
                             {1: "name: Caf\u00e9 \u041e\u0442 \u6d4b \U0001f600",
                              9: "appName=Caf%C3%A9%20%D0%9E%D1%82%20%E6%B5%8B%20%F0%9F%98%80&"}),
    # A character that would reach past the 63 bytes of the name is left out
    # whole: two, three and four bytes straddling the limit at each inner byte.
    "name_cut_before_a_2_byte_character": ({1: b"N" * 62 + "\u00e9".encode() + b"z"}, {1: "name: " + "N" * 62}),
    "name_cut_before_a_3_byte_character_1": ({1: b"N" * 62 + "\u6d4b".encode()}, {1: "name: " + "N" * 62}),
    "name_cut_before_a_3_byte_character_2": ({1: b"N" * 61 + "\u6d4b".encode()}, {1: "name: " + "N" * 61}),
    "name_cut_before_a_4_byte_character_1": ({1: b"N" * 62 + "\U0001f600".encode()}, {1: "name: " + "N" * 62}),
    "name_cut_before_a_4_byte_character_2": ({1: b"N" * 61 + "\U0001f600".encode()}, {1: "name: " + "N" * 61}),
    "name_cut_before_a_4_byte_character_3": ({1: b"N" * 60 + "\U0001f600".encode()}, {1: "name: " + "N" * 60}),
    "name_ending_with_a_whole_character": ({1: b"N" * 59 + "\U0001f600".encode() + b"zz"},
                                           {1: "name: " + "N" * 59 + "\U0001f600"}),
    "temp_cut_before_a_3_byte_character": ({13: b"t" * 125 + "\u6d4b".encode()}, {3: "temp: " + "t" * 125}),
    "cwd_2_is_1": ({15: b"2"}, {0: "cwd: 1"}),
    "cwd_0_is_0": ({15: b"0"}, {0: "cwd: 0"}),
    "cwd_empty_is_0": ({15: b""}, {0: "cwd: 0"}),
    "numbers_parse_leniently": ({4: b" 11", 5: b"0x", 6: b"17", 7: b"+3"}, {6: "jmin: 11.0", 7: "jmax: 17.3"}),
    "number_beyond_32_bits_is_clamped": ({14: b"99999999999"}, {4: "strp: 2147483647"}),
    "empty_args_stay_empty": ({3: b""}, {5: "args: "}),
    "question_mark_in_path_gets_a_second": ({11: b"/get?x=1"}, {9: "/get?x=1?appName=Numo&"}),
    "texts_kept_byte_for_byte": ({13: b'a"b\\c%s%%d'}, {3: 'temp: a"b\\c%s%%d'}),
}


@pytest.mark.parametrize("case", sorted(SETTINGS_CASES))
def test_settings_table(runtime, app_dir, case):
    overrides, expected = SETTINGS_CASES[case]
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST, strings=overrides)
    assert run_to_file(runtime, exe)[0] == 0
    block = settings_lines(log_lines(app_dir))
    for index, text in expected.items():
        if index == 9:
            assert text in block[9], block
        else:
            assert block[index] == text, block
    # The hash follows the texts exactly as loaded (strings 8 to 11 take no part).
    hashed = {k: v for k, v in overrides.items() if k not in (8, 9, 10, 11)}
    assert block[9].endswith("appHash=%d" % example_with(hashed)), block[9]


def test_whole_log_of_a_launcher_without_maximum_or_server(runtime, app_dir):
    # Packed as an older packer wrote --string settings: no string 6 or 7
    # (--unchecked fills nothing in). An absent maximum is no upper bound, so
    # the registered 11.0 runs; and the log reads as the publisher needs it.
    jar = make_jar(app_dir / "app.jar")
    exe = harness.pack(app_dir / "Tally.exe", jar=jar, strings={1: b"Tally", 3: b'-jar "%s"', 4: b"1", 5: b"8",
                                                                13: b"app.jar"}, extra_args=["--unchecked"])
    status, _ = run_to_file(runtime, exe)
    lines = log_lines(app_dir)
    print("\n".join(lines))
    assert status == 0, lines
    assert "jmax: no upper bound" in lines, lines
    assert not any(line.startswith("Passed over") for line in lines), lines
    # No server: no address that would never be fetched.
    assert not any(line.startswith("url:") for line in lines), lines
    # Each registry search names its view, and no line is said twice in a row.
    searches = [line for line in lines if line.startswith("Searching HKEY_")]
    assert searches and all(line.endswith((" (64-bit view)", " (32-bit view)")) for line in searches), searches
    assert len(set(searches)) == len(searches), searches
    summary = lines.index("Summary:")
    assert lines[summary + 1].startswith("JRE version 11.0 "), lines[summary:]
    assert lines[-1] == "main() returning with exit code 0", lines[-3:]


def test_hash_differs_for_8_and_08_but_not_for_the_download_strings(runtime, app_dir):
    hashes = []
    for overrides in ({}, {5: b"08"}, {10: b"other-host", 11: b"/other.zip"}):
        exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST, strings=overrides)
        assert run_to_file(runtime, exe)[0] == 0
        hashes.append(settings_lines(log_lines(app_dir))[9].rsplit("appHash=", 1)[1])
    assert hashes[0] != hashes[1], hashes
    assert hashes[0] == hashes[2], hashes


# The runtime-choice settings (strings 18 to 21) follow the fifteen in the
# log and in the hash: (string overrides, their four log lines). Texts the
# launcher cannot use are logged with the reason and enter the hash as loaded.
CHOICE_CASES = {
    "unset": ({}, ["rtdir: ", "rtpref: any", "nojre: ", "nojreurl: "]),
    "set": ({18: b"runtime", 19: b"64/32", 20: b"Numo needs Java %s.", 21: b"https://example.com/java"},
            ["rtdir: runtime", "rtpref: 64/32", "nojre: Numo needs Java %s.", "nojreurl: https://example.com/java"]),
    "empty": ({18: b"", 19: b"", 20: b"", 21: b""}, ["rtdir: ", "rtpref: any", "nojre: ", "nojreurl: "]),
    "line_breaks_stay_on_one_line": ({20: b"One\r\nTwo\nThree"}, ["rtdir: ", "rtpref: any",
                                                                   "nojre: One\\r\\nTwo\\nThree", "nojreurl: "]),
    "unusable": ({18: b"..\\jre", 19: b"64bit", 21: b"ftp://example.com/java"},
                 ["rtdir: ..\\jre (not a folder inside the program's folder, so not searched)",
                  "rtpref: 64bit (not one of any, 64/32, 64, 32, bundled or arm64, so any is used)", "nojre: ",
                  "nojreurl: ftp://example.com/java (not an http:// or https:// address, so not offered)"]),
    "too_long": ({18: b"r" * 300, 21: b"https://" + b"u" * 1100},
                 ["rtdir: %s (longer than 255 characters, so not searched)" % ("r" * 300), "rtpref: any", "nojre: ",
                  "nojreurl: https://%s (longer than 1023 characters, so not offered)" % ("u" * 1100)]),
}


@pytest.mark.parametrize("case", sorted(CHOICE_CASES))
def test_runtime_choice_settings_are_logged_and_hashed(runtime, app_dir, case):
    overrides, expected = CHOICE_CASES[case]
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST, strings=overrides)
    assert run_to_file(runtime, exe)[0] == 0
    lines = log_lines(app_dir)
    start = lines.index("Loaded info from string table:")
    # After the ten lines of the fifteen and the digest's line.
    assert lines[start + 11].startswith("sha256: "), lines
    assert lines[start + 12:start + 16] == expected, lines
    texts = [overrides.get(i, b"") for i in (18, 19, 20, 21)]
    assert settings_lines(lines)[9].endswith("appHash=%d" % djb2(EXAMPLE_HASH_TEXTS + texts)), lines


def test_runtime_choice_settings_tell_builds_apart(runtime, app_dir):
    hashes = set()
    # Each keeps the registered 32-bit runtime: the run ends without a box.
    for overrides in ({}, {18: b"runtime"}, {19: b"any"}, {19: b"32"}, {20: b"x"}, {21: b"https://a.example"}):
        exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST, strings=overrides)
        assert run_to_file(runtime, exe)[0] == 0
        hashes.add(settings_lines(log_lines(app_dir))[9].rsplit("appHash=", 1)[1])
    assert len(hashes) == 6, hashes


def test_without_string_1_every_setting_keeps_its_default(runtime, app_dir):
    # The default required file must exist beside the program for the run to go on.
    (app_dir / "Numo-1.2.jar").write_bytes(b"PK")
    exe = harness.pack(app_dir / "Numo.exe", strings={2: b"other.jar", 10: b"host", 11: b"/p.zip"})
    assert run_to_file(runtime, exe)[0] == 0
    lines = log_lines(app_dir)
    assert "Loaded info from string table:" not in lines, lines
    assert not any(line.startswith("url:") for line in lines), lines


def test_without_string_1_the_default_required_file_is_checked(wine64, app_dir):
    exe = harness.pack(app_dir / "Numo.exe", strings={3: b"-jar x.jar"})
    proc = wine64.start([exe], cwd=app_dir)
    code, text = harness.uidriver(wine64, "dump", "--title", "Error")
    assert code == 0, text
    assert "The required file Numo-1.2.jar cannot be found." in text, text
    assert answer_required_file_box(wine64, proc) == 1


# --- the executable itself ---------------------------------------------------------

# A library outside Windows' KnownDLLs is looked for beside the program first;
# the launcher imports only these three and loads every other one from
# System32 when it needs it.
ALLOWED_DLLS = {"kernel32.dll", "advapi32.dll", "msvcrt.dll"}


# Both launchers: the windowed one (GUI subsystem) and the console one (CUI).
EXECUTABLE_CASES = [("windowed", "template"), ("windowed", "packed"), ("console", "template"), ("console", "packed")]


@pytest.mark.parametrize("kind,which", EXECUTABLE_CASES, ids=["-".join(c) for c in EXECUTABLE_CASES])
def test_launcher_is_a_pe32_program_importing_only_system_dlls(tmp_path, kind, which):
    console = kind == "console"
    if which == "template":
        exe = harness.WIN_BUILD / "quill-console-template.exe" if console else harness.TEMPLATE
    else:
        exe = harness.pack(tmp_path / "Numo.exe", example_host="h", extra_args=["--console"] if console else [])
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", str(exe)], capture_output=True, text=True,
                          check=True).stdout
    assert "file format pei-i386" in dump
    subsystem = ["Subsystem", "00000003", "(Windows", "CUI)"] if console else ["Subsystem", "00000002", "(Windows", "GUI)"]
    assert any(line.split() == subsystem for line in dump.splitlines()), dump
    dlls = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
    print("imports:", sorted(dlls))
    assert dlls == ALLOWED_DLLS, dlls


# --- the runtime archive's digest ------------------------------------------------

DIGEST_32 = "ab" * 32
DIGEST_64 = "cd" * 32


def digest_line(lines):
    return next(line for line in lines if line.startswith("sha256: "))


@pytest.mark.parametrize("arch", ARCHS)
def test_digest_is_read_for_the_architecture(runtime, arch):
    app_dir = harness.fresh_app_dir(runtime, "digest%d" % arch)
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST, strings={16: DIGEST_32, 17: DIGEST_64})
    assert run_to_file(runtime, exe)[0] == 0
    lines = log_lines(app_dir)
    assert digest_line(lines) == "sha256: " + (DIGEST_32 if arch == 32 else DIGEST_64), lines
    # The digest takes no part in the settings hash.
    assert settings_lines(lines)[9].endswith("appHash=%d" % djb2(EXAMPLE_HASH_TEXTS)), lines


@pytest.mark.parametrize("digest,line", [
    (None, "sha256: (none)"),
    ("", "sha256: (none)"),
    ("CD" * 32, "sha256: " + "cd" * 32),
    ("cd" * 32 + "e", "sha256: (not 64 hexadecimal digits: %s)" % ("cd" * 32 + "e")),
    ("cd" * 31 + "zz", "sha256: (not 64 hexadecimal digits: %s)" % ("cd" * 31 + "zz")),
])
def test_digest_must_be_64_hex_digits(runtime, app_dir, digest, line):
    strings = {} if digest is None else {17: digest}
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST, strings=strings)
    assert run_to_file(runtime, exe)[0] == 0
    assert digest_line(log_lines(app_dir)) == line


def test_started_without_standard_handles_the_log_is_written(runtime, app_dir):
    # As from Explorer: no standard handles at all, so the C runtime's stdout
    # has no descriptor to begin with.
    exe = harness.pack(app_dir / "Numo.exe", example_host=EXAMPLE_HOST)
    result = runtime.run([harness.FIXTURES / "argv0run.exe", "--no-handles", runtime.c_path(exe),
                            runtime.c_path(exe)])
    assert result.returncode == 0, result
    lines = log_lines(app_dir)
    assert lines[0] == "Output redirected to %s\\%s" % (runtime.c_path(app_dir), LOG), lines[:3]
    assert "Java application has terminated with exit code 0." in lines, lines
    assert lines[-1] == "main() returning with exit code 0", lines[-3:]
