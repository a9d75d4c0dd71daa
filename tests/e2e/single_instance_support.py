"""One instance at a time, as the user sees it: the foreground window (read by
the UI driver), and a second start from a terminal while the user has turned
to another program, which must bring the first one's window back and start
no Java."""
import re
from contextlib import contextmanager

import harness
from console_support import Terminal

OTHER = "Another program"
KEEPER = "Desktop keeper"


@contextmanager
def desktop_started(prefix):
    """A window of another program for the whole block, shown before the
    launcher starts.

    Wine difference: Wine's desktop process (explorer.exe /desktop) is started
    by the first program that opens a window once none is left, and lives
    until the last window has gone. Started by the Java program, it was seen
    on a loaded machine to hold the program's output pipe: the launcher,
    which relays until every holder of the pipe has closed it, then waited on
    after the program had ended, for as long as the test's other window
    stayed. On Windows the desktop is no child of the program. With this
    window up first, the desktop is started (and kept) outside the
    launcher's processes."""
    keeper = prefix.start([harness.UIDRIVER, "show", "--title", KEEPER, "--timeout", "300"])
    try:
        code, text = harness.uidriver(prefix, "wait", "--title", KEEPER, "--timeout", "30", timeout=60)
        assert code == 0, text
        yield keeper
    finally:
        if keeper.poll() is None:
            keeper.kill()


def foreground(prefix):
    """(title, process id) of the foreground window."""
    code, text = harness.uidriver(prefix, "foreground")
    match = re.match(r"FOREGROUND hwnd=\S+ title=<(.*)> pid=(\d+)", text.strip())
    assert code == 0 and match, text
    return match.group(1), int(match.group(2))


def wait_foreground(prefix, title):
    return harness.wait_for(lambda: foreground(prefix) if foreground(prefix)[0] == title else None, timeout=20,
                            what="%r in the foreground (it is %r)" % (title, foreground(prefix)))


def second_start_brings_it_forward(prefix, exe, app_dir, title, program_pid, args=(), env=None):
    """Another program takes the foreground; then the launcher is started
    again from a terminal: it ends with 0, says so on the terminal, starts no
    Java and brings the window titled title of process program_pid back to
    the foreground. Returns the other program's Popen (for the caller to end)
    and the terminal's screen."""
    other = prefix.start([harness.UIDRIVER, "show", "--title", OTHER, "--timeout", "90"])
    wait_foreground(prefix, OTHER)
    # Started from a console, the second start writes its lines there.
    with Terminal(prefix, [exe.name] + list(args), cwd=app_dir, env=env) as second:
        status = second.wait_exit()
        screen = second.screen()
    print(screen)
    assert status == 0, screen
    assert "Numo is already running: Java is not started again." in screen, screen
    assert "Brought the window of process %d to the foreground." % program_pid in screen, screen
    assert "Launching!" not in screen, screen
    assert wait_foreground(prefix, title) == (title, program_pid)
    return other, screen
