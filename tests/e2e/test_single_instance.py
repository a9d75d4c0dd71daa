"""One instance at a time (string 22, single) under Wine: a second start while
the first one's Java program runs starts no Java (the stand-in records its
starts), brings that program's window to the foreground (the UI driver reads
the foreground window) and ends with 0; once the first has ended, or after it
was killed, a start runs the program again."""
import re
import shutil

import pytest

import harness
from launch_support import make_jar, pack_launcher, register_runtime
from single_instance_support import desktop_started, second_start_brings_it_forward, wait_foreground

WINDOW = "Numo main window"


@pytest.fixture
def windowed_runtime(wine64):
    """A stand-in runtime whose program shows a main window until it is closed."""
    bin_dir = register_runtime(wine64, "11.0", "C:\\single\\jre", run_window=WINDOW, run_sleep_ms=120000)
    return wine64, bin_dir


def wait_window(prefix, title=WINDOW):
    code, text = harness.uidriver(prefix, "wait", "--title", title, "--timeout", "45", timeout=90)
    assert code == 0, text


def close_windows(prefix, count):
    for _ in range(count):
        code, text = harness.uidriver(prefix, "close", "--title", WINDOW)
        assert code == 0, text
        harness.uidriver(prefix, "gone", "--title", WINDOW, "--timeout", "2")


@pytest.fixture
def local_logs(wine64):
    """The log's other place, %LOCALAPPDATA%\\<exe name>\\ (for Numo and Other),
    where a second start writes its log: empty before the test, removed after."""
    local, local_unix = wine64.local_app_data()
    folders = [local_unix / name for name in ("Numo", "Other")]
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)
    yield local, local_unix
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)


def log_lines(path):
    return [line for line in harness.read_log(path) if line]


def pack_single(app_dir, name="Numo.exe", strings=None):
    jar = make_jar(app_dir / "app.jar", payload_bytes=5000)
    settings = {22: "1"}
    settings.update(strings or {})
    return pack_launcher(app_dir, name, jar=jar, strings=settings)


def test_second_start_brings_the_first_forward_and_starts_no_java(windowed_runtime, app_dir, local_logs):
    prefix, bin_dir = windowed_runtime
    exe = pack_single(app_dir)
    with desktop_started(prefix):
        first = prefix.start([exe], cwd=app_dir, stdout_path=app_dir / "first_stdout.txt")
        other = None
        try:
            wait_window(prefix)
            _, program_pid = wait_foreground(prefix, WINDOW)
            # The user turns to another program meanwhile, then starts it again.
            other, _ = second_start_brings_it_forward(prefix, exe, app_dir, WINDOW, program_pid)
            assert len(harness.standin_starts(bin_dir)) == 1, harness.standin_starts(bin_dir)

            # The first one ends with its program; its log is its own, whole.
            close_windows(prefix, 1)
            assert first.wait(timeout=60) == 0
            lines = log_lines(app_dir / "quill_log.txt")
            assert lines[0].startswith("Output redirected to ") and "single: Numo" in lines, lines[:20]
            assert "Single instance: this run holds the name Numo." in lines, lines
            assert not any("already running" in line for line in lines), lines
            assert lines[-1] == "main() returning with exit code 0", lines[-3:]

            # Now the name is free: the next start runs the program.
            third = prefix.start([exe], cwd=app_dir, stdout_path=app_dir / "third_stdout.txt")
            wait_window(prefix)
            assert len(harness.standin_starts(bin_dir)) == 2
            close_windows(prefix, 1)
            assert third.wait(timeout=60) == 0
        finally:
            for proc in (first, other):
                if proc and proc.poll() is None:
                    proc.kill()


def test_a_second_start_leaves_the_first_ones_log_alone(windowed_runtime, app_dir, local_logs):
    # Both would write quill_log.txt beside the program: the first one holds
    # it, so that no other program may write to it, and the second writes its
    # log to the log's other place instead of truncating the running one's.
    prefix, bin_dir = windowed_runtime
    local, local_unix = local_logs
    exe = pack_single(app_dir)
    first = prefix.start([exe], cwd=app_dir, stdout_path=app_dir / "first_stdout.txt")
    try:
        wait_window(prefix)
        before = harness.read_log(app_dir / "quill_log.txt")
        second_out = app_dir / "second_stdout.txt"
        result = prefix.run([exe], cwd=app_dir, stdout_path=second_out)
        second = log_lines(local_unix / "Numo" / "quill_log.txt")
        print("\n".join(second))
        assert result.returncode == 0, result
        assert second_out.read_bytes() == b"", second_out.read_bytes()
        # 0x20: the file is in use by another process.
        assert second[0] == "Output redirected to %s\\Numo\\quill_log.txt (%s\\quill_log.txt cannot be written (0x20))" % (
            local, prefix.c_path(app_dir)), second[:2]
        assert "Numo is already running: Java is not started again." in second, second
        assert second[-1] == "main() returning with exit code 0", second[-3:]
        close_windows(prefix, 1)
        assert first.wait(timeout=60) == 0
        lines = harness.read_log(app_dir / "quill_log.txt")
        assert lines[:len(before) - 1] == before[:-1], "the first one's log lost its beginning"
        assert not any("already running" in line for line in lines), lines
        assert [line for line in lines if line][-1] == "main() returning with exit code 0", lines[-3:]
        assert len(harness.standin_starts(bin_dir)) == 1
    finally:
        if first.poll() is None:
            first.kill()


def test_a_first_instance_killed_hard_does_not_block_the_next(windowed_runtime, app_dir):
    prefix, bin_dir = windowed_runtime
    exe = pack_single(app_dir)
    first = prefix.start([exe], cwd=app_dir, stdout_path=app_dir / "first_stdout.txt")
    wait_window(prefix)
    # As from the task manager: the launcher dies at once, its Java program lives on.
    first.kill()
    first.wait(timeout=30)
    next_start = prefix.start([exe], cwd=app_dir, stdout_path=app_dir / "next_stdout.txt")
    try:
        harness.wait_for(lambda: len(harness.standin_starts(bin_dir)) == 2, timeout=45,
                         what="the next start to run Java (starts: %r)" % harness.standin_starts(bin_dir))
        lines = log_lines(app_dir / "quill_log.txt")
        assert "Single instance: this run holds the name Numo." in lines, lines
    finally:
        close_windows(prefix, 2)
        assert next_start.wait(timeout=60) == 0
        assert harness.uidriver(prefix, "gone", "--title", WINDOW, "--timeout", "10")[0] == 0
    # The log beside the program is the next start's own, whole: the Java
    # program that outlived the first launcher did not inherit its log, which
    # would have kept the next start out of it.
    lines = log_lines(app_dir / "quill_log.txt")
    print("\n".join(lines[:2] + lines[-2:]))
    assert lines[0] == "Output redirected to %s\\quill_log.txt" % prefix.c_path(app_dir), lines[:2]
    assert lines[-1] == "main() returning with exit code 0", lines[-3:]


def test_a_squatted_block_is_not_trusted_and_the_application_starts(windowed_runtime, app_dir):
    # Another program of the same user took the block's name first and wrote
    # its own process id into it: it is no Java runtime, so the launcher says
    # why it does not trust the block and starts the application.
    prefix, bin_dir = windowed_runtime
    exe = pack_single(app_dir)
    squatter_out = app_dir / "squatter.txt"
    squatter = prefix.start([harness.FIXTURES / "squatter.exe", "Numo"], stdout_path=squatter_out)
    try:
        line = harness.wait_for(lambda: squatter_out.exists() and squatter_out.read_text().strip(), timeout=45,
                                what="the squatter's block")
        match = re.fullmatch(r"SQUATTING Local\\Quill-[0-9a-f]{64} pid=(\d+)", line)
        assert match, line
        start = prefix.start([exe], cwd=app_dir, stdout_path=app_dir / "stdout.txt")
        try:
            wait_window(prefix)
            assert len(harness.standin_starts(bin_dir)) == 1
        finally:
            close_windows(prefix, 1)
            assert start.wait(timeout=60) == 0
    finally:
        squatter.kill()
        squatter.wait(timeout=30)
    lines = log_lines(app_dir / "quill_log.txt")
    print("\n".join(lines))
    untrusted = [line for line in lines if line.startswith("The single-instance block of Numo is not trusted")]
    assert untrusted and re.fullmatch(r"The single-instance block of Numo is not trusted \(process %s is .*\\squatter"
                                      r"\.exe, not a Java runtime\); starting normally\." % match.group(1),
                                      untrusted[0]), untrusted
    assert "Numo is already running: Java is not started again." not in lines
    assert lines[-1] == "main() returning with exit code 0", lines[-3:]


# The first launcher always holds "Numo" (single 1 with the name Numo); a second
# launcher in the same folder with these settings.
NAME_CASES = [
    ("same_name_by_1", {1: "Numo", 22: "1"}, True),
    ("same_name_given", {1: "Other", 22: "Numo"}, True),
    ("another_name", {1: "Numo", 22: "Numo 2"}, False),
    ("single_0_is_off", {1: "Numo", 22: "0"}, False),
    ("single_absent_is_off", {1: "Numo"}, False),
]


@pytest.mark.parametrize("case", NAME_CASES, ids=[c[0] for c in NAME_CASES])
def test_the_name_decides(windowed_runtime, app_dir, local_logs, case):
    prefix, bin_dir = windowed_runtime
    _, strings, blocked = case
    exe = pack_single(app_dir)
    jar = make_jar(app_dir / "other.jar", payload_bytes=5000)
    other_exe = harness.pack(app_dir / "Other.exe", jar=jar, example_host="", strings=strings)
    first = prefix.start([exe], cwd=app_dir, stdout_path=app_dir / "first_stdout.txt")
    try:
        wait_window(prefix)
        second = prefix.start([other_exe], cwd=app_dir, stdout_path=app_dir / "second_stdout.txt")
        if blocked:
            assert second.wait(timeout=60) == 0
            assert len(harness.standin_starts(bin_dir)) == 1, harness.standin_starts(bin_dir)
        else:
            harness.wait_for(lambda: len(harness.standin_starts(bin_dir)) == 2, timeout=45,
                             what="the second launcher's Java (starts: %r)" % harness.standin_starts(bin_dir))
            close_windows(prefix, 1)
            assert second.wait(timeout=60) == 0
    finally:
        close_windows(prefix, 1)
        assert first.wait(timeout=60) == 0
